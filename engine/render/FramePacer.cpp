// The schedule is absolute (each frame due one period after the last was due), so sleeping a little
// long now and then does not slow the rate. A present that took most of a period waited for the
// display's refresh, and the refresh is the better clock: the schedule restarts from it and the next
// frame begins at once, since sleeping on top of vsync would miss every other refresh. A vsync the
// driver ignores returns at once and is paced like no vsync at all. After a stall of more than a
// period (a long frame, the machine busy) the schedule restarts from now instead of running the
// missed frames back to back.
#include "engine/render/FramePacer.h"

namespace engine {

double FramePacer::periodForRefreshRate(int hz) {
    if (hz < 24 || hz > 480) hz = 60;
    return 1000.0 / hz;
}

double FramePacer::nextFrameAt(double startMs, double nowMs, bool presentedWithVsync) {
    if (presentedWithVsync && nowMs - startMs >= period_ / 2) return due_ = nowMs;
    if (due_ < 0) due_ = startMs;
    due_ += period_;
    if (due_ < nowMs - period_) due_ = nowMs;
    return due_;
}

}  // namespace engine
