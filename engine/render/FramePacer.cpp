// Without vsync the schedule is absolute (each frame due one period after the last was due), so
// sleeping a little long now and then does not slow the rate. After a frame presented with vsync the
// display's refresh is the better clock: the next frame may begin as soon as nearly a period has
// passed since this one began, which a present that waited for the refresh has already seen to, so
// the loop never sleeps on top of vsync (that would miss every other refresh). A vsync the driver
// ignores returns at once, and the margin still holds the rate near the display's; a slow frame is
// never taken for a vsync wait. After a stall of more than a period (a long frame, the machine busy)
// the schedule restarts from now instead of running the missed frames back to back.
#include "engine/render/FramePacer.h"

namespace engine {

double FramePacer::periodForRefreshRate(int hz) {
    if (hz < 24 || hz > 480) hz = 60;
    return 1000.0 / hz;
}

double FramePacer::nextFrameAt(double startMs, double nowMs, bool presentedWithVsync) {
    if (presentedWithVsync) return due_ = startMs + period_ * kVsyncShare;
    if (due_ < 0) due_ = startMs;
    due_ += period_;
    if (due_ < nowMs - period_) due_ = nowMs;
    return due_;
}

}  // namespace engine
