// Each switch keeps its current state and a line per change, for tests and the log.
#include "engine/platform/SystemSwitches.h"

namespace engine {

void SystemSwitches::note(std::string line) {
    if (log_) log_(line);
    changes_.push_back(std::move(line));
}

void SystemSwitches::setIdleTimer(bool enabled) {
    idleTimer_ = enabled;
    note(std::string("idleTimer ") + (enabled ? "on" : "off"));
}

void SystemSwitches::setStatusBarVisible(bool visible) {
    statusBar_ = visible;
    note(std::string("statusBar ") + (visible ? "shown" : "hidden"));
}

}  // namespace engine
