// Each minigame played hundreds of times back to back by a player who taps everything at the
// earliest moment: the machine starts one after every spin, every game closes, pays exactly its
// prize once and releases the guard, and nothing of a game outlives it.
#include <gtest/gtest.h>

#include "minigames/pharaoh_chest/PharaohChest.h"
#include "minigames/select_card/SelectCard.h"
#include "minigames/wheel/Wheel.h"
#include "tests/scenario/MinigameMachine.h"

namespace {

using namespace scenario;

struct SoakCase {
    const char* name;
    int plays;
    std::vector<std::string> ids;  // what the player keeps tapping
    std::vector<std::string> sounds;
};

class MinigameSoak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(MinigameSoak, EveryGameClosesAndPaysItsPrizeOnce) {
    const SoakCase c = GetParam();
    // A minigame after every spin; spins that never win.
    scenario::FilesInMemory inMemory;
    Game g(withMinigames, minigameMachine({c.name}, 1));
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.rt.random().seed(11);
    g.app.storeTable.setCredits(1e6);
    double expected = g.credits(), paid = 0, lastPrize = 0;
    int spins = 0, opened = 0, closed = 0;
    slots::Minigame* current = nullptr;
    for (int frame = 0; frame < 4000000 && closed < c.plays; ++frame) {
        slots::Minigame* up = minigameUp(g);
        if (up != current) {
            // A game's prize is final long before it closes (at the last pick, or the wheel's stop).
            if (current) ++closed, paid += lastPrize, expected += lastPrize;
            if (up) ++opened;
            current = up;
        }
        if (up) {
            lastPrize = up->prize();
            for (const std::string& id : c.ids)
                if (engine::DisplayObject* o = g.find(id); o && o->visibleOnCanvas()) g.tapId(id);
        } else if (!g.core->boolean.areReelsSpinning) {
            g.nextResult({1, 1, 1});
            g.tapId("spinButton");
            expected -= 5;
            ++spins;
        }
        g.rt.stepFrame();
        ASSERT_FALSE(minigameUp(g) && !g.core->boolean.isInMinigame) << "frame " << frame;
    }
    g.playOut();
    EXPECT_EQ(closed, c.plays);
    EXPECT_EQ(opened, spins);
    EXPECT_GT(paid, 0);
    EXPECT_EQ(g.credits(), expected);
    EXPECT_FALSE(g.core->boolean.isInMinigame);
    for (const std::string& id : c.sounds) EXPECT_FALSE(g.app.sounds->has(id)) << id;
}

INSTANTIATE_TEST_SUITE_P(
    Soak, MinigameSoak,
    ::testing::Values(SoakCase{"wheel", 60, {"wheel"}, {"wheelspinning", "wheelstop", "cheering"}},
                      SoakCase{"select_card",
                               150,
                               {"card1", "card2", "card3", "card4", "card5", "card6"},
                               {"swipe", "flip", "winner", "shuffle", "multiplier", "bomb"}},
                      SoakCase{"pharaoh_chest",
                               200,
                               {"chest1", "chest2", "chest3", "chest4", "chest5", "chest6", "chest7",
                                "chest8", "chest9"},
                               {"bg", "shake"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
