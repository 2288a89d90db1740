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
