/*
 * Checks the easing curves and the tween manager that applies them. ease maps progress from 0 to 1
 * onto an eased value. The manager's to takes a target, the wanted values, options and the current
 * time, and each update moves the target's properties along the curve. Box is a bare target whose
 * values the tests read and change between updates, to pin down when start values are read and
 * when a tween must stop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Easing.h"
#include "engine/core/Tweens.h"

using namespace engine;

struct EaseCase {
    const char* name;
    Easing curve;
    double mid;  // eased value at t = 0.5
};

class EasingTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EasingTable, StartMiddleEnd) {
    const auto c = GetParam();
    // This curve goes out and back, so it ends at 0 with its peak of 1 in the middle.
    const bool loop = c.curve == Easing::ContinuousLoop;
    EXPECT_NEAR(ease(c.curve, 0), 0, 1e-9);
    EXPECT_NEAR(ease(c.curve, 0.5), c.mid, 1e-6);
    EXPECT_NEAR(ease(c.curve, 1), loop ? 0 : 1, 1e-9);
}

// The middles follow from the curve formulas. OutExpo gives 1 - 1/32 = 0.96875; OutBounce is in
// its second arc, where 7.5625 times (0.5 - 1.5/2.75) squared, plus 0.75, makes 0.765625.
INSTANTIATE_TEST_SUITE_P(Curves, EasingTable,
                         ::testing::Values(EaseCase{"Linear", Easing::Linear, 0.5},
                                           EaseCase{"InSine", Easing::InSine, 1 - std::cos(M_PI / 4)},
                                           EaseCase{"OutSine", Easing::OutSine, std::sin(M_PI / 4)},
                                           EaseCase{"InOutBack", Easing::InOutBack, 0.5},
                                           EaseCase{"OutExpo", Easing::OutExpo, 1 - std::pow(2, -5)},
                                           EaseCase{"OutBounce", Easing::OutBounce, 0.765625},
                                           EaseCase{"ContinuousLoop", Easing::ContinuousLoop, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Easing, BackOvershootsAndBounceStaysInside) {
    EXPECT_LT(ease(Easing::InOutBack, 0.1), 0);  // pulls back before going
    EXPECT_GT(ease(Easing::InOutBack, 0.9), 1);  // overshoots before settling
    for (double t = 0; t <= 1; t += 0.01) {
        EXPECT_GE(ease(Easing::OutBounce, t), -1e-9);
        EXPECT_LE(ease(Easing::OutBounce, t), 1 + 1e-9);
    }
}

class Box final : public TweenTarget {
  public:
    // Indexed by the TweenProp value and zero at the start. x sits at index 0, which x() and the
    // direct writes to v[0] rely on.
    double v[kTweenPropCount]{};
    double tweenGet(TweenProp p) const override { return v[static_cast<int>(p)]; }
    void tweenSet(TweenProp p, double x) override { v[static_cast<int>(p)] = x; }
    double x() const { return v[0]; }
    // Ends the target's life for the manager while the Box itself still exists, so a test can do
    // this before freeing it.
    void end() { life_.end(); }
};

TEST(Tweens, ValuesAtStartMiddleEndAndCompletionOnce) {
    TweenManager tm;
    Box b;
    int done = 0;
    tm.to(b, {.x = 100.0, .alpha = 0.0}, {.time = 1000, .onComplete = [&] { ++done; }}, 0);
    // Set after to() but before the first update. Start values are read when the tween begins, so
    // alpha runs from 1 to 0 and is 0.5 halfway.
    b.v[static_cast<int>(TweenProp::Alpha)] = 1;
    tm.update(0);
    EXPECT_DOUBLE_EQ(b.x(), 0);
    tm.update(500);
    EXPECT_DOUBLE_EQ(b.x(), 50);
    EXPECT_DOUBLE_EQ(b.v[static_cast<int>(TweenProp::Alpha)], 0.5);
    tm.update(1000);
    EXPECT_DOUBLE_EQ(b.x(), 100);
    tm.update(2000);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tm.size(), 0u);
}

TEST(Tweens, ContinuousLoopReachesTargetHalfwayAndReturns) {
    TweenManager tm;
    Box b;
    b.v[0] = 10;
    tm.to(b, {.x = 30.0}, {.time = 4000, .easing = Easing::ContinuousLoop}, 0);
    tm.update(0);
    // A quarter of the way in, the value is halfway out: 10 plus half of 20 is 20. It reaches 30
    // at 2000 and is back at 10 at 4000.
    tm.update(1000);
    EXPECT_DOUBLE_EQ(b.x(), 20);
    tm.update(2000);
    EXPECT_DOUBLE_EQ(b.x(), 30);
    tm.update(4000);
    EXPECT_DOUBLE_EQ(b.x(), 10);
}

TEST(Tweens, DelayReadsStartValueWhenItEnds) {
    TweenManager tm;
    Box b;
    // The move runs from 200 to 300 ms. Starting from the 50 found at 200, it is halfway to 100 at
    // 250, which is 75.
    tm.to(b, {.x = 100.0}, {.time = 100, .delay = 200}, 0);
    tm.update(100);
    b.v[0] = 50;  // moved by someone else before the tween begins
    tm.update(200);
    EXPECT_DOUBLE_EQ(b.x(), 50);
    tm.update(250);
    EXPECT_DOUBLE_EQ(b.x(), 75);
}

TEST(Tweens, CancelByTagAndByTargetSkipCompletions) {
    TweenManager tm;
    Box a, b, c;
    int done = 0;
    auto count = [&] { ++done; };
    tm.to(a, {.x = 1.0}, {.time = 100, .tag = "spin", .onComplete = count}, 0);
    tm.to(b, {.x = 1.0}, {.time = 100, .tag = "spin", .onComplete = count}, 0);
    auto hc = tm.to(c, {.x = 1.0}, {.time = 100, .tag = "other", .onComplete = count}, 0);
    // Cancelled tweens leave the manager at once, without waiting for an update, so size already
    // counts only the third.
    tm.cancelTag("spin");
    EXPECT_EQ(tm.size(), 1u);
    EXPECT_TRUE(hc.running());
    tm.cancelTarget(c);
    EXPECT_FALSE(hc.running());
    tm.update(200);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(a.x(), 0);
}

TEST(Tweens, RemovedTargetEndsSilently) {
    TweenManager tm;
    auto b = std::make_unique<Box>();
    int done = 0;
    tm.to(*b, {.x = 100.0}, {.time = 100, .onComplete = [&] { ++done; }}, 0);
    tm.update(50);
    // Called before the memory goes, so that the next update drops the tween without writing to
    // the target or completing it.
    b->end();
    b.reset();
    tm.update(100);  // must not touch the freed target
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tm.size(), 0u);
}

TEST(Tweens, CompletionMayChainAndFromMovesToCurrent) {
    TweenManager tm;
    Box b;
    // The callback adds a tween to the manager in the middle of its update, so the manager must
    // cope with its collection growing then. The new tween starts from 10 at time 100 and is at 5
    // halfway, at 150.
    tm.to(b, {.x = 10.0}, {.time = 100, .onComplete = [&] { tm.to(b, {.x = 0.0}, {.time = 100}, 100); }}, 0);
    tm.update(100);
    EXPECT_DOUBLE_EQ(b.x(), 10);
    tm.update(150);
    EXPECT_DOUBLE_EQ(b.x(), 5);

    Box f;
    f.v[0] = 7;
    // With from set, the given value is the start and the target's own value the end: f jumps to 0
    // at 200 and is back at 7 at 300.
    tm.to(f, {.x = 0.0}, {.time = 100, .from = true}, 200);
    tm.update(200);
    EXPECT_DOUBLE_EQ(f.x(), 0);
    tm.update(300);
    EXPECT_DOUBLE_EQ(f.x(), 7);
}
