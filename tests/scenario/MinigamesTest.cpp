// Minigames on the machine, through taps: a landed minigame icon opens one, each game pays its prize
// into the credits once through the payout chain (into the free-spin winnings while free spins
// remain), and the guard lets one minigame up at a time.
#include <gtest/gtest.h>

#include "app/Screens.h"
#include "minigames/pharaoh_chest/PharaohChest.h"
#include "minigames/select_card/SelectCard.h"
#include "minigames/wheel/Wheel.h"
#include "tests/scenario/MinigameMachine.h"

namespace {

using namespace scenario;
constexpr double kFrame = engine::Runtime::kFrameMs;

// Spins the icon in and plays frame by frame until the minigame is up; returns when it is shown.
template <class G>
G* spinIntoMinigame(Game& g) {
    g.nextResult({1, kMinigameRow, 1});
    g.tapId("spinButton");
    for (int i = 0; i < 3000 && !(minigameUp(g) && g.rt.scenes().overlayShown()); ++i) g.rt.stepFrame();
    return dynamic_cast<G*>(minigameUp(g));
}

// The spin is scored 150 ms after the last column lands and the payout chain runs 250 ms after that;
// its minigame step opens the minigame 250 ms later.
TEST(Minigames, ALandedMinigameIconOpensOne250MsAfterThePayoutStep) {
    Game g(withMinigames, minigameMachine({"pharaoh_chest"}));
    double landed = -1, opened = -1;
    g.core->state().watchers.columnLanded = [&](int c) {
        if (c == 5) landed = g.rt.now();
    };
    g.nextResult({1, kMinigameRow, 1});
    g.tapId("spinButton");
    for (int i = 0; i < 1000 && opened < 0; ++i) {
        g.rt.stepFrame();
        if (minigameUp(g)) opened = g.rt.now();
    }
    ASSERT_GT(landed, 0);
    ASSERT_GT(opened, 0);
    EXPECT_NEAR(opened - landed, 150 + 250 + 250, kFrame + 1e-6);
    EXPECT_TRUE(g.core->boolean.isInMinigame);
    EXPECT_EQ(g.rt.scenes().overlayName(), "minigames.pharaoh_chest.pharaoh_chest");
}

TEST(Minigames, TheWheelPaysTheWedgeUnderThePointerIntoTheCreditsOnce) {
    Game g(withMinigames, minigameMachine({"wheel"}));
    g.app.storeTable.set(slots::store::level, 2);
    auto* wheel = spinIntoMinigame<slots::Wheel>(g);
    ASSERT_NE(wheel, nullptr);
    const double before = g.credits();
    double rotation = 0;
    for (int i = 0; i < 5000 && minigameUp(g); ++i) {
        g.rt.stepFrame();
        if (auto* w = dynamic_cast<slots::Wheel*>(minigameUp(g)); w && w->spin() && !w->isWheelSpinning())
            rotation = g.find("wheel")->rotation;
    }
    g.playOut();
    const int wedge = slots::wheel::pointerWedge(rotation);
    EXPECT_EQ(g.credits(), before + slots::wheel::kBaseValues[static_cast<size_t>(wedge - 1)] * 2);
    EXPECT_FALSE(g.core->boolean.isInMinigame);
    g.rt.advance(10000);
    EXPECT_EQ(g.credits(), before + slots::wheel::kBaseValues[static_cast<size_t>(wedge - 1)] * 2);
}

TEST(Minigames, ASelectCardGameThatPaysNothingStillReleasesTheGuard) {
    Game g(withMinigames, minigameMachine({"select_card"}));
    auto* game = spinIntoMinigame<slots::SelectCard>(g);
    ASSERT_NE(game, nullptr);
    const double before = g.credits();
    auto tapKind = [&](slots::selectcard::Card kind) {
        for (int i = 0; i < 400 && game->dealing(); ++i) g.rt.stepFrame();
        for (int p = 1; p <= 6; ++p)
            if (game->deck()[static_cast<size_t>(p - 1)] == kind) return g.tapId("card" + std::to_string(p));
    };
    tapKind(slots::selectcard::Card::Shuffle);
    g.rt.advance(1200);
    ASSERT_EQ(game->dealCount(), 2);
    tapKind(slots::selectcard::Card::Bomb);
    g.playOut();
    EXPECT_FALSE(minigameUp(g));
    EXPECT_EQ(g.credits(), before);
    EXPECT_FALSE(g.core->boolean.isInMinigame);
    // The next request opens a minigame again.
    EXPECT_NE(spinIntoMinigame<slots::SelectCard>(g), nullptr);
}

TEST(Minigames, ASelectCardGamePaysItsRunningWinOnce) {
    Game g(withMinigames, minigameMachine({"select_card"}));
    auto* game = spinIntoMinigame<slots::SelectCard>(g);
    ASSERT_NE(game, nullptr);
    const double before = g.credits();
    double won = 0;
    // Every card but the bombs in turn, at the earliest moment, until a bomb is all that is left.
    for (int i = 0; i < 20000 && minigameUp(g); ++i) {
        if (!game->gameOver()) won = game->runningWin();
        int pick = 0;
        for (int p = 1; p <= 6 && !pick; ++p)
            if (g.find("card" + std::to_string(p)) &&
                game->deck()[static_cast<size_t>(p - 1)] != slots::selectcard::Card::Bomb)
                pick = p;
        for (int p = 1; p <= 6 && !pick; ++p)
            if (g.find("card" + std::to_string(p))) pick = p;
        if (pick) g.tapId("card" + std::to_string(pick));
        g.rt.stepFrame();
    }
    g.playOut();
    EXPECT_GT(won, 0);
    EXPECT_EQ(g.credits(), before + won);
}

TEST(Minigames, ThreeChestsTappedAtOncePayTheirSumOnce) {
    Game g(withMinigames, minigameMachine({"pharaoh_chest"}));
    auto* game = spinIntoMinigame<slots::PharaohChest>(g);
    ASSERT_NE(game, nullptr);
    const double before = g.credits();
    g.tapId("chest3");
    g.rt.advance(100);
    g.tapId("chest6");
    g.rt.advance(100);
    g.tapId("chest7");
    g.tapId("chest8");
    g.rt.advance(400);
    const double total = game->total();
    EXPECT_EQ(game->shown(), 3);
    g.playOut();
    EXPECT_EQ(g.credits(), before + total);
    EXPECT_GE(total, 225);
    EXPECT_LE(total, 750);
    g.rt.advance(10000);
    EXPECT_EQ(g.credits(), before + total);
}

// During free spins the prize joins the free-spin winnings, paid with them when the run ends.
TEST(Minigames, AMinigameDuringFreeSpinsAddsToTheFreeSpinWinnings) {
    Game g(withMinigames, minigameMachine({"pharaoh_chest"}));
    g.app.storeTable.set(slots::store::freeSpins, 2);
    auto* game = spinIntoMinigame<slots::PharaohChest>(g);
    ASSERT_NE(game, nullptr);
    ASSERT_GT(g.app.storeTable.freeSpins(), 0);
    const double before = g.credits();
    for (const char* id : {"chest1", "chest2", "chest3"}) g.tapId(id);
    g.rt.advance(400);
    const double total = game->total();
    g.nextResult({1, 1, 1});  // the last free spin wins nothing
    for (int i = 0; i < 200 && minigameUp(g); ++i) g.rt.stepFrame();
    ASSERT_FALSE(minigameUp(g));
    EXPECT_EQ(g.core->number.freeSpinWinnings, total);
    EXPECT_EQ(g.credits(), before);
    g.playOut();
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
    EXPECT_EQ(g.credits(), before + total);
}

// The guard: while a minigame is up, a powerup or a gift asking for another changes nothing.
TEST(Minigames, ASecondRequestWhileOneIsUpIsIgnored) {
    Game g(withMinigames, minigameMachine({"pharaoh_chest", "wheel", "select_card"}));
    slots::Minigame* first = spinIntoMinigame<slots::Minigame>(g);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5; ++i) {
        g.core->startMinigame();
        g.rt.advance(100);
        EXPECT_EQ(minigameUp(g), first);
    }
    EXPECT_TRUE(g.core->boolean.isInMinigame);
}

// A game the machine lists but this build does not have: drawing it ends the spin as a minigame
// paying nothing.
TEST(Minigames, ADrawnMinigameThisBuildLacksStillEndsTheSpin) {
    Game g(withMinigames, minigameMachine({"treasure_map"}));
    const double before = g.credits();
    g.spin({1, kMinigameRow, 1});
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_FALSE(g.core->boolean.isInMinigame);
    EXPECT_EQ(g.credits(), before - 5);
}

}  // namespace
