// The machine against data and store values out of all reason: each is refused with the game's own
// message, or taken to a value the machine can play, and the game never locks, crashes or loses the
// player's credits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Screens.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;
using scenario::MachineSetup;
namespace fs = scenario::fs;

struct BadMachine {
    const char* name;
    const char* file;
    std::function<void(slots::Json&)> edit;
    const char* toast;
};

class RefusedMachine : public ::testing::TestWithParam<BadMachine> {};

// The machine is not played, the player is told which file and field, and the game runs on.
TEST_P(RefusedMachine, ToastsTheFileAndFieldAndIsNotPlayed) {
    const BadMachine& c = GetParam();
    Game g({},
           MachineSetup{"scenario", [&](const fs::path& dir) { scenario::editJson(dir / c.file, c.edit); }});
    ASSERT_NE(g.core, nullptr);
    EXPECT_FALSE(g.core->isBuilt());
    const auto texts = g.toasts->texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), c.toast);
    g.rt.advance(5000);  // nothing turns, nothing crashes
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedMachine,
    ::testing::Values(
        BadMachine{"SpeedZero", "reeldata.json", [](slots::Json& r) { r["data"]["speed"] = 0; },
                   "reeldata.json: data.speed is not a number from 1 to 1000"},
        BadMachine{"SpeedNegative", "reeldata.json", [](slots::Json& r) { r["data"]["speed"] = -40; },
                   "reeldata.json: data.speed is not a number from 1 to 1000"},
        BadMachine{"WindowBillionsTall", "reeldata.json",
                   [](slots::Json& r) { r["data"]["reelHeight"] = 1e9; },
                   "reeldata.json: data.reelHeight is not a number from 1 to 10000"},
        BadMachine{"BounceOfYears", "reeldata.json", [](slots::Json& r) { r["data"]["bounceTime"] = 1e12; },
                   "reeldata.json: data.bounceTime is not a number from 0 to 10000"},
        BadMachine{"MinigameEveryHalfSpin", "machinedata.json",
                   [](slots::Json& m) { m["reels"]["miniGameAfterXSpins"] = 0.5; },
                   "machinedata.json: reels.miniGameAfterXSpins is not a number from 1 to 1000000000 (or 0)"},
        BadMachine{"TrillionFreeSpins", "machinedata.json",
                   [](slots::Json& m) { m["reels"]["freeSpinsFromScatters"] = 1e12; },
                   "machinedata.json: reels.freeSpinsFromScatters is not a whole number from 0 to 1000000"},
        BadMachine{"TrillionScattersNeeded", "machinedata.json",
                   [](slots::Json& m) { m["reels"]["scatterIconsNeeded"] = 1e12; },
                   "machinedata.json: reels.scatterIconsNeeded is not a whole number from 0 to 10000"},
        BadMachine{"PaylineTooShort", "winningcombos.json",
                   [](slots::Json& w) {
                       w["paylines"][1] = slots::Json::array({6, 7, 8});
                   },
                   "winningcombos.json: payline 2 does not hold one grid position per column"},
        BadMachine{
            "OddsThatCannotBeDrawn", "reeldata.json",
            [](slots::Json& r) {
                for (auto& icon : r["reelIcons"]) icon["odds"] = 0;
            },
            "reeldata.json: reelData column 1: the odds of icons 1 to maxReelNumber add up to less than 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A period of 1 plays the periodic minigame once per spin, never again after its own payout.
TEST(Hardening, AMinigameEverySpinEndsEverySpin) {
    Game g({}, MachineSetup{"scenario", [](const fs::path& dir) {
                                scenario::editJson(dir / "machinedata.json", [](slots::Json& m) {
                                    m["reels"]["miniGameAfterXSpins"] = 1;
                                    m["minigames"] = slots::Json::array();  // none in this build: each pays 0
                                });
                            }});
    ASSERT_TRUE(g.core->isBuilt());
    for (int spin = 1; spin <= 3; ++spin) {
        g.spin({1, 1, 1});
        EXPECT_FALSE(g.core->boolean.areReelsSpinning) << "spin " << spin;
        EXPECT_EQ(g.app.storeTable.get(slots::store::spins), 2 * spin);  // the spin and the extra count
    }
}

struct BetCase {
    const char* name;
    slots::Json stored;
    double playable;
};

class StoredBet : public ::testing::TestWithParam<BetCase> {};

// A bet the machine cannot take becomes the ladder's first value before any spin; a positive whole
// bet off the ladder is kept.
TEST_P(StoredBet, IsPlayableBeforeTheFirstSpin) {
    const BetCase& c = GetParam();
    Game g([&](Game& game) {
        slots::Json store = {{"credits", 1000}, {"betAmount", c.stored}};
        game.rt.files().writeDocumentAtomic("gamestore.json", store.dump());
    });
    ASSERT_TRUE(g.core->isBuilt());
    EXPECT_EQ(g.app.storeTable.betAmount(), c.playable);
    g.spin({1, 1, 1});
    EXPECT_EQ(g.credits(), 1000 - c.playable);
}

INSTANTIATE_TEST_SUITE_P(Bets, StoredBet,
                         ::testing::Values(BetCase{"Negative", -5, 5}, BetCase{"Zero", 0, 5},
                                           BetCase{"Huge", 1e308, 5}, BetCase{"Fraction", 2.5, 5},
                                           BetCase{"NegativeTrillion", -1e12, 5},
                                           BetCase{"OffTheLadder", 7, 7}, BetCase{"OnTheLadder", 25, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// A win too large to count stops at the largest finite number: the credits are never infinite and
// the store on disk holds a number.
TEST(Hardening, AWinTooLargeToCountLeavesTheCreditsFinite) {
    Game g({}, MachineSetup{"scenario", [](const fs::path& dir) {
                                scenario::editJson(dir / "winningcombos.json",
                                                   [](slots::Json& w) { w["winAmounts"][0][3] = 1e308; });
                            }});
    g.app.storeTable.set("doubleCredits", 1767225600 + 3600);    // and doubled on top
    g.core->number.maxWin = std::numeric_limits<double>::max();  // counted, not celebrated
    g.spin({1, 3, 1});                                           // A x4 on the middle line
    EXPECT_TRUE(std::isfinite(g.credits()));
    EXPECT_EQ(g.credits(), std::numeric_limits<double>::max());
    const auto saved = slots::Json::parse(*g.rt.files().readDocument("gamestore.json"));
    EXPECT_TRUE(saved["credits"].is_number());
}

struct Moment {
    const char* name;
    std::vector<int> result;
    std::function<bool(Game&)> reached;
    bool exit;
};

class Interrupted : public ::testing::TestWithParam<Moment> {};

// The app goes to the background (or exits) while a win is being paid: the win is in the store on
// disk at once, and is never paid twice.
TEST_P(Interrupted, APaymentInFlightIsCreditedAndSaved) {
    const Moment& m = GetParam();
    Game g([](Game& game) { slots::registerPopups(game.rt.scenes(), game.app); });
    g.nextResult(m.result);
    g.tapId("spinButton");
    bool reached = false;
    for (int i = 0; i < 3000 && !reached; ++i) {
        g.rt.stepFrame();
        reached = m.reached(g);
    }
    ASSERT_TRUE(reached);
    const double expected = 995 + g.core->number.totalSpinWinnings;
    if (m.exit)
        g.rt.exit();
    else
        g.rt.suspend();
    const auto saved = slots::Json::parse(*g.rt.files().readDocument("gamestore.json"));
    EXPECT_EQ(saved["credits"], expected);
    if (!m.exit) g.rt.resume();
    g.playOut(120000);
    EXPECT_EQ(g.credits(), expected);  // once, however the payment would have ended
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, Interrupted,
    ::testing::Values(
        Moment{"SuspendMidCount", {1, 3, 2}, [](Game& g) { return g.core->payout().countRunning(); }, false},
        Moment{"ExitMidCount", {1, 3, 2}, [](Game& g) { return g.core->payout().countRunning(); }, true},
        Moment{"SuspendMidCelebration",
               {1, 7, 1},
               [](Game& g) { return g.rt.scenes().overlayName() == slots::screens::kCoinExplode; },
               false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A machine file nested far beyond reason reads as broken text: its own toast, no crash.
TEST(Hardening, AMachineFileNestedBeyondReasonIsNotCorrectSyntax) {
    Game g({}, MachineSetup{"scenario", [](const fs::path& dir) {
                                std::ofstream(dir / "winningcombos.json")
                                    << "{\"paylines\": " << std::string(50000, '[') << std::string(50000, ']')
                                    << "}";
                            }});
    ASSERT_NE(g.core, nullptr);
    EXPECT_FALSE(g.core->isBuilt());
    ASSERT_FALSE(g.toasts->texts().empty());
    EXPECT_EQ(g.toasts->texts().front(), "winningcombos.json not correct syntax");
}

}  // namespace
