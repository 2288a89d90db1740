// Screens replaced or destroyed at the worst moments: in the middle of a spin, of its landing, of a
// count, of the celebration. Under AddressSanitizer any callback of a dead screen is a use after
// free; in every build the dead machine must leave no trace (no sound, no credit, no save) and the
// machine that replaces it must play as new.
#include <gtest/gtest.h>

#include "app/Screens.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;

struct Moment {
    const char* name;
    std::vector<int> result;             // the spin's forced rows
    std::function<bool(Game&)> reached;  // the moment to strike
};

class Replaced : public ::testing::TestWithParam<Moment> {};

TEST_P(Replaced, TheDeadMachineLeavesNoTraceAndTheNewOnePlays) {
    const Moment& m = GetParam();
    Game g([](Game& game) { slots::registerPopups(game.rt.scenes(), game.app); });
    ASSERT_TRUE(g.core->isBuilt());
    g.nextResult(m.result);
    g.tapId("spinButton");
    bool struck = false;
    for (int i = 0; i < 2000 && !struck; ++i) {
        g.rt.stepFrame();
        struck = m.reached(g);
    }
    ASSERT_TRUE(struck) << "the moment never came";
    // The machine is replaced by a fresh one, and whatever overlay was up goes with it.
    ASSERT_TRUE(g.rt.scenes().gotoScene(slots::screens::kCore, {.data = {{"levelPath", "scenario"}}}));
    g.rt.settle();
    auto* fresh = dynamic_cast<slots::CoreScene*>(g.rt.scenes().currentScene());
    ASSERT_NE(fresh, nullptr);
    g.core = fresh;  // (it may well sit where the old one was)
    ASSERT_FALSE(g.core->boolean.areReelsSpinning);
    const double credits = g.credits();
    const size_t sounds = g.audio->events().size();
    g.rt.advance(20000);
    EXPECT_EQ(g.credits(), credits);              // nothing of the old spin is paid
    EXPECT_EQ(g.audio->events().size(), sounds);  // nor heard
    EXPECT_EQ(g.rt.scenes().overlayName(), "");
    // The new machine plays, and plays out whatever free spins the store still holds.
    const bool freeSpinsLeft = g.app.storeTable.freeSpins() > 0;
    g.nextResult({1, 3, 2});
    g.tapId("spinButton");
    g.playOut(3600000);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
    if (!freeSpinsLeft) {
        EXPECT_EQ(g.credits(), credits - 5 + 30);
    } else {
        EXPECT_GE(g.credits(), credits - 5 + 30);  // the run's winnings come on top
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, Replaced,
    ::testing::Values(
        Moment{"MidSpin", {1, 3, 2}, [](Game& g) { return g.rt.now() > 3100 + 600; }},
        Moment{"Landing", {1, 3, 2}, [](Game& g) { return g.core->number.stoppedReels == 3; }},
        Moment{"Count", {1, 3, 2}, [](Game& g) { return g.core->boolean.isPayoutRunning; }},
        Moment{"Celebration",
               {1, 7, 1},
               [](Game& g) { return g.rt.scenes().overlayName() == slots::screens::kCoinExplode; }},
        Moment{"FreeSpinRun", {3, 3, 6}, [](Game& g) { return g.app.storeTable.freeSpins() == 2; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The celebration overlay replaced by another while it counts: its own timers and tweens end with
// it, the popup that replaced it hands back to the chain, and the spin ends paid once.
TEST(Replaced, ACelebrationReplacedMidCountEndsCleanly) {
    Game g([](Game& game) { slots::registerPopups(game.rt.scenes(), game.app); });
    g.nextResult({1, 7, 1});
    g.tapId("spinButton");
    for (int i = 0; i < 2000 && g.rt.scenes().overlayName() != slots::screens::kCoinExplode; ++i)
        g.rt.stepFrame();
    ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::kCoinExplode);
    g.rt.advance(500);
    ASSERT_TRUE(g.rt.scenes().showOverlay(slots::screens::kFiveInRow, {.isModal = true}));
    g.playOut();
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.credits(), 995 + 5000);
    g.rt.advance(10000);  // nothing of the celebration comes back
    EXPECT_EQ(g.credits(), 995 + 5000);
    EXPECT_EQ(g.rt.scenes().overlayName(), "");
}

}  // namespace
