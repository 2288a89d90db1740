#pragma once
#include <string>
#include <vector>

#include "engine/platform/LogSink.h"

namespace engine {

// The app-store page of a package and the app-rating popup. Desktops have neither, so every call
// is recorded (for tests and the driver) and written to the log, if one is given.
class StorePopup {
  public:
    struct Shown {
        enum class Kind { AppStore, Rating };
        Kind kind;
        std::string packageId;  // AppStore only
    };

    explicit StorePopup(LogSink log = {}) : log_(std::move(log)) {}
    void showAppStore(const std::string& packageId);
    void showRating();
    const std::vector<Shown>& shown() const { return shown_; }

  private:
    LogSink log_;
    std::vector<Shown> shown_;
};

}  // namespace engine
