#pragma once

namespace engine {

// When a window's next frame should start, at the display's rate, without busy-waiting: the loop
// sleeps until nextFrameAt() unless the present it just made already waited for the display.
class FramePacer {
  public:
    // The frame period for a display refreshing `hz` times a second; 60 Hz when unknown (0) or
    // implausible.
    static double periodForRefreshRate(int hz);
    // After a vsync present, the next frame begins no sooner than this share of a period after the
    // last one began.
    static constexpr double kVsyncShare = 0.95;

    explicit FramePacer(double periodMs) : period_(periodMs) {}
    double periodMs() const { return period_; }
    // A frame that began at `startMs` ended at `nowMs`; `presentedWithVsync`: it presented through
    // a renderer that waits for the display. The moment the next frame should begin (nowMs or
    // earlier: begin at once).
    double nextFrameAt(double startMs, double nowMs, bool presentedWithVsync);

  private:
    double period_;
    double due_ = -1;  // the schedule's next frame; negative until the first frame
};

}  // namespace engine
