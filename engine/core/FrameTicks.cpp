/*
 * Measures each frame against the previous tick, assuming one 60 Hz frame for the first, then
 * calls the listeners.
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
    list_.forEach([&](auto& fn) { fn(last_); });
}

}  // namespace engine
