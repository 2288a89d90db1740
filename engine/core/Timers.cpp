// Timers live in one flat list swept once per update. Each timer shares a small control block with
// its handles, so a handle outlives the timer safely and can never cancel someone else's timer.
// Only timers that existed when the sweep began fire in it (new ones wait for the next update);
// cancelling during a sweep only marks the timer, and the sweep drops it. A callback that throws is
// caught where it runs: the sweep finishes as if it had returned, then hands the error on.
#include "engine/core/Timers.h"

#include <algorithm>

namespace engine {

TimerState Timer::state() const {
    return control_ ? control_->current() : TimerState::Cancelled;
}
int Timer::fireCount() const {
    return control_ ? control_->fireCount : 0;
}
void Timer::cancel() {
    if (control_ && control_->state == TimerState::Pending) control_->state = TimerState::Cancelled;
}

bool TimerManager::Entry::pending() const {
    return control->current() == TimerState::Pending;  // its owner's end ends it too
}

Timer TimerManager::add(double due, double period, int iterations, Callback cb, Owner owner) {
    auto control = std::make_shared<detail::TimerControl>();
    control->owner = std::move(owner);
    Entry e{due, period, iterations, nextOrder_++, std::move(cb), control};
    (sweeping_ ? added_ : entries_).push_back(std::move(e));
    return Timer(control);
}

Timer TimerManager::after(double nowMs, double delayMs, Callback cb, Owner owner) {
    return add(nowMs + std::max(0.0, delayMs), 0, 1, std::move(cb), std::move(owner));
}

Timer TimerManager::every(double nowMs, double periodMs, int iterations, Callback cb, Owner owner) {
    periodMs = std::max(1.0, periodMs);
    return add(nowMs + periodMs, periodMs, iterations, std::move(cb), std::move(owner));
}

void TimerManager::update(double nowMs) {
    CaughtErrors errors("timer");
    sweeping_ = true;
    // Fire in due order, one firing per timer per sweep; a repeating timer that is still due after
    // firing fires again on the next frame, as on the device.
    std::vector<size_t> due;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].pending() && entries_[i].due <= nowMs) due.push_back(i);
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return entries_[a].due != entries_[b].due ? entries_[a].due < entries_[b].due
                                                  : entries_[a].order < entries_[b].order;
    });
    for (size_t i : due) {
        Entry& e = entries_[i];
        if (!e.pending()) continue;  // cancelled (or its owner ended) in an earlier callback
        e.control->fireCount += 1;
        const bool last = e.iterations > 0 && e.control->fireCount >= e.iterations;
        if (last)
            e.control->state = TimerState::Fired;
        else
            e.due += e.period;
        // Copy what the callback needs: it may add timers, which must not move `e` under it.
        auto cb = e.cb;
        const TimerEvent ev{e.control->fireCount};
        if (cb) errors.run([&] { cb(ev); });
    }
    sweeping_ = false;
    std::erase_if(entries_, [](const Entry& e) { return !e.pending(); });
    for (auto& e : added_) entries_.push_back(std::move(e));
    added_.clear();
    errors.deliver(onError_);
}

void TimerManager::cancelAll() {
    for (auto& e : entries_) e.control->state = TimerState::Cancelled;
    for (auto& e : added_) e.control->state = TimerState::Cancelled;
    if (!sweeping_) {
        entries_.clear();
        added_.clear();
    }
}

size_t TimerManager::pendingCount() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.pending();
    for (auto& e : added_) n += e.pending();
    return n;
}

}  // namespace engine
