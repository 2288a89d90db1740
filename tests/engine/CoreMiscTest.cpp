/*
 * Checks the engine's seeded random numbers, clocks, frame ticks and event bus. The tests supply
 * their own seeds and times, so each run gives the same result. Listeners stay registered through
 * the Subscription they get back, and resetting it removes them.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/AppEvents.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameTicks.h"
#include "engine/core/Random.h"

using namespace engine;

TEST(Random, SameSeedSameGameAndBoundsHold) {
    Random a(42), b(42);
    std::map<int64_t, int> seen;
    // Both generators must draw in the same order, since each draw moves the sequence on.
    for (int i = 0; i < 10000; ++i) {
        const auto x = a.uniformInt(1, 6);
        ASSERT_EQ(x, b.uniformInt(1, 6));
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 6);
        ++seen[x];
        const double r = a.uniformReal();
        ASSERT_EQ(r, b.uniformReal());
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    EXPECT_EQ(seen.size(), 6u);
    // The expected count is 1666 per face. The margin of 250 is over six standard deviations
    // (about 37), and the fixed seed keeps the outcome from varying.
    for (auto& [v, n] : seen) EXPECT_NEAR(n, 10000 / 6, 250) << v;
    EXPECT_EQ(a.uniformInt(5, 5), 5);
    // A reversed range gives its first bound.
    EXPECT_EQ(a.uniformInt(5, 2), 5);
}

TEST(Random, ScriptedDrawsComeFirst) {
    Random r(1);
    r.script(3);
    r.script(0.25);
    EXPECT_EQ(r.uniformInt(1, 10), 3);
    EXPECT_EQ(r.uniformReal(), 0.25);
}

TEST(WallClock, FollowsTheVirtualClockInWholeSeconds) {
    VirtualClock c;
    WallClock w(c);
    w.set(1767225600);
    // 999 ms is not yet a whole second, so the time stays put; 61000 ms adds 61.
    c.set(999);
    EXPECT_EQ(w.now(), 1767225600);
    c.set(61000);
    EXPECT_EQ(w.now(), 1767225661);
}

TEST(FrameTicks, MultiplierIsLastFrameOverASixtieth) {
    FrameTicks ft;
    std::vector<double> mult;
    auto sub = ft.add([&](const FrameEvent& e) { mult.push_back(e.multiplier); });
    ft.tick(0);
    ft.tick(1000.0 / 60);
    ft.tick(1000.0 / 60 + 33.3333333);
    // The first frame has no predecessor to measure from, so only its presence is checked.
    ASSERT_EQ(mult.size(), 3u);
    EXPECT_NEAR(mult[1], 1.0, 1e-9);
    EXPECT_NEAR(mult[2], 2.0, 1e-6);
}

TEST(FrameTicks, AddedDuringTickRunNextFrameRemovedStopAtOnce) {
    FrameTicks ft;
    int a = 0, b = 0, late = 0;
    Subscription subB, subLate;
    // This listener is added before the second one, so it runs first and removes that one before
    // its turn in the same tick.
    auto subA = ft.add([&](auto&) {
        ++a;
        subB.reset();
        if (a == 1) subLate = ft.add([&](auto&) { ++late; });
    });
    subB = ft.add([&](auto&) { ++b; });
    ft.tick(0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(late, 0);
    ft.tick(16);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(ft.size(), 2u);
}

struct AdEvent {
    std::string adType, intent;
};

TEST(AppEvents, TypedListenersAndRemoval) {
    AppEvents ev;
    std::vector<std::string> got;
    auto sub =
        ev.on<AdEvent>("adListener", [&](const AdEvent& e) { got.push_back(e.adType + ":" + e.intent); });
    // Same event name, other payload type: it must not hear an AdEvent, and it is the one listener
    // left at the end.
    auto other = ev.on<int>("adListener", [&](const int&) { got.push_back("int"); });
    ev.emit("adListener", AdEvent{"banner", "show"});
    ev.emit("countlyListener", AdEvent{"x", "y"});  // nobody listens
    sub.reset();
    ev.emit("adListener", AdEvent{"banner", "hide"});
    EXPECT_EQ(got, (std::vector<std::string>{"banner:show"}));
    EXPECT_EQ(ev.listenerCount("adListener"), 1u);
}
