#pragma once
#include <functional>

#include "engine/display/DisplayObject.h"
#include "engine/display/Shapes.h"

namespace engine {

// A horizontal level from 0 to 1: a rounded track, its filled part up to the knob, and the knob. A
// touch on it takes the finger (a list it sits in does not scroll) and the knob follows the finger's
// x until it lifts; a tap jumps there. The change listener hears every move, the release listener
// once when the finger lifts (where a screen saves). Its origin is the track's left end, level with it.
class Slider : public Group {
  public:
    using Listener = std::function<void(Slider&)>;

    Slider(double width, double value, Paint track, Paint filled, Paint knob);

    double value() const { return value_; }
    void setValue(double value);  // moves the knob without telling anyone (a stored value shown)
    void onChange(Listener fn) { change_ = std::move(fn); }
    void onRelease(Listener fn) { release_ = std::move(fn); }
    double trackWidth() const { return width_; }

    static constexpr double kTrackHeight = 16, kKnobRadius = 24;

  private:
    void follow(double canvasX, double canvasY);

    double width_;
    double value_ = 0;
    RoundedRect* filled_;
    Circle* knob_;
    Listener change_, release_;
    bool holding_ = false;
};

// A slider whose track starts at (x, y) of `parent`.
Slider& newSlider(Group& parent, double x, double y, double width, double value, Paint track, Paint filled,
                  Paint knob);

}  // namespace engine
