#pragma once
#include <string>
#include <vector>

#include "engine/platform/LogSink.h"

namespace engine {

// The idle-timer and status-bar switches. Desktops have neither: recorded and logged.
class SystemSwitches {
  public:
    explicit SystemSwitches(LogSink log = {}) : log_(std::move(log)) {}
    void setIdleTimer(bool enabled);  // false keeps the screen from dimming or sleeping
    void setStatusBarVisible(bool visible);
    bool idleTimer() const { return idleTimer_; }
    bool statusBarVisible() const { return statusBar_; }
    const std::vector<std::string>& changes() const { return changes_; }  // "idleTimer off", ...

  private:
    void note(std::string line);
    LogSink log_;
    bool idleTimer_ = true;
    bool statusBar_ = true;
    std::vector<std::string> changes_;
};

}  // namespace engine
