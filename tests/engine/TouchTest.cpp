/*
 * Feeds plain coordinates and touch phases straight into a Stage, with no runtime or clock, and
 * checks who is hit, who hears a touch and when it counts as a tap. Some tests query hitList,
 * whose front is the topmost object; the others play Began, Moved and Ended through Stage::touch
 * and then compare a log or counters. Each test builds its own stage, so nothing carries over
 * between them. Siblings created later lie on top, so the order of the newRect and newGroup calls
 * is part of each setup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/display/Stage.h"

using namespace engine;

namespace {
struct Hits {
    Stage stage;
    std::vector<std::string> log;
    // The value of `consume` is what the listener returns, so it decides whether the touch goes on
    // to whatever lies behind. The lambda keeps `this`, so a Hits must stay where it is once
    // something listens.
    void listen(DisplayObject& o, const std::string& name, bool consume) {
        o.onTouch([this, name, consume](const TouchEvent& e) {
            // Indexed by the phase's numeric value, so the order here must match that of
            // TouchPhase.
            static const char* phases[] = {"began", "moved", "ended", "cancelled"};
            log.push_back(name + ":" + phases[static_cast<int>(e.phase)]);
            return consume;
        });
    }
};
}  // namespace

// The name becomes part of the test's name, so gtest needs it unique and free of spaces and
// punctuation.
struct HitCase {
    const char* name;
    double x, y;
    bool hit;
};

class RotatedAnchoredHit : public ::testing::TestWithParam<HitCase> {};

// A 100 x 20 bar anchored at its left end, placed at (200, 200) and turned 90° clockwise: it now
// hangs straight down from (200, 200) to (200, 300), 20 wide.
TEST_P(RotatedAnchoredHit, PointsOnAndOffTheTurnedBar) {
    Stage stage;
    Rect& bar = newRect(stage.root(), 200, 200, 100, 20);
    // Only the horizontal anchor moves; the bar stays centred on its height. A local point (x, y)
    // lands at (200 - y, 200 + x), so the bar covers x 190 to 210: (205, 295) is local (95, -5),
    // inside, while (215, 250) is local (50, -15), outside.
    bar.anchorX = 0;
    bar.rotation = 90;
    const auto c = GetParam();
    const auto hits = stage.hitList(c.x, c.y);
    EXPECT_EQ(!hits.empty() && hits.front() == &bar, c.hit) << c.x << "," << c.y;
}

INSTANTIATE_TEST_SUITE_P(Points, RotatedAnchoredHit,
                         ::testing::Values(HitCase{"Middle", 200, 250, true},
                                           HitCase{"NearTheEnd", 205, 295, true},
                                           HitCase{"NearTheAnchor", 195, 205, true},
                                           HitCase{"WhereItLayBeforeTurning", 250, 205, false},
                                           HitCase{"PastTheEnd", 200, 310, false},
                                           HitCase{"BesideIt", 215, 250, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Touch, TopMostConsumerWinsAndGroupsHearTheirChildren) {
    Hits h;
    Group& g = newGroup(h.stage.root());
    Rect& under = newRect(g, 50, 50, 100, 100);
    Rect& over = newRect(g, 50, 50, 40, 40);
    h.listen(under, "under", false);
    h.listen(over, "over", false);
    h.listen(g, "group", true);
    h.stage.touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(h.log, (std::vector<std::string>{"over:began", "under:began", "group:began"}));
    h.log.clear();
    // Listeners add up rather than replace each other: both on `over` are heard, and the second
    // one's true keeps the touch from `under` and the group.
    h.listen(over, "over2", true);  // a second listener on `over` now consumes
    h.stage.touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(h.log, (std::vector<std::string>{"over:began", "over2:began"}));
}

TEST(Touch, InvisibleAndClippedObjectsAreNotHit) {
    Stage stage;
    Rect& hidden = newRect(stage.root(), 10, 10, 20, 20);
    hidden.isVisible = false;
    Rect& clear = newRect(stage.root(), 100, 10, 20, 20);
    clear.alpha = 0;
    Container& window = newContainer(stage.root(), 100, 100);
    // With its anchor at the top left the window spans 300 to 400 both ways. The icon covers y 390
    // to 430, so only its strip down to 400 can be hit, which is where 395 falls.
    window.anchorX = window.anchorY = 0;
    window.x = 300, window.y = 300;
    Rect& icon = newRect(window, 50, 110, 40, 40);  // hangs below the window's bottom edge
    EXPECT_TRUE(stage.hitList(10, 10).empty());
    EXPECT_TRUE(stage.hitList(100, 10).empty());
    // Alpha is still 0 here; the flag alone makes the object hit again.
    clear.isHitTestable = true;
    EXPECT_FALSE(stage.hitList(100, 10).empty());
    EXPECT_TRUE(stage.hitList(350, 410).empty());  // inside the icon but outside the clip
    const auto inside = stage.hitList(350, 395);
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(inside.front(), &icon);
}

TEST(Touch, FocusKeepsADragOnItsObject) {
    Hits h;
    Rect& knob = newRect(h.stage.root(), 100, 100, 50, 50);
    Rect& other = newRect(h.stage.root(), 400, 100, 50, 50);
    h.listen(knob, "knob", true);
    h.listen(other, "other", true);
    h.stage.touch(TouchPhase::Began, 100, 100);
    // The knob ends at x 125, so it hears this only because it consumed the Began.
    h.stage.touch(TouchPhase::Moved, 400, 100);  // now over `other`
    h.stage.touch(TouchPhase::Ended, 400, 100);
    EXPECT_EQ(h.log, (std::vector<std::string>{"knob:began", "knob:moved", "knob:ended"}));
}

TEST(Touch, TapFiresOnlyForShortTravelAndBlockerStopsIt) {
    Stage stage;
    int taps = 0;
    Rect& button = newRect(stage.root(), 100, 100, 80, 80);
    button.onTap([&](const TapEvent&) { return ++taps, true; });
    stage.touch(TouchPhase::Began, 100, 100);
    stage.touch(TouchPhase::Ended, 105, 100);
    EXPECT_EQ(taps, 1);
    stage.touch(TouchPhase::Began, 70, 100);
    // Both ends of the swipe lie inside the button (60 to 140), so the travel rules out the tap,
    // not leaving the button.
    stage.touch(TouchPhase::Moved, 130, 100);
    stage.touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(taps, 1);  // a swipe is not a tap

    Group& modal = newGroup(stage.root());
    // The group is empty and has no listener; lying above the button with this flag is enough to
    // stop the tap.
    modal.blocksTouchesBelow = true;
    stage.touch(TouchPhase::Began, 100, 100);
    stage.touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(taps, 1);
    modal.blocksTouchesBelow = false;
    stage.touch(TouchPhase::Began, 100, 100);
    stage.touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(taps, 2);
}

// A backdrop keeps every finger from what lies under it, a drag as well as a tap, and runs its own
// tap action when it has one; what stands on it still hears its own taps.
TEST(Touch, ABackdropSwallowsTapsAndDragsAndRunsItsTapAction) {
    Stage stage;
    int below = 0, onTop = 0, closed = 0;
    Rect& game = newRect(stage.root(), 360, 640, 720, 1280);
    game.onTap([&](const TapEvent&) { return ++below, true; });
    // Counts every phase into the same number as the tap, so `below` stays 0 only if nothing at
    // all gets through.
    game.onTouch([&](const TouchEvent&) { return ++below, true; });
    Rect& dim = newRect(stage.root(), 360, 640, 720, 1280);
    swallowTouches(dim);
    Rect& button = newRect(stage.root(), 360, 640, 100, 100);
    button.onTap([&](const TapEvent&) { return ++onTop, true; });
    stage.touch(TouchPhase::Began, 100, 100);
    stage.touch(TouchPhase::Ended, 100, 100);
    stage.touch(TouchPhase::Began, 100, 300);
    stage.touch(TouchPhase::Moved, 300, 300);
    stage.touch(TouchPhase::Ended, 300, 300);
    stage.touch(TouchPhase::Began, 360, 640);
    stage.touch(TouchPhase::Ended, 360, 640);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(onTop, 1);

    // Created last, so it covers the button too.
    Rect& closing = newRect(stage.root(), 360, 640, 720, 1280);
    swallowTouches(closing, [&] { ++closed; });
    stage.touch(TouchPhase::Began, 100, 100);
    stage.touch(TouchPhase::Moved, 300, 100);
    stage.touch(TouchPhase::Ended, 300, 100);
    EXPECT_EQ(closed, 0);  // a drag is not a tap
    stage.touch(TouchPhase::Began, 100, 100);
    stage.touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(below, 0);
}

TEST(Touch, ListenerMayRemoveItsOwnObject) {
    Stage stage;
    Rect& r = newRect(stage.root(), 10, 10, 20, 20);
    // Checked before flushRemoved, so the Ref must already read as empty once the touch is over.
    Ref<Rect> ref = &r;
    r.onTap([&r](const TapEvent&) {
        r.removeSelf();
        return true;
    });
    stage.touch(TouchPhase::Began, 10, 10);
    stage.touch(TouchPhase::Ended, 10, 10);
    EXPECT_FALSE(ref);
    stage.flushRemoved();
}
