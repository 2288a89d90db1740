#include "engine/core/FrameTicks.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;
}

FrameTicks::Id FrameTicks::add(Listener fn) {
    const Id id = nextId_++;
    entries_.push_back(std::make_unique<Entry>(Entry{id, std::move(fn)}));
    return id;
}

void FrameTicks::remove(Id id) {
    for (auto& e : entries_)
        if (e->id == id) e->removed = true;
}

bool FrameTicks::has(Id id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e->id == id && !e->removed; });
}

size_t FrameTicks::size() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; });
}

void FrameTicks::tick(double nowMs) {
    const double delta = prevMs_ < 0 ? kFrameMs : nowMs - prevMs_;
    prevMs_ = nowMs;
    last_ = FrameEvent{nowMs, delta, delta / kFrameMs};
    const size_t count = entries_.size();  // listeners added by a listener wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();  // stays put when a listener adds listeners
        if (!e->removed) e->fn(last_);
    }
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
}

}  // namespace engine
