#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/CallbackErrors.h"
#include "engine/core/Easing.h"
#include "engine/core/Lifetime.h"

namespace engine {

enum class TweenProp { X, Y, XScale, YScale, Rotation, Alpha, Width, Height, StrokeWidth, FilterIntensity };
constexpr int kTweenPropCount = 10;

// Anything a tween can move. Display objects implement it; so can a plain value holder.
class TweenTarget {
  public:
    virtual ~TweenTarget() = default;
    virtual double tweenGet(TweenProp p) const = 0;
    virtual void tweenSet(TweenProp p, double v) = 0;
    const Lifetime& lifetime() const { return life_; }

  protected:
    Lifetime life_;
};

// A number that tweens can count, e.g. a win counted up on screen.
class TweenValue final : public TweenTarget {
  public:
    double value = 0;
    double tweenGet(TweenProp) const override { return value; }
    void tweenSet(TweenProp, double v) override { value = v; }
};

struct TweenProps {
    std::optional<double> x = {}, y = {}, xScale = {}, yScale = {}, rotation = {}, alpha = {}, width = {},
                          height = {}, strokeWidth = {}, filterIntensity = {};
};

struct TweenParams {
    double time = 500;  // ms
    double delay = 0;   // ms
    Easing easing = Easing::Linear;
    std::string tag = {};
    std::function<void()> onComplete = {};  // not called when the tween is cancelled or its target removed
    bool from = false;                      // start at the given values and move to the current ones
};

class TweenHandle {
  public:
    TweenHandle() = default;
    bool running() const { return !w_.expired(); }  // false once finished or cancelled
    void cancel();

  private:
    friend class TweenManager;
    friend class Sequence;
    struct Control {
        bool cancelled = false;
    };
    std::weak_ptr<Control> w_;
};

class TweenManager;

// One step of a sequence that moves properties: the target (the sequence's own when null), where
// to, how long, with what easing, and an optional delay within the step.
struct SequenceTween {
    TweenTarget* target = nullptr;
    std::weak_ptr<char> alive;
    uint16_t mask = 0;  // which properties move
    std::array<double, kTweenPropCount> goal{};
    double time = 500;
    double delay = 0;
    Easing easing = Easing::Linear;
};

// A chain of steps played one after another on a target, as Godot's Tween chaining and cocos2d-x's
// Sequence: to (move), parallel (move alongside the step before), wait, call, then loop n times or
// forever. It belongs to the tween manager, ends with its target (or its owner scope) and is
// cancelled by its handle, its tag or its target, like a tween. Built by TweenManager::sequence;
// the steps given before the next frame make the sequence.
class Sequence {
  public:
    Sequence& to(const TweenProps& props, double time, Easing easing = Easing::Linear, double delay = 0);
    Sequence& to(TweenTarget& other, const TweenProps& props, double time, Easing easing = Easing::Linear,
                 double delay = 0);
    // Runs alongside the step before it; the pair ends when both have.
    Sequence& parallel(const TweenProps& props, double time, Easing easing = Easing::Linear,
                       double delay = 0);
    Sequence& parallel(TweenTarget& other, const TweenProps& props, double time,
                       Easing easing = Easing::Linear, double delay = 0);
    Sequence& wait(double ms);
    Sequence& call(std::function<void()> fn);  // not called once the sequence has ended
    Sequence& loop(int times = 0);             // the whole chain, `times` in all; 0 or less: forever
    TweenHandle handle() const;

  private:
    friend class TweenManager;
    struct Step {
        enum class Kind { Move, Wait, Call } kind = Kind::Wait;
        std::vector<SequenceTween> tweens;  // Move: run together
        double duration = 0;                // Move: the longest; Wait: its time
        std::function<void()> fn;           // Call
    };
    struct Record {
        TweenTarget* target = nullptr;
        std::weak_ptr<char> alive;
        OwnerWatch owner;
        std::string tag;
        std::vector<Step> steps;
        int loops = 1;  // <= 0 forever
        int iteration = 0;
        size_t index = 0;
        double stepStart = 0;
        double iterationStart = 0;  // when the current pass of the chain began
        bool begun = false;         // the current step's start values are read
        std::vector<std::array<double, kTweenPropCount>> begin;
        std::shared_ptr<TweenHandle::Control> control;
        bool ended() const;
    };
    explicit Sequence(std::shared_ptr<Record> r) : r_(std::move(r)) {}
    Step& move(TweenTarget& target, const TweenProps& props, double time, Easing easing, double delay,
               bool alongside);
    std::shared_ptr<Record> r_;
};

// Every running tween and sequence, stepped once per frame.
class TweenManager {
  public:
    using Owner = std::weak_ptr<const void>;
    // `owner`, when given (a Scope's token), ends the tween silently once it has ended.
    TweenHandle to(TweenTarget& target, const TweenProps& props, TweenParams params, double nowMs,
                   Owner owner = {});
    // A sequence on `target` starting now; add its steps at once.
    Sequence sequence(TweenTarget& target, double nowMs, std::string tag = {}, Owner owner = {});
    // Steps every tween and sequence. A completion or call that throws counts as done; the others
    // still run, and the exception goes to the error handler once the step is over.
    void update(double nowMs);
    void setErrorHandler(CallbackErrorHandler handler) { onError_ = std::move(handler); }
    void cancel(TweenHandle& h) { h.cancel(); }
    void cancelTag(const std::string& tag);        // every tween and sequence carrying this tag
    void cancelTarget(const TweenTarget& target);  // every tween and sequence of this object
    size_t size() const {
        return tweens_.size() + added_.size() + sequences_.size() + addedSequences_.size();
    }
    void clear() {
        tweens_.clear();
        sequences_.clear();
    }

  private:
    void updateSequence(Sequence::Record& r, double nowMs, CaughtErrors& errors);
    struct Tween {
        std::weak_ptr<char> alive;
        TweenTarget* target;
        std::string tag;
        double start;  // when the delay ends
        double duration;
        Easing easing;
        bool begun = false;
        bool from = false;
        uint16_t mask = 0;  // which properties move
        double goal[kTweenPropCount]{};
        double begin[kTweenPropCount]{};
        std::function<void()> onComplete;
        std::shared_ptr<TweenHandle::Control> control;
        OwnerWatch owner;
    };
    std::vector<Tween> tweens_;
    std::vector<Tween> added_;
    std::vector<std::shared_ptr<Sequence::Record>> sequences_;
    std::vector<std::shared_ptr<Sequence::Record>> addedSequences_;
    bool updating_ = false;
    CallbackErrorHandler onError_;
};

}  // namespace engine
