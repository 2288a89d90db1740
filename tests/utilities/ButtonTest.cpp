// A two-picture button acts on release; inside a scroll view, a finger that moves scrolls the list
// instead and the button does not act.
#include <gtest/gtest.h>

#include "engine/display/ScrollView.h"
#include "engine/runtime/Runtime.h"
#include "utilities/Button.h"

using namespace engine;

TEST(Button, InAScrollViewAMovingFingerScrollsInsteadOfPressing) {
    Runtime rt;
    ScrollViewOptions o;
    o.width = 400, o.height = 300, o.scrollHeight = 1000;
    ScrollView& list = newScrollView(rt.stage().root(), rt.frames(), 0, 0, o);
    int released = 0;
    Group& button = slots::newButton(list.content(), "no-such-picture.png", "no-such-picture.png", 200, 100,
                                     [&] { ++released; });
    // Pictures that cannot be read are 0 x 0: the resting one is given a size to be touched through.
    auto& rest = dynamic_cast<Image&>(button.child(0));
    rest.setWidth(200), rest.setHeight(80);
    rt.tap(200, 100);
    EXPECT_EQ(released, 1);
    rt.drag(200, 120, 200, 20, 300);
    EXPECT_EQ(released, 1);
    EXPECT_GT(list.scrollY(), 50);
}

// A button with a long press: the finger kept still past the delay runs the hold (and the release
// then does nothing, nor does a tap reach what opened under the finger); shorter, the tap as ever;
// a finger that slides off first does neither.
TEST(Button, ALongPressRunsTheHoldInsteadOfTheRelease) {
    struct Case {
        const char* what;
        double holdMs;
        double slideToX;  // where the finger ends; 200 stays on the button
        int holds, releases;
    };
    const Case cases[] = {
        {"a tap", 0, 200, 0, 1},
        {"a short press", 400, 200, 0, 1},
        {"a long press", 800, 200, 1, 0},
        {"a very long press", 5000, 200, 1, 0},
        {"a long slide off the button", 800, 600, 0, 0},
    };
    for (const Case& c : cases) {
        Runtime rt;
        Scope scope;
        int holds = 0, releases = 0, tapsBelow = 0;
        // What the hold opens lies under the finger; it must not hear the touch's end as a tap.
        Rect& below = newRect(rt.stage().root(), 200, 100, 400, 300);
        below.onTap([&](const TapEvent&) {
            ++tapsBelow;
            return true;
        });
        below.isVisible = false;
        Group& button = slots::newButton(rt.stage().root(), "no-such-picture.png", "no-such-picture.png", 200, 100,
                                         [&](Point) { ++releases; },
                                         slots::ButtonHold{rt, scope, [&] {
                                                               ++holds;
                                                               below.isVisible = true;
                                                               below.toFront();
                                                           }});
        auto& rest = dynamic_cast<Image&>(button.child(0));
        rest.setWidth(200), rest.setHeight(80);
        if (c.holdMs == 0)
            rt.tap(200, 100);
        else
            rt.drag(200, 100, c.slideToX, 100, c.holdMs);
        rt.advance(1000);
        EXPECT_EQ(holds, c.holds) << c.what;
        EXPECT_EQ(releases, c.releases) << c.what;
        EXPECT_EQ(tapsBelow, 0) << c.what;
        // The next touch is a fresh one.
        below.isVisible = false;
        rt.tap(200, 100);
        EXPECT_EQ(releases, c.releases + 1) << c.what;
    }
}
