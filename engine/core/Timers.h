#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/CallbackErrors.h"
#include "engine/core/Lifetime.h"

namespace engine {

enum class TimerState { Pending, Fired, Cancelled };

struct TimerEvent {
    int count = 0;  // how many times this timer has fired, this firing included
};

namespace detail {
struct TimerControl {
    TimerState state = TimerState::Pending;
    int fireCount = 0;
    OwnerWatch owner;
    TimerState current() {  // a pending timer whose owner ended is cancelled, from that moment
        if (state == TimerState::Pending && owner.ended()) state = TimerState::Cancelled;
        return state;
    }
};
}  // namespace detail

// A handle to one timer. Copies refer to the same timer; a default handle refers to none.
class Timer {
  public:
    Timer() = default;
    TimerState state() const;  // Cancelled for an empty handle
    int fireCount() const;     // times fired so far
    bool isPending() const { return state() == TimerState::Pending; }
    void cancel();  // cancels only this timer; harmless when it already ended
    bool valid() const { return static_cast<bool>(control_); }

  private:
    friend class TimerManager;
    explicit Timer(std::shared_ptr<detail::TimerControl> c) : control_(std::move(c)) {}
    std::shared_ptr<detail::TimerControl> control_;
};

// All timers of the game, swept once per frame on the event thread.
class TimerManager {
  public:
    using Callback = std::function<void(const TimerEvent&)>;
    using Owner = std::weak_ptr<const void>;

    // One-shot timer due `delayMs` from `nowMs`. With an owner (a Scope's token) the timer is
    // cancelled, without firing, once the owner has ended.
    Timer after(double nowMs, double delayMs, Callback cb, Owner owner = {});
    // Fires `iterations` times `periodMs` apart; iterations <= 0 repeats without end.
    Timer every(double nowMs, double periodMs, int iterations, Callback cb, Owner owner = {});
    // Fires every timer due by nowMs, earliest first. A callback that throws is still counted as
    // fired; the sweep goes on, and the exception goes to the error handler afterwards.
    void update(double nowMs);
    void setErrorHandler(CallbackErrorHandler handler) { onError_ = std::move(handler); }
    void cancelAll();
    size_t pendingCount() const;

  private:
    struct Entry {
        double due;
        double period;
        int iterations;  // <= 0: without end
        uint64_t order;  // creation order breaks ties between equal due times
        Callback cb;
        std::shared_ptr<detail::TimerControl> control;
        bool pending() const;  // still to fire: neither ended, cancelled nor orphaned by its owner
    };
    Timer add(double due, double period, int iterations, Callback cb, Owner owner);

    std::vector<Entry> entries_;
    uint64_t nextOrder_ = 0;
    bool sweeping_ = false;
    std::vector<Entry> added_;  // timers created during a sweep join after it
    CallbackErrorHandler onError_;
};

}  // namespace engine
