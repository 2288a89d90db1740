#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/CallbackErrors.h"
#include "engine/core/ListenerList.h"

namespace engine {

struct FrameEvent {
    double timeMs = 0;      // time of this frame
    double deltaMs = 0;     // duration of the last frame
    double multiplier = 1;  // deltaMs / (1000 / 60): 2 for a 33 ms frame
};

// Per-frame listeners ("enterFrame"), on the engine's one listener list: listeners added during a
// tick first run on the next frame; one removed during a tick is not called again.
class FrameTicks {
  public:
    using Listener = std::function<void(const FrameEvent&)>;
    using Owner = ListenerList<void(const FrameEvent&)>::Owner;

    // The listener runs until the subscription ends (or `owner`, when given, expires).
    Subscription add(Listener fn, Owner owner = {}) { return list_.add(std::move(fn), std::move(owner)); }
    // Computes the multiplier from the previous tick and calls every listener; one that throws does
    // not stop the others, and its exception goes to the error handler after the tick.
    void tick(double nowMs);
    void setErrorHandler(CallbackErrorHandler handler) { onError_ = std::move(handler); }
    const FrameEvent& last() const { return last_; }  // the most recent frame's timing
    size_t size() const { return list_.size(); }

  private:
    ListenerList<void(const FrameEvent&)> list_;
    double prevMs_ = -1;
    FrameEvent last_;
    CallbackErrorHandler onError_;
};

}  // namespace engine
