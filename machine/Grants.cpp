// The queue is looked at when a grant comes, when its earliest time comes, and every few frames
// while the machine is busy; everything is scheduled in the scene's scope.
#include "machine/Grants.h"

#include <algorithm>

#include "machine/CoreScene.h"

namespace slots {

using namespace engine;

namespace {
// How often a waiting grant looks again: soon enough that a player never sees the machine
// locked with nothing happening, seldom enough to cost nothing.
constexpr double kLookAgainMs = 100;
}  // namespace

Grants::Grants(CoreScene& machine) : m_(machine), s_(machine.state_), rt_(machine.rt()) {}

bool Grants::idle() const {
    return !s_.boolean.areReelsSpinning && !rt_.scenes().overlay() && !rt_.scenes().busy();
}

void Grants::whenIdle(Grant grant, std::optional<double> afterMs) {
    const double now = rt_.now();
    queue_.push_back({std::move(grant), now + std::max(0.0, afterMs.value_or(0))});
    if (afterMs)
        lookSoon();
    else
        look();
}

void Grants::look() {
    if (queue_.empty()) return;
    const double now = rt_.now();
    if (idle() && queue_.front().notBefore <= now) {
        Grant grant = std::move(queue_.front().grant);
        queue_.pop_front();
        grant();  // locks the machine itself when it pays through the chain
        // One that gave nothing through the chain (a gift no longer due) leaves the machine idle.
        if (!queue_.empty()) lookSoon();
        return;
    }
    lookSoon();
}

void Grants::lookSoon() {
    if (next_.isPending()) return;
    double wait = kLookAgainMs;
    if (!queue_.empty() && idle())
        wait = std::clamp(queue_.front().notBefore - rt_.now(), 0.0, kLookAgainMs);
    next_ = rt_.after(m_.scope(), wait, [this](const TimerEvent&) { look(); });
}

}  // namespace slots
