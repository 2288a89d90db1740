/*
 * Times each frame from the previous tick and hands it to the listeners; the first tick, with
 * prevMs_ still negative, counts as one 60 Hz frame.
 */
#include "engine/core/FrameTicks.h"

namespace engine {

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;
}

void FrameTicks::tick(double nowMs) {
    const double delta = prevMs_ < 0 ? kFrameMs : nowMs - prevMs_;
    prevMs_ = nowMs;
    last_ = FrameEvent{nowMs, delta, delta / kFrameMs};
    CaughtErrors errors("frame tick");
    list_.forEach([&](auto& fn) { errors.run([&] { fn(last_); }); });
    errors.deliver(onError_);
}

}  // namespace engine
