// Each switch keeps its current state; both forms describe a change with the same line.
#include "engine/platform/SystemSwitches.h"

namespace engine {

namespace {
std::string idleTimerLine(bool enabled) {
    return std::string("idleTimer ") + (enabled ? "on" : "off");
}
std::string statusBarLine(bool visible) {
    return std::string("statusBar ") + (visible ? "shown" : "hidden");
}
}  // namespace

// The old value is not compared, so a call that changes nothing still logs: idleTimer_ starts
// true, yet a first setIdleTimer(true) writes "idleTimer on".
void DesktopSystemSwitches::setIdleTimer(bool enabled) {
    idleTimer_ = enabled;
    if (log_) log_(idleTimerLine(enabled));
}

void DesktopSystemSwitches::setStatusBarVisible(bool visible) {
    statusBar_ = visible;
    if (log_) log_(statusBarLine(visible));
}

void RecordingSystemSwitches::note(std::string line) {
    // The sink must come before the move below, which gives up the text; without a sink the line
    // is still recorded.
    if (log_) log_(line);
    changes_.push_back(std::move(line));
}

void RecordingSystemSwitches::setIdleTimer(bool enabled) {
    idleTimer_ = enabled;
    note(idleTimerLine(enabled));
}

void RecordingSystemSwitches::setStatusBarVisible(bool visible) {
    // Stored before note() runs, so a sink that asks statusBarVisible() gets the new value.
    statusBar_ = visible;
    note(statusBarLine(visible));
}

}  // namespace engine
