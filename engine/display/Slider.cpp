#include "engine/display/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Display.h"
#include "engine/display/Stage.h"

namespace engine {

Slider::Slider(double width, double value, Paint track, Paint filled, Paint knob)
    : width_(std::max(width, 1.0)) {
    // A finger is wider than the track: the whole band around it answers.
    Rect& hit = newRect(*this, width_ / 2, 0, width_ + 2 * kKnobRadius, 2 * kKnobRadius + 16);
    hit.fill = Paint::none();
    hit.isHitTestable = true;
    RoundedRect& bed = newRoundedRect(*this, width_ / 2, 0, width_, kTrackHeight, kTrackHeight / 2);
    bed.fill = track;
    filled_ = &newRoundedRect(*this, 0, 0, 0, kTrackHeight, kTrackHeight / 2);
    filled_->anchorX = 0;
    filled_->fill = filled;
    knob_ = &newCircle(*this, 0, 0, kKnobRadius);
    knob_->fill = knob;
    knob_->strokeWidth = 3;
    knob_->setStrokeColor(1, 1, 1, 0.9f);
    setValue(value);
    onTouch([this](const TouchEvent& e) {
        switch (e.phase) {
            case TouchPhase::Began:
                holding_ = true;
                if (Stage* s = stage()) {
                    s->setFocus(this, e.id);
                    s->keepFromTapping(e.id);  // what lies under it never takes this touch as a tap
                }
                follow(e.x, e.y);
                return true;
            case TouchPhase::Moved:
                if (holding_) follow(e.x, e.y);
                return holding_;
            case TouchPhase::Ended:
            case TouchPhase::Cancelled: {
                if (!holding_) return false;
                holding_ = false;
                if (e.phase == TouchPhase::Ended) follow(e.x, e.y);
                if (Stage* s = stage()) s->setFocus(nullptr, e.id);
                // The listener may remove the slider (a screen closing): nothing of it is touched after.
                if (release_) {
                    Listener fn = release_;
                    fn(*this);
                }
                return true;
            }
        }
        return false;
    });
}

void Slider::setValue(double value) {
    value_ = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    knob_->x = value_ * width_;
    filled_->setWidth(value_ * width_);
    filled_->isVisible = value_ > 0;
}

void Slider::follow(double canvasX, double canvasY) {
    const Transform toCanvas = contentTransform();
    if (!toCanvas.invertible()) return;
    // The finger in the track's own coordinates, so a scaled or moved slider follows it exactly.
    const double local = toCanvas.inverse().apply({canvasX, canvasY}).x;
    const double next = std::clamp(local / width_, 0.0, 1.0);
    if (next == value_) return;
    setValue(next);
    if (change_) {
        Listener fn = change_;
        fn(*this);
    }
}

Slider& newSlider(Group& parent, double x, double y, double width, double value, Paint track, Paint filled,
                  Paint knob) {
    Slider& s = parent.insert(std::make_unique<Slider>(width, value, track, filled, knob));
    s.x = x, s.y = y;
    return s;
}

}  // namespace engine
