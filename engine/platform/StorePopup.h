#pragma once
#include <string>
#include <vector>

#include "engine/platform/LogSink.h"

namespace engine {

// The app-store page of a package and the app-rating popup.
class StorePopup {
  public:
    virtual ~StorePopup() = default;
    virtual void showAppStore(const std::string& packageId) = 0;
    virtual void showRating() = 0;
};

// Desktop form: desktops have neither popup, so each call is one line in the log.
class DesktopStorePopup final : public StorePopup {
  public:
    explicit DesktopStorePopup(LogSink log) : log_(std::move(log)) {}
    void showAppStore(const std::string& packageId) override;
    void showRating() override;

  private:
    LogSink log_;
};

// Test and driver form: every popup asked for, in order; given a sink, logged as on the desktop.
class RecordingStorePopup final : public StorePopup {
  public:
    struct Shown {
        enum class Kind { AppStore, Rating };
        Kind kind;
        std::string packageId;  // AppStore only
    };

    explicit RecordingStorePopup(LogSink log = {}) : log_(std::move(log)) {}
    void showAppStore(const std::string& packageId) override;
    void showRating() override;
    const std::vector<Shown>& shown() const { return shown_; }

  private:
    LogSink log_;
    std::vector<Shown> shown_;
};

}  // namespace engine
