// The cut-rope game played over and over, as a player who swipes at the earliest moment: every spin
// of the scenario machine opens the game, and the player swipes the moment it is up (during its
// fade-in), sometimes missing first, sometimes swiping on and on while the ball falls. Every game
// must end with a prize of its sets, paid once, the machine must unlock, and nothing the game
// registered may stay behind.
#include <gtest/gtest.h>

#include <map>

#include "app/Screens.h"
#include "minigames/Minigames.h"
#include "minigames/cut_rope/CutRope.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;

// The spins' diamonds level the player up now and then: the level-up popup (and a gift it brings)
// is closed as soon as it lets itself be.
// True when one was up (its credits then join the round's).
bool closeOtherPopups(Game& g) {
    const std::string up = g.rt.scenes().overlayName();
    if (up == slots::screens::kLevelUp && g.rt.scenes().overlayShown()) g.tapId("levelUpOk");
    if (up == slots::screens::kGiftPopup && g.rt.scenes().overlayShown())
        g.tapId(g.find("giftClosed") ? "giftClosed" : "giftOpened");
    return up == slots::screens::kLevelUp || up == slots::screens::kGiftPopup;
}

TEST(CutRopeSoak, GamesBackToBackWithSwipesAtTheEarliestMomentAllEndAndPayOnce) {
    scenario::FilesInMemory inMemory;
    Game g(
        [](Game& game) {
            slots::registerPopups(game.rt.scenes(), game.app);
            slots::registerMinigames(game.rt.scenes(), game.app);
        },
        {"scenario", [](const scenario::fs::path& dir) {
             scenario::editJson(dir / "machinedata.json", [](slots::Json& m) {
                 m["reels"]["miniGameAfterXSpins"] = 1;
                 m["minigames"] = slots::Json::array({"cut_rope"});
             });
         }});
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.rt.random().seed(14);
    const size_t frameListeners = g.rt.frames().size();
    const size_t timers = g.rt.timers().pendingCount();
    std::map<std::string, int> outcomes;
    int checked = 0;  // rounds with the cut-rope game alone, whose credits are checked to the unit
    constexpr int kGames = 400;
    for (int n = 0; n < kGames; ++n) {
        g.app.storeTable.setCredits(1000);
        g.nextResult({1, 1, 1});
        g.tapId("spinButton");
        bool others = false;
        slots::CutRope* game = nullptr;
        for (int i = 0; i < 1200 && !game; ++i) {
            others = closeOtherPopups(g) || others;
            g.rt.stepFrame();
            game = dynamic_cast<slots::CutRope*>(g.rt.scenes().overlay());
        }
        ASSERT_NE(game, nullptr) << "game " << n << ": " << g.rt.scenes().overlayName();
        const double swipeY = 60 + (n % 7) * 40;
        if (n % 5 == 1) g.rt.drag(0, 900, 720, 900, 100);  // a miss first
        // A swipe while the screen is still wholly transparent touches nothing: swipe again.
        for (int i = 0; i < 100 && !game->world()->cut(); ++i)
            g.rt.drag(n % 2 ? 0 : 720, swipeY, n % 2 ? 720 : 0, swipeY + 30, 100 + (n % 4) * 50);
        ASSERT_TRUE(game->world()->cut()) << "game " << n;
        for (int i = 0; i < 2400 && !game->isGameOver(); ++i) {
            if (n % 3 == 0 && i % 10 == 0)
                g.rt.drag(700, 400 + i % 500, 20, 500 + i % 400, 50);  // swipes on
            else
                g.rt.stepFrame();
        }
        ASSERT_TRUE(game->isGameOver()) << "game " << n;
        const double prize = game->prize();
        const double level = game->level();
        const auto& v = game->barrelValues();
        if (game->won()) {
            ASSERT_TRUE(prize == v[0] || prize == v[1] || prize == v[2]) << "game " << n << ": " << prize;
            ++outcomes["barrel"];
        } else {
            ASSERT_TRUE(prize == 250 || prize == level * 100) << "game " << n << ": " << prize;
            ++outcomes[prize == 250 ? "floor" : "side"];
        }
        for (int i = 0; i < 1200 && g.core->boolean.areReelsSpinning; ++i) {
            others = closeOtherPopups(g) || others;
            g.rt.advance(100);
        }
        ASSERT_FALSE(g.core->boolean.areReelsSpinning) << "game " << n;
        ASSERT_FALSE(g.core->boolean.isInMinigame) << "game " << n;
        ASSERT_EQ(g.rt.overlayLayer().numChildren(), 0u) << "game " << n;
        if (!others) {
            ASSERT_EQ(g.credits(), 995 + prize) << "game " << n;
            ++checked;
        }
        ASSERT_EQ(g.rt.frames().size(), frameListeners) << "game " << n;
        ASSERT_LE(g.rt.timers().pendingCount(), timers + 2) << "game " << n;
        for (const char* id : {"aww", "ballhitcan", "woosh", "cheering"}) ASSERT_FALSE(g.app.sounds->has(id));
    }
    EXPECT_GT(outcomes["barrel"], kGames / 5)
        << outcomes["floor"] << " floor, " << outcomes["side"] << " side";
    EXPECT_GT(outcomes["floor"] + outcomes["side"], 0);
    EXPECT_GT(checked, kGames / 2);
}

}  // namespace
