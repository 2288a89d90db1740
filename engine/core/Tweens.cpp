// Tweens are small records owned by the manager. Each holds a weak watch on its target: when the
// target is removed the tween ends silently (no completion). Start values are read when the delay
// ends, so chained tweens begin where the previous one left the object. step (timing) is kept apart
// from apply (setting values at progress t), and easings are pure functions.
#include "engine/core/Tweens.h"

#include <algorithm>

namespace engine {

void TweenHandle::cancel() {
    if (auto c = w_.lock()) c->cancelled = true;
}

TweenHandle TweenManager::to(TweenTarget& target, const TweenProps& props, TweenParams params, double nowMs) {
    Tween t;
    t.alive = target.lifetime().watch();
    t.target = &target;
    t.tag = std::move(params.tag);
    t.start = nowMs + std::max(0.0, params.delay);
    t.duration = std::max(0.0, params.time);
    t.easing = params.easing;
    t.from = params.from;
    t.onComplete = std::move(params.onComplete);
    t.control = std::make_shared<TweenHandle::Control>();
    const std::optional<double>* values[kTweenPropCount] = {
        &props.x,     &props.y,     &props.xScale, &props.yScale,      &props.rotation,
        &props.alpha, &props.width, &props.height, &props.strokeWidth, &props.filterIntensity};
    for (int i = 0; i < kTweenPropCount; ++i)
        if (values[i]->has_value()) t.mask |= 1u << i, t.goal[i] = **values[i];
    TweenHandle h;
    h.w_ = t.control;
    (updating_ ? added_ : tweens_).push_back(std::move(t));
    return h;
}

void TweenManager::update(double nowMs) {
    updating_ = true;
    std::vector<std::pair<std::weak_ptr<char>, std::function<void()>>> completions;
    for (auto& t : tweens_) {
        if (t.control->cancelled || t.alive.expired()) {
            t.control->cancelled = true;
            continue;
        }
        if (nowMs < t.start) continue;
        if (!t.begun) {
            t.begun = true;
            for (int i = 0; i < kTweenPropCount; ++i) {
                if (!(t.mask & (1u << i))) continue;
                const double current = t.target->tweenGet(static_cast<TweenProp>(i));
                if (t.from) {
                    t.begin[i] = t.goal[i];
                    t.goal[i] = current;
                } else {
                    t.begin[i] = current;
                }
            }
        }
        const double progress = t.duration <= 0 ? 1.0 : std::min(1.0, (nowMs - t.start) / t.duration);
        const double k =
            progress >= 1.0 && t.easing != Easing::ContinuousLoop ? 1.0 : ease(t.easing, progress);
        for (int i = 0; i < kTweenPropCount; ++i)
            if (t.mask & (1u << i))
                t.target->tweenSet(static_cast<TweenProp>(i), t.begin[i] + (t.goal[i] - t.begin[i]) * k);
        if (progress >= 1.0) {
            t.control->cancelled = true;  // finished: handles report not running
            if (t.onComplete) completions.emplace_back(t.alive, std::move(t.onComplete));
        }
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.control->cancelled; });
    updating_ = false;
    for (auto& t : added_) tweens_.push_back(std::move(t));
    added_.clear();
    // Completions run after the sweep so that they may start, cancel or remove freely.
    for (auto& [alive, fn] : completions) {
        if (alive.expired()) continue;  // an earlier completion removed this target
        updating_ = true;
        fn();
        updating_ = false;
        for (auto& t : added_) tweens_.push_back(std::move(t));
        added_.clear();
    }
}

void TweenManager::cancelTag(const std::string& tag) {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (t.tag == tag) t.control->cancelled = true;
    if (!updating_) std::erase_if(tweens_, [](const Tween& t) { return t.control->cancelled; });
}

void TweenManager::cancelTarget(const TweenTarget& target) {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (t.target == &target) t.control->cancelled = true;
    if (!updating_) std::erase_if(tweens_, [](const Tween& t) { return t.control->cancelled; });
}

}  // namespace engine
