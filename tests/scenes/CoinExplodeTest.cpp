// The coin celebration over a recording machine, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scenes/CoinExplode.h"
#include "tests/scenes/PopupTestSupport.h"

using namespace popuptest;
using slots::CoinExplode;

namespace {

// Puts the celebration on a clock of its own: the tests give times in milliseconds after it was
// fully shown, and the opening fade does not enter their sums.
struct Celebration : PopupFixture {
    double t0 = 0;  // when it was fully shown
    // Hides the fixture's open and starts the clock when that one returns. The result is null if
    // the overlay on show is not a CoinExplode, so a test should check it before relying on it.
    CoinExplode* open(double creditsWon) {
        PopupFixture::open("scenes.coinexplode2", slots::CoinExplodeParams{5, creditsWon});
        t0 = rt.now();
        return dynamic_cast<CoinExplode*>(rt.scenes().overlay());
    }
    // Turns a time on the celebration's clock into a step from now. After advanceTo(1000),
    // advanceTo(1500) moves by 500, so the times within a test must not go backwards.
    void advanceTo(double msAfterShown) { rt.advance(t0 + msAfterShown - rt.now()); }
    int payouts() const { return static_cast<int>(std::count(calls.begin(), calls.end(), "runPayout(0)")); }
};

struct CountCase {
    const char* name;
    double creditsWon;
    // Ticks are 50 ms apart, so 40 steps last 2 seconds and 100 steps last 5.
    int steps;
    // The win divided by the steps and rounded down: 12345.7 over 100 steps gives 123.
    double increment;
    const char* beforeLast;  // the counter one tick before the end
    const char* final;
};

// Runs the whole life of one celebration for each amount: the count, the wait, the fade and the
// payout.
class CounterRule : public Celebration, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CounterRule, TicksIncrementsAndTheFinalAmount) {
    const CountCase& c = GetParam();
    CoinExplode* ce = open(c.creditsWon);
    ASSERT_NE(ce, nullptr);
    ASSERT_NE(ce->counter(), nullptr);
    EXPECT_EQ(ce->counter()->text(), "0");
    EXPECT_EQ(ce->steps(), c.steps);
    EXPECT_DOUBLE_EQ(ce->increment(), c.increment);

    // With 40 steps this is 1975 ms, midway between tick 39 at 1950 and tick 40 at 2000, so that
    // rounding to frames cannot move a tick across the checkpoint.
    advanceTo(50 * (c.steps - 1) + 25);  // between the last two ticks
    EXPECT_EQ(ce->ticks(), c.steps - 1);
    EXPECT_FALSE(ce->finalShown());
    EXPECT_EQ(ce->counter()->text(), c.beforeLast);

    advanceTo(50 * c.steps + 25);
    EXPECT_EQ(ce->ticks(), c.steps);
    EXPECT_TRUE(ce->finalShown());
    // The last tick shows the win itself, not the sum of the increments: 100 steps of 100 make
    // 10,000, yet 10,001 must be shown. A fraction of a credit is dropped, so 12345.7 ends as
    // 12,345.
    EXPECT_EQ(ce->counter()->text(), c.final);

    // 2500 ms after the final amount the fade starts; once it has ended the chain runs, once.
    const double final = 50 * c.steps;
    advanceTo(final + CoinExplode::kCloseAfterFinalMs - 20);
    EXPECT_TRUE(rt.scenes().overlayShown());
    advanceTo(final + CoinExplode::kCloseAfterFinalMs + CoinExplode::kCloseFadeMs - 20);
    // Shortly before the fade ends nothing may have been paid yet, since the machine must not go
    // on under a popup that can still be seen.
    EXPECT_EQ(payouts(), 0);
    EXPECT_FALSE(overlayGone());
    advanceTo(final + CoinExplode::kCloseAfterFinalMs + CoinExplode::kCloseFadeMs + 20);
    EXPECT_TRUE(overlayGone());
    EXPECT_EQ(calls, Calls{"runPayout(0)"});
    rt.advance(10000);
    EXPECT_EQ(calls, Calls{"runPayout(0)"});
}

INSTANTIATE_TEST_SUITE_P(Wins, CounterRule,
                         ::testing::Values(CountCase{"Nothing", 0, 40, 0, "0", "0"},
                                           CountCase{"Thousands", 3000, 40, 75, "2,925", "3,000"},
                                           CountCase{"TenThousandOdd", 10001, 100, 100, "9,900", "10,001"},
                                           CountCase{"Million", 1000000, 100, 10000, "990,000", "1,000,000"},
                                           CountCase{"Fraction", 12345.7, 100, 123, "12,177", "12,345"},
                                           CountCase{"NotANumber", std::nan(""), 40, 0, "0", "0"},
                                           CountCase{"Infinite", HUGE_VAL, 40, 0, "0", "0"},
                                           CountCase{"Negative", -50, 40, 0, "0", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Celebration, ScenePiecesBottomToTop) {
    CoinExplode* ce = open(5000);
    engine::Group& v = overlayView();
    // The dim layer, the sparkle group and the counter are checked by their index; the three
    // pictures between them are found by their paths.
    ASSERT_EQ(v.numChildren(), 6u);
    EXPECT_EQ(v.child(0).kind(), engine::DisplayKind::Rect);
    EXPECT_DOUBLE_EQ(v.child(0).alpha, 0.5);
    EXPECT_EQ(v.child(1).kind(), engine::DisplayKind::Group);  // the sparkles
    auto lights = imagesUnder(v, "spotlight.png");
    ASSERT_EQ(lights.size(), 2u);
    struct Want {
        double x, rotation;
    };
    // The two lights mirror each other: 10 in from either side of the 720 wide stage, tilted by 5
    // degrees in opposite directions.
    for (auto [light, want] : {std::pair{lights[0], Want{10, -5}}, std::pair{lights[1], Want{710, 5}}}) {
        EXPECT_DOUBLE_EQ(light->x, want.x);
        EXPECT_DOUBLE_EQ(light->rotation, want.rotation);
        // The foot stands 5 below the stage's lower edge at 1280, and with the anchor at the
        // bottom the light turns about that foot, so its end never swings into view.
        EXPECT_DOUBLE_EQ(light->y, 1285);  // its bottom edge
        EXPECT_DOUBLE_EQ(light->anchorY, 1);
        EXPECT_DOUBLE_EQ(light->height(), 1920);
    }
    auto banner = imagesUnder(v, "megawin1.png");
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_DOUBLE_EQ(banner[0]->x, 360);
    EXPECT_DOUBLE_EQ(banner[0]->y, 540);
    engine::Text* counter = ce->counter();
    EXPECT_EQ(&v.child(5), counter);
    EXPECT_DOUBLE_EQ(counter->x, 360);
    EXPECT_DOUBLE_EQ(counter->y, 735);
    EXPECT_EQ(counter->font(), "Unispace-Regular");
    EXPECT_DOUBLE_EQ(counter->size(), 130);
}

TEST_F(Celebration, SpotlightsSwingThereAndBackForAsLongAsItLives) {
    // This win counts for 5 seconds and waits 2.5 more, so the lights live until about 7500 ms.
    // That covers the second swing's checks at 6000 and 7000 but not its end at 8000.
    open(10001);
    auto lights = imagesUnder(overlayView(), "spotlight.png");
    ASSERT_EQ(lights.size(), 2u);
    for (double swing = 0; swing < 2; ++swing) {
        advanceTo(swing * 4000 + 2000);
        EXPECT_NEAR(lights[0]->rotation, 20, 0.5);
        EXPECT_NEAR(lights[1]->rotation, -20, 0.5);
        advanceTo(swing * 4000 + 3000);
        // Half-way back between 20 and -5 is 7.5; the other light mirrors it.
        EXPECT_NEAR(lights[0]->rotation, 7.5, 0.5);
        EXPECT_NEAR(lights[1]->rotation, -7.5, 0.5);
        if (swing > 0) break;  // the overlay closes (and frees its lights) before the second swing ends
        advanceTo(swing * 4000 + 4000 + 1);
        EXPECT_NEAR(lights[0]->rotation, -5, 0.5);
        EXPECT_NEAR(lights[1]->rotation, 5, 0.5);
    }
}

TEST_F(Celebration, SparkleFallsFromItsDrawsAndIsRemovedOnArrival) {
    // The first sparkle's draws (from the looks generator), in order: x, scale (tenths), fall time.
    app.rt.cosmeticRandom().script(123);
    // The three draws are queued before opening because the first sparkle takes them in this
    // order: 123 becomes its x, 8 its scale of 0.8, and 1000 its fall time in milliseconds.
    app.rt.cosmeticRandom().script(8);
    app.rt.cosmeticRandom().script(1000);
    CoinExplode* ce = open(10001);
    advanceTo(40);
    auto sparkles = imagesUnder(overlayView(), "sparkles/");
    ASSERT_EQ(sparkles.size(), 1u);
    // The reference does not keep the picture alive: it turns false once the picture is removed,
    // which is how the arrival is seen below. A plain pointer would dangle there.
    engine::Ref<engine::Image> first(sparkles[0]);
    EXPECT_EQ(first->path, "images/coinexplode/sparkles/1.png");
    EXPECT_DOUBLE_EQ(first->x, 123);
    EXPECT_DOUBLE_EQ(first->xScale, 0.8);
    EXPECT_DOUBLE_EQ(first->anchorY, 0);
    // Its timer is due at 25 ms and fires with the frame at 33 1/3 ms, where the fall begins.
    const double born = 100.0 / 3;
    advanceTo(born + 500);
    // The fall covers 1340 from a start at -10, so half the time gives 660 and the end is 1330,
    // just below the stage.
    EXPECT_NEAR(first->y, -10 + 0.5 * 1340, 1);
    EXPECT_NEAR(first->alpha, 0.65, 0.01);
    advanceTo(born + 1000 - 5);
    EXPECT_TRUE(first);
    advanceTo(born + 1000 + 5);
    EXPECT_FALSE(first);
    // The pictures go round 1..5, each draw within its range.
    sparkles = imagesUnder(overlayView(), "sparkles/");
    ASSERT_GE(sparkles.size(), 10u);
    for (size_t i = 0; i + 1 < sparkles.size(); ++i) {
        // Reads the digit in front of ".png", the fifth character from the end. After picture 3
        // comes 3 % 5 + 1 = 4, and after 5 comes 1. Neighbours in the list must have been born one
        // after the other, so none in the middle may have landed by now.
        auto n = [](const engine::Image* s) { return s->path[s->path.size() - 5] - '0'; };
        EXPECT_EQ(n(sparkles[i + 1]), n(sparkles[i]) % 5 + 1);
    }
    for (auto* s : sparkles) {
        EXPECT_GE(s->x, 0);
        EXPECT_LE(s->x, 720);
        EXPECT_EQ(s->x, std::floor(s->x));
        // Scales are whole tenths from 0.7 to 1.0. They are compared with a small tolerance
        // because such fractions are not exact in binary.
        const double tenths = std::round(s->xScale * 10);
        EXPECT_TRUE(tenths >= 7 && tenths <= 10 && std::abs(s->xScale * 10 - tenths) < 1e-9) << s->xScale;
    }
    (void)ce;
}

TEST_F(Celebration, SparklesStayNearAHundredAndAllGoAfterTheRainStops) {
    CoinExplode* ce = open(10001);  // a 5-second count
    size_t most = 0;
    for (double t = 100; t <= 5000; t += 100) {
        advanceTo(t);
        most = std::max(most, ce->sparklesFalling());
    }
    EXPECT_GT(most, 60u);
    EXPECT_LE(most, 101u);
    advanceTo(5000 + 2500 - 50);  // the rain stopped at 5000; the last ones land by 7500
    EXPECT_TRUE(rt.scenes().overlayShown());
    // The last sparkle has landed 50 ms before the fade starts, so none is cut off in mid-air by
    // the close.
    EXPECT_EQ(ce->sparklesFalling(), 0u);
}

TEST_F(Celebration, TapDuringTheCountShowsTheFinalAmountAndClosesOnceLater) {
    CoinExplode* ce = open(10001);
    advanceTo(1000);
    // About 20 ticks of 100 have passed, so the counter is near 2,000 and the final amount can
    // only come from the tap.
    EXPECT_NE(ce->counter()->text(), "10,001");
    rt.tap(360, 540);  // on the banner: the dim layer below takes it
    EXPECT_TRUE(ce->finalShown());
    EXPECT_EQ(ce->counter()->text(), "10,001");
    const int ticks = ce->ticks();
    const size_t sparkles = ce->sparklesFalling();
    advanceTo(1500);
    EXPECT_EQ(ce->ticks(), ticks);  // the count stopped
    EXPECT_EQ(ce->counter()->text(), "10,001");
    // Sparkles already in the air go on falling, so the number may shrink but must not grow.
    EXPECT_LE(ce->sparklesFalling(), sparkles);  // no new sparkles
    rt.tap(100, 100);                            // a second tap changes nothing
    // The wait runs from the first tap at 1000, which puts the fade at 3500 instead of 7500. Had
    // the second tap at 1500 restarted it, the overlay would still be up at the check after this
    // one.
    advanceTo(1000 + 2500 - 20);
    EXPECT_TRUE(rt.scenes().overlayShown());
    advanceTo(1000 + 2500 + CoinExplode::kCloseFadeMs + 20);
    EXPECT_TRUE(overlayGone());
    EXPECT_EQ(calls, Calls{"runPayout(0)"});
    // Goes past 7500, where the unshortened celebration would have closed, to show that its old
    // timing brings no second payout.
    rt.advance(6000);
    EXPECT_EQ(calls, Calls{"runPayout(0)"});
}

TEST_F(Celebration, TapAfterTheEndMovesNothing) {
    CoinExplode* ce = open(3000);  // final amount at 2000
    advanceTo(2000 + 1000);
    ASSERT_TRUE(ce->finalShown());
    // The final amount has been up for a second already. Taps here must neither cut the wait short
    // nor start it anew: the close stays at 4500.
    rt.tap(360, 640);
    rt.tap(360, 640);
    advanceTo(2000 + 2500 - 20);
    EXPECT_TRUE(rt.scenes().overlayShown());
    EXPECT_EQ(ce->counter()->text(), "3,000");
    advanceTo(2000 + 2500 + CoinExplode::kCloseFadeMs + 20);
    EXPECT_TRUE(overlayGone());
    EXPECT_EQ(calls, Calls{"runPayout(0)"});
}

TEST_F(Celebration, TapsDuringTheFadeReachNeitherTheCelebrationNorTheMachineTwice) {
    open(3000);
    advanceTo(2000 + 2500 + CoinExplode::kCloseFadeMs / 2);
    rt.tap(360, 640);  // modal to the end: the machine below hears nothing while the overlay fades
    advanceTo(2000 + 2500 + CoinExplode::kCloseFadeMs + 20);
    // The tap in mid-fade must neither add a payout nor stop the one that is due when the fade
    // ends.
    EXPECT_EQ(payouts(), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "machine touched"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "machine tapped"), 0);
}

}  // namespace

namespace {

// Reduced motion: the same amount and the same close, in half the count, with still lights and no
// shower.
TEST_F(Celebration, WithReducedMotionTheLightsStandNoShowerFallsAndTheCountIsHalfAsLong) {
    // The setting is read afresh at each question: switching it in the store changes the answer at
    // once, in both directions.
    app.storeTable.set(slots::store::reducedMotion, true);
    EXPECT_TRUE(app.reducedMotion());
    app.storeTable.set(slots::store::reducedMotion, false);
    EXPECT_FALSE(app.reducedMotion());
    {
        // The system's wish counts as the player's.
        engine::DeviceValues v;
        v.prefersReducedMotion = true;
        engine::Backends b;
        b.device = std::make_unique<engine::DeviceInfo>(v);
        // The device's values are handed over when a runtime is built, so the system's wish needs
        // a second runtime with an app of its own, whose store was never told of reduced motion.
        engine::Runtime quiet(engine::Runtime::Mode::Virtual, 1, std::move(b));
        EXPECT_TRUE(slots::App(quiet).reducedMotion());
    }
    app.storeTable.set(slots::store::reducedMotion, true);
    CoinExplode* ce = open(10001);  // 5 seconds at full motion
    ASSERT_NE(ce, nullptr);
    auto lights = imagesUnder(overlayView(), "spotlight.png");
    ASSERT_EQ(lights.size(), 2u);
    // Half of the 100 steps this amount takes at full motion. The ticks stay 50 ms apart, so the
    // count ends at 2500.
    EXPECT_EQ(ce->steps(), 50);
    // The loop stays inside the count, the time in which sparkles would fall and the lights would
    // swing at full motion.
    for (double t = 100; t < 2500; t += 100) {
        advanceTo(t);
        EXPECT_EQ(ce->sparklesFalling(), 0u) << t;
        // Compared exactly, without the tolerance of the swing test, because the lights must not
        // move at all from their starting angles.
        EXPECT_DOUBLE_EQ(lights[0]->rotation, -5) << t;
        EXPECT_DOUBLE_EQ(lights[1]->rotation, 5) << t;
    }
    advanceTo(2500 + 25);
    EXPECT_TRUE(ce->finalShown());
    EXPECT_EQ(ce->counter()->text(), "10,001");
    // Only the count is halved: the wait after the final amount and the fade keep their full
    // length, so there is the same time to read the win.
    advanceTo(2500 + CoinExplode::kCloseAfterFinalMs + CoinExplode::kCloseFadeMs + 100);
    EXPECT_EQ(payouts(), 1);
}

}  // namespace
