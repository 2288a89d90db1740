#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct FrameEvent {
    double timeMs = 0;      // time of this frame
    double deltaMs = 0;     // duration of the last frame
    double multiplier = 1;  // deltaMs / (1000 / 60): 2 for a 33 ms frame
};

// Per-frame listeners ("enterFrame"). Listeners added during a tick first run on the next frame;
// removal during a tick takes effect at once (a removed listener is not called again).
class FrameTicks {
  public:
    using Listener = std::function<void(const FrameEvent&)>;
    using Id = uint64_t;

    Id add(Listener fn);  // returns an id for remove()
    void remove(Id id);   // harmless for an unknown id
    bool has(Id id) const;
    void tick(double nowMs);  // computes the multiplier from the previous tick and calls listeners
    const FrameEvent& last() const { return last_; }  // the most recent frame's timing
    size_t size() const;

  private:
    struct Entry {
        Id id;
        Listener fn;
        bool removed = false;
    };
    std::vector<std::unique_ptr<Entry>> entries_;  // boxed: a listener that adds one never moves itself
    Id nextId_ = 1;
    double prevMs_ = -1;
    FrameEvent last_;
};

}  // namespace engine
