// The view is a Container anchored at its top-left; its first child is a window-sized backdrop (drawn
// only when the options give it a fill, but always hit-testable, so a touch between the rows still
// reaches the view) and its second the content group, placed at minus the scroll offset. Offsets
// grow as the content moves up (or left). Speeds are in units per millisecond of offset; the frame
// tick spends them, so a fling plays the same on the virtual clock and the real one. Whatever the
// finger does, once it lifts the offset comes back within [0, max] and stays there.
#include "engine/display/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Display.h"
#include "engine/display/Stage.h"

namespace engine {

namespace {
constexpr double kFrame = 1000.0 / 60.0;
constexpr double kStopSpeed = 0.005;      // units per ms below which a fling has ended
constexpr double kMovingSpeed = 0.05;     // a touch on a list moving faster than this only stops it
constexpr double kSampleWindowMs = 100;   // the finger's speed is taken over its last tenth of a second
constexpr double kSpringPerFrame = 0.75;  // share of an overshoot left after each 1/60 s
}  // namespace

ScrollView::ScrollView(FrameTicks& frames, const ScrollViewOptions& options)
    : Container(options.width, options.height), frames_(frames), o_(options) {
    anchorX = 0, anchorY = 0;
    Rect& back = newRect(*this, o_.width / 2, o_.height / 2, o_.width, o_.height);
    back.fill = o_.background;
    back.isHitTestable = true;
    background_ = &back;
    content_ = &newGroup(*this);
    onTouch([this](const TouchEvent& e) { return onTouchEvent(e); });
    // The tick ends with the view: removing it from the tree stops everything it does.
    (void)frames_.add([this](const FrameEvent& f) { step(f); }, lifetime().watch()).release();
}

double ScrollView::scrollHeight() const {
    return o_.scrollHeight > 0 ? o_.scrollHeight : o_.height;
}
double ScrollView::scrollWidth() const {
    return o_.scrollWidth > 0 ? o_.scrollWidth : o_.width;
}
double ScrollView::maxScrollX() const {
    return std::max(0.0, scrollWidth() - o_.width);
}
double ScrollView::maxScrollY() const {
    return std::max(0.0, scrollHeight() - o_.height);
}

void ScrollView::setScrollHeight(double h) {
    o_.scrollHeight = h;
    if (!touching_) scrollTo(offsetX_, offsetY_);
}
void ScrollView::setScrollWidth(double w) {
    o_.scrollWidth = w;
    if (!touching_) scrollTo(offsetX_, offsetY_);
}

void ScrollView::scrollTo(double x, double y) {
    offsetX_ = std::clamp(x, 0.0, maxScrollX());
    offsetY_ = std::clamp(y, 0.0, maxScrollY());
    vx_ = vy_ = 0;
    place();
}

void ScrollView::place() {
    content_->x = -offsetX_;
    content_->y = -offsetY_;
}

bool ScrollView::outOfBounds() const {
    return offsetX_ < 0 || offsetY_ < 0 || offsetX_ > maxScrollX() || offsetY_ > maxScrollY();
}

void ScrollView::sample(double x, double y, double t) {
    if (sampleCount_ == 4) {
        std::rotate(samples_, samples_ + 1, samples_ + 4);
        sampleCount_ = 3;
    }
    samples_[sampleCount_++] = {x, y, t};
}

void ScrollView::takeFocus(const TouchEvent& e) {
    Stage* stage = this->stage();
    if (!stage) return;
    stage->setFocus(this, e.id);
    stage->keepFromTapping(e.id);
    touching_ = dragging_ = true;
    vx_ = vy_ = 0;
    touchX_ = e.x, touchY_ = e.y;
    startOffsetX_ = offsetX_, startOffsetY_ = offsetY_;
    sampleCount_ = 0;
    sample(e.x, e.y, frames_.last().timeMs);
}

bool ScrollView::onTouchEvent(const TouchEvent& e) {
    const double now = frames_.last().timeMs;
    switch (e.phase) {
        case TouchPhase::Began: {
            const bool wasMoving = std::hypot(vx_, vy_) > kMovingSpeed;
            touching_ = true;
            dragging_ = false;
            vx_ = vy_ = 0;
            touchX_ = e.x, touchY_ = e.y;
            startOffsetX_ = offsetX_, startOffsetY_ = offsetY_;
            sampleCount_ = 0;
            sample(e.x, e.y, now);
            // A finger that lands on a moving list means "stop", not "tap the row going past".
            if (wasMoving)
                if (Stage* s = stage()) s->keepFromTapping(e.id);
            return true;
        }
        case TouchPhase::Moved: {
            if (!touching_) return false;
            const double dx = o_.horizontalScroll ? e.x - touchX_ : 0;
            const double dy = o_.verticalScroll ? e.y - touchY_ : 0;
            if (!dragging_) {
                if (std::max(std::abs(dx), std::abs(dy)) < o_.dragThreshold) return true;
                dragging_ = true;
                if (Stage* s = stage()) s->keepFromTapping(e.id);
                touchX_ = e.x, touchY_ = e.y;  // the content follows from here, without a jump
                return true;
            }
            // Past an end the content follows at half the finger's pace (or not at all).
            auto follow = [this](double wanted, double max) {
                if (wanted < 0) return o_.elastic ? wanted / 2 : 0.0;
                if (wanted > max) return o_.elastic ? max + (wanted - max) / 2 : max;
                return wanted;
            };
            offsetX_ = follow(startOffsetX_ - dx, maxScrollX());
            offsetY_ = follow(startOffsetY_ - dy, maxScrollY());
            place();
            sample(e.x, e.y, now);
            return true;
        }
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (!touching_) return false;
            touching_ = false;
            if (dragging_ && sampleCount_ >= 2) {
                const Sample& last = samples_[sampleCount_ - 1];
                int first = sampleCount_ - 2;
                while (first > 0 && last.t - samples_[first - 1].t <= kSampleWindowMs) --first;
                const Sample& from = samples_[first];
                const double dt = last.t - from.t;
                // A finger that rested before lifting throws nothing.
                if (dt > 0 && now - last.t <= kSampleWindowMs) {
                    if (o_.horizontalScroll) vx_ = -(last.x - from.x) / dt;
                    if (o_.verticalScroll) vy_ = -(last.y - from.y) / dt;
                }
            }
            dragging_ = false;
            return true;
        }
    }
    return false;
}

void ScrollView::step(const FrameEvent& f) {
    if (touching_) return;
    const double dt = std::clamp(f.deltaMs, 0.0, 100.0);
    if (dt <= 0) return;
    const double frames = dt / kFrame;
    auto settle = [&](double& offset, double& v, double max) {
        if (v != 0) {
            offset += v * dt;
            v *= std::pow(o_.friction, frames);
            if (std::abs(v) < kStopSpeed) v = 0;
        }
        const double end = std::clamp(offset, 0.0, max);
        if (offset == end) return;
        if (!o_.elastic) {
            offset = end, v = 0;
            return;
        }
        // Past an end: the fling dies fast and the content springs back.
        v *= std::pow(0.5, frames);
        if (std::abs(v) < kStopSpeed * 20) v = 0;
        if (v == 0) offset = end + (offset - end) * std::pow(kSpringPerFrame, frames);
        if (std::abs(offset - end) < 0.5) offset = end, v = 0;
    };
    const double beforeX = offsetX_, beforeY = offsetY_;
    settle(offsetX_, vx_, maxScrollX());
    settle(offsetY_, vy_, maxScrollY());
    if (offsetX_ != beforeX || offsetY_ != beforeY) place();
}

ScrollView& newScrollView(Group& parent, FrameTicks& frames, double x, double y,
                          const ScrollViewOptions& options) {
    ScrollView& view = parent.insert(std::make_unique<ScrollView>(frames, options));
    view.x = x, view.y = y;
    return view;
}

}  // namespace engine
