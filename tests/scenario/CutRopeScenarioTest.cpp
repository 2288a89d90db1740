// The cut-rope game in a whole game: a spin on the scenario machine opens it (every spin ends in a
// minigame, and the cut-rope game is the only one the machine lists), the player swipes through the
// driver's `drag`, and the prize reaches the credits once through the payout chain.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/Screens.h"
#include "engine/runtime/Driver.h"
#include "minigames/Minigames.h"
#include "minigames/cut_rope/CutRope.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;
using scenario::MachineSetup;

MachineSetup ropeEverySpin() {
    return {"scenario", [](const scenario::fs::path& dir) {
                scenario::editJson(dir / "machinedata.json", [](slots::Json& m) {
                    m["reels"]["miniGameAfterXSpins"] = 1;
                    m["minigames"] = slots::Json::array({"cut_rope"});
                });
            }};
}

void withGames(Game& g) {
    slots::registerPopups(g.rt.scenes(), g.app);
    slots::registerMinigames(g.rt.scenes(), g.app);
}

struct RopeGame {
    Game g{withGames, ropeEverySpin()};
    std::ostringstream out;
    engine::Driver driver{g.rt, out};

    void run(const std::string& line) {
        std::string error;
        ASSERT_TRUE(driver.runLine(line, error)) << line << ": " << error;
    }
    slots::CutRope* game() { return dynamic_cast<slots::CutRope*>(g.rt.scenes().overlay()); }
    // A losing spin, then the time until the game is up and its fade-in is over.
    void spinIntoTheGame() {
        g.nextResult({1, 1, 1});
        g.tapId("spinButton");
        for (int i = 0; i < 200 && !game(); ++i) g.rt.advance(100);
        ASSERT_NE(game(), nullptr);
        ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::minigame("cut_rope"));
        g.rt.advance(600);
    }
    // Plays until the game is over; its prize.
    double untilGameOver() {
        slots::CutRope* c = game();
        for (int i = 0; i < 2400 && c && !c->isGameOver(); ++i) g.rt.stepFrame();
        EXPECT_TRUE(c && c->isGameOver());
        return c ? c->prize() : -1;
    }
};

TEST(CutRopeScenario, ASwipeAcrossTheRopeEndsTheGameAndItsPrizeIsPaidOnce) {
    RopeGame r;
    r.spinIntoTheGame();
    EXPECT_EQ(r.g.credits(), 995);
    EXPECT_TRUE(r.g.core->boolean.isInMinigame);
    r.run("drag 0 150 720 150 200");
    ASSERT_TRUE(r.game()->world()->cut());
    const std::array<double, 3> barrels = r.game()->barrelValues();
    const bool won = (r.untilGameOver(), r.game()->won());
    const double prize = r.game()->prize();
    if (won) {
        EXPECT_TRUE(std::count(barrels.begin(), barrels.end(), prize)) << prize;
    } else {
        EXPECT_TRUE(prize == 250 || prize == 100) << prize;
    }
    EXPECT_TRUE(std::set<double>({750, 1500, 2250, 3000, 3750, 250, 100}).count(prize)) << prize;
    r.run("wait 4000");
    r.g.playOut();
    EXPECT_FALSE(r.g.core->boolean.areReelsSpinning);
    EXPECT_FALSE(r.g.core->boolean.isInMinigame);
    EXPECT_EQ(r.g.rt.scenes().overlayName(), "");
    EXPECT_EQ(r.g.credits(), 995 + prize);
    r.run("wait 20000");
    EXPECT_EQ(r.g.credits(), 995 + prize);
}

TEST(CutRopeScenario, ASwipeThatMissesTheRopeLeavesItWholeAndTheSecondPushComesAt5000Ms) {
    RopeGame r;
    r.spinIntoTheGame();
    r.run("drag 0 900 720 900 200");
    EXPECT_FALSE(r.game()->world()->cut());
    EXPECT_EQ(r.game()->pushes(), 1);
    r.run("wait 5000");
    ASSERT_NE(r.game(), nullptr);
    EXPECT_FALSE(r.game()->world()->cut());
    EXPECT_EQ(r.game()->pushes(), 2);
    EXPECT_NE(r.g.find("cutRopeRope"), nullptr);
    EXPECT_EQ(r.g.credits(), 995);
}

// The same seed and the same swipe at the same moment: the same ball, barrels and outcome.
TEST(CutRopeScenario, TheSameSeedAndSwipeGiveTheSameBarrelEveryTime) {
    std::set<std::tuple<std::string, double, bool, double>> outcomes;
    for (int run = 0; run < 3; ++run) {
        RopeGame r;
        r.spinIntoTheGame();
        r.run("wait 1250");
        r.run("drag 140 40 620 260 300");
        const double prize = r.untilGameOver();
        outcomes.insert(
            {r.game()->world()->ball().name, prize, r.game()->won(), r.game()->world()->ballCentre().x});
        r.g.playOut();
        EXPECT_EQ(r.g.credits(), 995 + prize);
    }
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST(CutRopeScenario, ASwipeWhileTheBallIsInFlightChangesNothing) {
    auto play = [](bool again) {
        RopeGame r;
        r.spinIntoTheGame();
        r.run("drag 0 150 720 150 200");
        if (again) {
            r.run("wait 150");
            r.run("drag 700 520 20 560 200");
            r.run("drag 20 700 700 640 200");
        }
        const double prize = r.untilGameOver();
        r.g.playOut();
        return std::tuple{prize, r.g.credits()};
    };
    EXPECT_EQ(play(true), play(false));
}

}  // namespace
