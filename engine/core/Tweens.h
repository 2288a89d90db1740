#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    struct Control {
        bool cancelled = false;
    };
    std::weak_ptr<Control> w_;
};

// Every running tween, stepped once per frame.
class TweenManager {
  public:
    TweenHandle to(TweenTarget& target, const TweenProps& props, TweenParams params, double nowMs);
    void update(double nowMs);
    void cancel(TweenHandle& h) { h.cancel(); }
    void cancelTag(const std::string& tag);        // every tween carrying this tag
    void cancelTarget(const TweenTarget& target);  // every tween of this object
    size_t size() const { return tweens_.size(); }
    void clear() { tweens_.clear(); }

  private:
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
    };
    std::vector<Tween> tweens_;
    std::vector<Tween> added_;
    bool updating_ = false;
};

}  // namespace engine
