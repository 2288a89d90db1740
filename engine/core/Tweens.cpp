// Tweens are small records owned by the manager. Each holds a weak watch on its target: when the
// target is removed the tween ends silently (no completion). Start values are read when the delay
// ends, so chained tweens begin where the previous one left the object. step (timing) is kept apart
// from apply (setting values at progress t), and easings are pure functions. A completion or a
// sequence's call that throws is caught where it runs and handed on after the step.
#include "engine/core/Tweens.h"

#include <algorithm>

namespace engine {

// Only sets a flag; the manager drops the record later. Once the record is gone the weak pointer
// is empty and this does nothing.
void TweenHandle::cancel() {
    if (auto c = w_.lock()) c->cancelled = true;
}

namespace {
// Which properties a TweenProps sets, and their goals.
uint16_t unpack(const TweenProps& props, double* goal) {
    // The index in this table is later cast to TweenProp for tweenGet and tweenSet, so the order
    // must match that enum's values.
    const std::optional<double>* values[kTweenPropCount] = {
        &props.x,     &props.y,     &props.xScale, &props.yScale,      &props.rotation,
        &props.alpha, &props.width, &props.height, &props.strokeWidth, &props.filterIntensity};
    uint16_t mask = 0;
    // Goals of unset properties are left untouched; readers must test the mask first. With x and
    // alpha set, bits 0 and 5 give a mask of 33.
    for (int i = 0; i < kTweenPropCount; ++i)
        if (values[i]->has_value()) mask |= static_cast<uint16_t>(1u << i), goal[i] = **values[i];
    return mask;
}
// Eased progress of a move at `progress` in [0, 1]; a there-and-back loop ends where it began.
double eased(Easing easing, double progress) {
    // Returning exactly 1.0 at the end keeps rounding in the curve from leaving the object just
    // short of its goal. ContinuousLoop is excepted because its value at the end is 0.
    return progress >= 1.0 && easing != Easing::ContinuousLoop ? 1.0 : ease(easing, progress);
}
}  // namespace

Sequence::Step& Sequence::move(TweenTarget& target, const TweenProps& props, double time, Easing easing,
                               double delay, bool alongside) {
    auto& steps = r_->steps;
    // A tween joins the last step only if that step is a move; a parallel() that comes first, or
    // after a wait or a call, opens a step of its own.
    if (!alongside || steps.empty() || steps.back().kind != Step::Kind::Move) {
        steps.emplace_back();
        steps.back().kind = Step::Kind::Move;
    }
    Step& step = steps.back();
    SequenceTween t;
    t.target = &target;
    t.alive = target.lifetime().watch();
    t.mask = unpack(props, t.goal.data());
    t.time = std::max(0.0, time);
    t.delay = std::max(0.0, delay);
    t.easing = easing;
    // The step lasts until its slowest tween is done: 300 ms after a 100 ms delay, beside a plain
    // 350 ms, makes 400 ms.
    step.duration = std::max(step.duration, t.delay + t.time);
    step.tweens.push_back(t);
    return step;
}

Sequence& Sequence::to(const TweenProps& props, double time, Easing easing, double delay) {
    return to(*r_->target, props, time, easing, delay);
}
Sequence& Sequence::to(TweenTarget& other, const TweenProps& props, double time, Easing easing,
                       double delay) {
    move(other, props, time, easing, delay, false);
    return *this;
}
Sequence& Sequence::parallel(const TweenProps& props, double time, Easing easing, double delay) {
    return parallel(*r_->target, props, time, easing, delay);
}
Sequence& Sequence::parallel(TweenTarget& other, const TweenProps& props, double time, Easing easing,
                             double delay) {
    move(other, props, time, easing, delay, true);
    return *this;
}
Sequence& Sequence::wait(double ms) {
    Step step;
    step.kind = Step::Kind::Wait;
    // A negative wait counts as zero, so stepStart never moves backwards.
    step.duration = std::max(0.0, ms);
    r_->steps.push_back(std::move(step));
    return *this;
}
Sequence& Sequence::call(std::function<void()> fn) {
    Step step;
    step.kind = Step::Kind::Call;
    step.fn = std::move(fn);
    r_->steps.push_back(std::move(step));
    return *this;
}
Sequence& Sequence::loop(int times) {
    // Checked at the end of each run: a positive value is the number of runs, zero or less repeats
    // until the sequence is cancelled or its target or owner ends.
    r_->loops = times;
    return *this;
}
TweenHandle Sequence::handle() const {
    TweenHandle h;
    h.w_ = r_->control;
    return h;
}
// Finishing also sets the cancelled flag, so this covers both. The loss of the sequence's own
// target ends it even if the remaining steps move other objects.
bool Sequence::Record::ended() const {
    return control->cancelled || alive.expired() || owner.ended();
}

// The returned Sequence shares this record, so steps chained onto it reach the manager's copy.
// They must be added before the next update, which finishes a record that has no steps.
Sequence TweenManager::sequence(TweenTarget& target, double nowMs, std::string tag, Owner owner) {
    auto r = std::make_shared<Sequence::Record>();
    r->target = &target;
    r->alive = target.lifetime().watch();
    r->owner = std::move(owner);
    r->tag = std::move(tag);
    r->stepStart = r->iterationStart = nowMs;
    r->control = std::make_shared<TweenHandle::Control>();
    (updating_ ? addedSequences_ : sequences_).push_back(r);
    return Sequence(r);
}

void TweenManager::updateSequence(Sequence::Record& r, double nowMs, CaughtErrors& errors) {
    using Kind = Sequence::Step::Kind;
    while (!r.ended()) {
        if (r.index >= r.steps.size()) {
            r.iteration += 1;
            if (r.steps.empty() || (r.loops > 0 && r.iteration >= r.loops)) {
                r.control->cancelled = true;  // finished
                return;
            }
            r.index = 0;
            // A chain that takes no time at all runs once a frame, never for ever within one.
            const bool tookNoTime = r.stepStart == r.iterationStart;
            r.iterationStart = r.stepStart;
            if (tookNoTime) return;
        }
        if (nowMs < r.stepStart) return;
        Sequence::Step& step = r.steps[r.index];
        if (step.kind == Kind::Call) {
            r.index += 1;
            auto fn = step.fn;  // the call may add steps to nothing, but may cancel us: copy first
            if (fn) errors.run(fn);  // a call that throws is over; the chain goes on
            continue;
        }
        if (step.kind == Kind::Wait) {
            if (nowMs < r.stepStart + step.duration) return;
            r.stepStart += step.duration;
            r.index += 1;
            continue;
        }
        if (!r.begun) {
            r.begun = true;
            r.begin.assign(step.tweens.size(), {});
            for (size_t k = 0; k < step.tweens.size(); ++k) {
                const SequenceTween& t = step.tweens[k];
                if (t.alive.expired()) continue;
                for (int i = 0; i < kTweenPropCount; ++i)
                    if (t.mask & (1u << i)) r.begin[k][i] = t.target->tweenGet(static_cast<TweenProp>(i));
            }
        }
        for (size_t k = 0; k < step.tweens.size(); ++k) {
            const SequenceTween& t = step.tweens[k];
            const double local = nowMs - r.stepStart - t.delay;
            if (local < 0 || t.alive.expired()) continue;
            const double progress = t.time <= 0 ? 1.0 : std::min(1.0, local / t.time);
            const double e = eased(t.easing, progress);
            for (int i = 0; i < kTweenPropCount; ++i)
                if (t.mask & (1u << i))
                    t.target->tweenSet(static_cast<TweenProp>(i),
                                       r.begin[k][i] + (t.goal[i] - r.begin[k][i]) * e);
        }
        if (nowMs < r.stepStart + step.duration) return;
        r.stepStart += step.duration;
        r.index += 1;
        r.begun = false;
    }
}

TweenHandle TweenManager::to(TweenTarget& target, const TweenProps& props, TweenParams params, double nowMs,
                             Owner owner) {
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
    t.owner = std::move(owner);
    // With `from` set, these are the values to start at; update() swaps them with the object's
    // current ones when the tween begins.
    t.mask = unpack(props, t.goal);
    TweenHandle h;
    h.w_ = t.control;
    (updating_ ? added_ : tweens_).push_back(std::move(t));
    return h;
}

void TweenManager::update(double nowMs) {
    CaughtErrors errors("tween");
    updating_ = true;
    struct Completion {
        std::weak_ptr<char> alive;
        OwnerWatch owner;
        std::function<void()> fn;
    };
    std::vector<Completion> completions;
    for (auto& t : tweens_) {
        if (t.control->cancelled || t.alive.expired() || t.owner.ended()) {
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
        const double k = eased(t.easing, progress);
        for (int i = 0; i < kTweenPropCount; ++i)
            if (t.mask & (1u << i))
                t.target->tweenSet(static_cast<TweenProp>(i), t.begin[i] + (t.goal[i] - t.begin[i]) * k);
        if (progress >= 1.0) {
            t.control->cancelled = true;  // finished: handles report not running
            if (t.onComplete) completions.push_back({t.alive, t.owner, std::move(t.onComplete)});
        }
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.control->cancelled; });
    updating_ = false;
    for (auto& t : added_) tweens_.push_back(std::move(t));
    added_.clear();
    // Completions run after the sweep so that they may start, cancel or remove freely.
    for (auto& c : completions) {
        if (c.alive.expired() || c.owner.ended()) continue;  // an earlier one ended it
        updating_ = true;
        errors.run(c.fn);
        updating_ = false;
        for (auto& t : added_) tweens_.push_back(std::move(t));
        added_.clear();
    }
    // Sequences step after the tweens; their calls may start, cancel or remove freely.
    updating_ = true;
    for (size_t i = 0; i < sequences_.size(); ++i) {
        auto r = sequences_[i];  // held: a call may cancel it
        updateSequence(*r, nowMs, errors);
    }
    std::erase_if(sequences_, [](const auto& r) { return r->ended(); });
    updating_ = false;
    for (auto& r : addedSequences_) sequences_.push_back(std::move(r));
    addedSequences_.clear();
    for (auto& t : added_) tweens_.push_back(std::move(t));
    added_.clear();
    errors.deliver(onError_);
}

// Looks through the added lists too, so a callback can cancel what was started earlier in the same
// update.
void TweenManager::cancelTag(const std::string& tag) {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (t.tag == tag) t.control->cancelled = true;
    for (auto* list : {&sequences_, &addedSequences_})
        for (auto& r : *list)
            if (r->tag == tag) r->control->cancelled = true;
    // During an update the flag alone must do, as erasing would shift the tweens being walked.
    // Flagged sequences stay listed until update() removes them.
    if (!updating_) std::erase_if(tweens_, [](const Tween& t) { return t.control->cancelled; });
}

// Matches by address without touching the target. A sequence matches only on the target it was
// created for, not on other objects its steps move.
void TweenManager::cancelTarget(const TweenTarget& target) {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (t.target == &target) t.control->cancelled = true;
    for (auto* list : {&sequences_, &addedSequences_})
        for (auto& r : *list)
            if (r->target == &target) r->control->cancelled = true;
    if (!updating_) std::erase_if(tweens_, [](const Tween& t) { return t.control->cancelled; });
}

}  // namespace engine
