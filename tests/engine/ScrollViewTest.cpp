// The scroll view as a finger meets it, on the runtime's virtual clock: drags move the content and
// never tap, a fling carries on and stops within the ends, a pull past an end springs back, a touch
// on a moving list only stops it, content outside the window takes no taps, and a button inside
// hands its touch over once it moves.
#include <gtest/gtest.h>

#include "engine/display/Display.h"
#include "engine/display/ScrollView.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// A 400 x 300 window at (100, 200) onto ten rows of 100, each counting its taps.
struct List {
    Runtime rt;
    ScrollView* view = nullptr;
    std::vector<int> taps = std::vector<int>(10, 0);
    explicit List(bool elastic = true) {
        ScrollViewOptions o;
        o.width = 400, o.height = 300, o.scrollHeight = 1000, o.elastic = elastic;
        view = &newScrollView(rt.stage().root(), rt.frames(), 100, 200, o);
        for (int i = 0; i < 10; ++i) {
            Rect& row = newRect(view->content(), 200, 50 + 100 * i, 380, 90);
            row.onTap([this, i](const TapEvent&) {
                ++taps[static_cast<size_t>(i)];
                return true;
            });
        }
    }
    // The finger moves over `ms` and rests a moment before it lifts: nothing is thrown.
    void slowDrag(double x, double y1, double y2, double ms) {
        rt.touch(TouchPhase::Began, x, y1);
        const int steps = static_cast<int>(ms / Runtime::kFrameMs);
        for (int i = 1; i <= steps; ++i) {
            rt.stepFrame();
            rt.touch(TouchPhase::Moved, x, y1 + (y2 - y1) * i / steps);
        }
        rt.advance(200);
        rt.touch(TouchPhase::Ended, x, y2);
    }
    int totalTaps() const {
        int n = 0;
        for (int t : taps) n += t;
        return n;
    }
};

}  // namespace

TEST(ScrollView, ADragMovesTheContentWithTheFingerAndTapsNothing) {
    List l;
    l.slowDrag(300, 450, 250, 1000);
    EXPECT_NEAR(l.view->scrollY(), 200 - 8, 4.0);  // the first few units only decide it is a drag
    l.rt.advance(1000);
    EXPECT_NEAR(l.view->scrollY(), 192, 4.0);
    EXPECT_EQ(l.totalTaps(), 0);
    // Rows are hit where they are now: the one under (300, 250) is the third.
    l.rt.tap(300, 250);
    EXPECT_EQ(l.taps[2], 1);
}

TEST(ScrollView, AFlingCarriesOnSlowsDownAndStopsWithinTheEnds) {
    List l;
    l.rt.drag(300, 480, 300, 280, 100);
    const double released = l.view->scrollY();
    l.rt.advance(100);
    EXPECT_GT(l.view->scrollY(), released + 20);  // momentum
    l.rt.advance(5000);
    EXPECT_FALSE(l.view->isMoving());
    EXPECT_GE(l.view->scrollY(), 0);
    EXPECT_LE(l.view->scrollY(), l.view->maxScrollY());
    // A hard fling ends at the bottom, not past it.
    for (int i = 0; i < 3; ++i) l.rt.drag(300, 480, 300, 210, 50);
    l.rt.advance(5000);
    EXPECT_DOUBLE_EQ(l.view->scrollY(), l.view->maxScrollY());
    EXPECT_DOUBLE_EQ(l.view->maxScrollY(), 700);
}

TEST(ScrollView, PulledPastTheTopItGivesAndSpringsBack) {
    List l;
    l.rt.touch(TouchPhase::Began, 300, 250);
    l.rt.touch(TouchPhase::Moved, 300, 260);
    l.rt.touch(TouchPhase::Moved, 300, 360);
    EXPECT_NEAR(l.view->scrollY(), -50, 0.01);  // half the finger's way
    l.rt.touch(TouchPhase::Ended, 300, 360);
    l.rt.advance(1000);
    EXPECT_EQ(l.view->scrollY(), 0);
    EXPECT_FALSE(l.view->isMoving());

    List stiff(false);
    stiff.slowDrag(300, 250, 450, 500);
    EXPECT_EQ(stiff.view->scrollY(), 0);
}

TEST(ScrollView, ATouchOnAMovingListStopsItWithoutTapping) {
    List l;
    l.rt.drag(300, 480, 300, 280, 100);
    l.rt.advance(50);
    ASSERT_TRUE(l.view->isMoving());
    l.rt.tap(300, 300);
    EXPECT_EQ(l.totalTaps(), 0);
    const double stopped = l.view->scrollY();
    l.rt.advance(500);
    EXPECT_EQ(l.view->scrollY(), stopped);
    l.rt.tap(300, 300);  // at rest, a tap is a tap
    EXPECT_EQ(l.totalTaps(), 1);
}

TEST(ScrollView, ContentOutsideTheWindowTakesNoTaps) {
    List l;
    Rect& under = newRect(l.rt.stage().root(), 300, 600, 400, 100);  // below the window, under row 5
    under.toBack();
    int underTaps = 0;
    under.onTap([&](const TapEvent&) { return ++underTaps, true; });
    l.rt.tap(300, 600);  // row 5 would be here, but it is clipped away
    EXPECT_EQ(l.taps[4], 0);
    EXPECT_EQ(underTaps, 1);
}

TEST(ScrollView, AButtonInsideHandsOverAMovingTouch) {
    List l;
    Rect& button = newRect(l.view->content(), 200, 150, 100, 50);
    int pressed = 0, released = 0;
    button.onTouch([&](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) ++pressed;
        if (e.phase == TouchPhase::Moved && std::abs(e.y - e.yStart) > 10) l.view->takeFocus(e);
        if (e.phase == TouchPhase::Ended) ++released;
        return true;
    });
    l.rt.drag(300, 350, 300, 150, 800);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 0);  // the view had the touch by then
    EXPECT_GT(l.view->scrollY(), 150);
    EXPECT_EQ(l.totalTaps(), 0);
}

TEST(ScrollView, RemovedWhileFlingingItStopsForGood) {
    List l;
    const size_t before = l.rt.frames().size();  // the list's own tick, not yet the fling's
    l.rt.drag(300, 480, 300, 280, 100);
    Ref<ScrollView> view = l.view;
    l.view->removeSelf();
    l.rt.advance(1000);  // its tick is gone with it; nothing touches the freed view (ASan would see it)
    EXPECT_FALSE(view);
    EXPECT_LT(l.rt.frames().size(), before);
}

TEST(ScrollView, ScrollToAndAShorterContentStayWithinTheEnds) {
    List l;
    l.view->scrollTo(0, 5000);
    EXPECT_EQ(l.view->scrollY(), 700);
    l.view->setScrollHeight(500);
    EXPECT_EQ(l.view->scrollY(), 200);
    l.view->setScrollHeight(100);  // shorter than the window: nothing to scroll
    EXPECT_EQ(l.view->scrollY(), 0);
    l.slowDrag(300, 450, 250, 1000);
    l.rt.advance(2000);
    EXPECT_EQ(l.view->scrollY(), 0);
}
