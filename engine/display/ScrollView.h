#pragma once
#include "engine/core/FrameTicks.h"
#include "engine/display/DisplayObject.h"

namespace engine {

struct ScrollViewOptions {
    double width = 0, height = 0;              // the visible window, canvas units
    double scrollWidth = 0, scrollHeight = 0;  // the content's size; 0: the window's
    bool verticalScroll = true;                // which ways the finger may move the content
    bool horizontalScroll = false;
    Paint background = Paint::none();  // filled behind the content; none: see-through
    double friction = 0.95;            // share of a fling's speed kept per 1/60 s
    bool elastic = true;               // pulled past an end it gives, then springs back
    double dragThreshold = 8;          // units the finger moves before the content follows
};

// A window onto content larger than itself, moved by the finger: a Container (which clips) holding a
// content group. Drag moves the content, a fling carries on with momentum and slows down, past an end
// it stretches and springs back. Children go into content(), placed from its top-left corner (0, 0).
// The view's own (x, y) is its top-left corner too.
//
// Taps on the content work as anywhere else, except for a touch that became a drag or that stopped a
// moving list: those never tap what is under them. A child that consumes its own touches (a button)
// hands a touch that starts to move over with takeFocus(), so the list scrolls from under it.
class ScrollView : public Container {
  public:
    ScrollView(FrameTicks& frames, const ScrollViewOptions& options);

    Group& content() { return *content_; }
    void setScrollHeight(double h);
    void setScrollWidth(double w);
    double scrollHeight() const;
    double scrollWidth() const;
    double scrollX() const { return offsetX_; }  // how far the content is scrolled, 0 at the top-left
    double scrollY() const { return offsetY_; }
    double maxScrollX() const;
    double maxScrollY() const;
    void scrollTo(double x, double y);  // at once, held within the ends; any fling stops
    bool isDragging() const { return dragging_; }
    bool isMoving() const { return dragging_ || vx_ != 0 || vy_ != 0 || outOfBounds(); }
    // From a child's touch listener: the touch is the view's from now on (and never taps).
    void takeFocus(const TouchEvent& e);

  private:
    bool onTouchEvent(const TouchEvent& e);
    void step(const FrameEvent& f);
    void place();
    bool outOfBounds() const;
    void sample(double x, double y, double t);

    FrameTicks& frames_;
    ScrollViewOptions o_;
    Group* content_;
    DisplayObject* background_ = nullptr;
    double offsetX_ = 0, offsetY_ = 0;
    double vx_ = 0, vy_ = 0;  // units per ms, content offset growing
    bool touching_ = false, dragging_ = false;
    double touchX_ = 0, touchY_ = 0, startOffsetX_ = 0, startOffsetY_ = 0;
    struct Sample {
        double x, y, t;
    };
    Sample samples_[4]{};
    int sampleCount_ = 0;
};

// A scroll view inserted on top of `parent` with its top-left corner at (x, y).
ScrollView& newScrollView(Group& parent, FrameTicks& frames, double x, double y,
                          const ScrollViewOptions& options);

}  // namespace engine
