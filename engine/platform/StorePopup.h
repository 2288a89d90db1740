#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/platform/LogSink.h"

namespace engine {

// The app-store page of a package, the app-rating popup, and whether a package is installed on the
// device (a phone answers by whether the app's launcher icon loads).
class StorePopup {
  public:
    virtual ~StorePopup() = default;
    virtual void showAppStore(const std::string& packageId) = 0;
    virtual void showRating() = 0;
    virtual bool isInstalled(const std::string& packageId) const = 0;
};

// Desktop form: desktops have neither popup, so each call is one line in the log; no phone app is
// ever installed here.
class DesktopStorePopup final : public StorePopup {
  public:
    explicit DesktopStorePopup(LogSink log) : log_(std::move(log)) {}
    void showAppStore(const std::string& packageId) override;
    void showRating() override;
    bool isInstalled(const std::string&) const override { return false; }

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
    // Nothing is installed until the test (or the driver) installs it.
    bool isInstalled(const std::string& packageId) const override { return installed_.count(packageId) > 0; }
    void install(const std::string& packageId) { installed_.insert(packageId); }
    const std::vector<Shown>& shown() const { return shown_; }

  private:
    LogSink log_;
    std::vector<Shown> shown_;
    std::set<std::string> installed_;
};

}  // namespace engine
