#pragma once
#include <string>
#include <vector>

#include "engine/platform/LogSink.h"

namespace engine {

// The idle-timer and status-bar switches. Both start on, as on a phone at launch.
class SystemSwitches {
  public:
    virtual ~SystemSwitches() = default;
    virtual void setIdleTimer(bool enabled) = 0;  // false keeps the screen from dimming or sleeping
    virtual void setStatusBarVisible(bool visible) = 0;
    virtual bool idleTimer() const = 0;
    virtual bool statusBarVisible() const = 0;
};

// Desktop form: neither switch exists, so each keeps its state and a change is one line in the log.
class DesktopSystemSwitches final : public SystemSwitches {
  public:
    explicit DesktopSystemSwitches(LogSink log) : log_(std::move(log)) {}
    void setIdleTimer(bool enabled) override;
    void setStatusBarVisible(bool visible) override;
    bool idleTimer() const override { return idleTimer_; }
    bool statusBarVisible() const override { return statusBar_; }

  private:
    LogSink log_;
    bool idleTimer_ = true;
    bool statusBar_ = true;
};

// Test and driver form: the state and a line per change; given a sink, logged as on the desktop.
class RecordingSystemSwitches final : public SystemSwitches {
  public:
    explicit RecordingSystemSwitches(LogSink log = {}) : log_(std::move(log)) {}
    void setIdleTimer(bool enabled) override;
    void setStatusBarVisible(bool visible) override;
    bool idleTimer() const override { return idleTimer_; }
    bool statusBarVisible() const override { return statusBar_; }
    const std::vector<std::string>& changes() const { return changes_; }  // "idleTimer off", ...

  private:
    void note(std::string line);
    LogSink log_;
    bool idleTimer_ = true;
    bool statusBar_ = true;
    std::vector<std::string> changes_;
};

}  // namespace engine
