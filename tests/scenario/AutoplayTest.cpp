// Autoplay in whole games: the long press on SPIN and its panel, runs to their end, every stop rule,
// what ends a run from outside, the pause under a popup or minigame, a run the credits cannot pay,
// and the same game from the same seed by hand or on autoplay.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Screens.h"
#include "scenes/AutoplayPanel.h"
#include "scenes/PlayerScreens.h"
#include "tests/scenario/MinigameMachine.h"

namespace {

using namespace scenario;
using slots::AutoplayRules;
using slots::AutoplayStop;

const std::vector<int> kLose = {1, 1, 1};
const std::vector<int> kWin30 = {1, 3, 2};      // 6 bets at the bet of 5
const std::vector<int> kFreeSpins = {3, 3, 6};  // 40, and three scatters

// Every screen registered, on a second launch (no welcome in the way).
void withScreens(Game& g) {
    withPopupsAndMinigames(g);
    slots::registerPlayerScreens(g.rt.scenes(), g.app);
    // The free gift far off, so that no round pays more than its spins.
    ASSERT_TRUE(g.rt.files().writeDocumentAtomic("gamestore.json",
                                                 R"({"username": "Lucky Star", "bonusTimer": 4000000000})"));
}

// A finger kept on the object's centre for `ms`.
void press(Game& g, const std::string& id, double ms) {
    engine::DisplayObject* o = g.find(id);
    ASSERT_NE(o, nullptr) << id;
    const engine::Bounds b = o->contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    g.rt.drag(x, y, x, y, ms);
}

// The spins' results in turn, each forced as the one before ends (losing ones after the list).
struct Results {
    std::vector<std::vector<int>> list;
    size_t next = 0;
    void attach(Game& g) {
        auto give = [this, &g] { g.nextResult(next < list.size() ? list[next++] : kLose); };
        give();
        g.core->state().watchers.roundOver = give;
    }
};

// Answers what waits for the player: the chests, the video offer, a level-up, the gift.
void answer(Game& g) {
    for (const char* id :
         {"chest1", "chest2", "chest3", "adPopupNoThanks", "levelUpOk", "giftClosed", "giftOpened"})
        if (engine::DisplayObject* o = g.find(id); o && o->visibleOnCanvas()) g.tapId(id);
}

// Plays until autoplay has stopped and the machine is free again.
void playOutRun(Game& g, double maxMs = 600000) {
    for (double t = 0; t < maxMs && (g.core->autoplay().running() || g.core->isLocked() ||
                                     !g.rt.scenes().overlayName().empty());
         t += 100) {
        answer(g);
        g.rt.advance(100);
    }
}

TEST(Autoplay, ALongPressOnSpinOpensThePanelAndATapStillSpins) {
    struct Case {
        double holdMs;
        bool panel;
    };
    for (const Case c : {Case{200, false}, Case{550, false}, Case{700, true}, Case{2000, true}}) {
        Game g(withScreens);
        ASSERT_TRUE(g.core && g.core->isBuilt());
        g.nextResult(kLose);
        press(g, "spinButton", c.holdMs);
        g.rt.advance(100);
        EXPECT_EQ(g.rt.scenes().overlayName() == slots::screens::kAutoplay, c.panel) << c.holdMs;
        EXPECT_EQ(g.core->boolean.areReelsSpinning, !c.panel) << c.holdMs;
        EXPECT_EQ(g.credits(), c.panel ? 1000 : 995) << c.holdMs;
        EXPECT_FALSE(g.core->autoplay().running());
    }
}

TEST(Autoplay, ThePanelStartsARunThatPlaysItsCountToTheEnd) {
    Game g(withScreens);
    Results results;
    results.attach(g);
    double paid = 0;  // the level-ups' rewards: every spin loses
    g.core->state().watchers.credited = [&paid](double amount) { paid += amount; };
    press(g, "spinButton", 700);
    g.rt.advance(400);
    g.tapId("autoplaySpins25");
    g.rt.advance(100);
    g.tapId("winBetsUp");
    g.tapId("autoplayStart");
    g.rt.advance(100);
    EXPECT_EQ(g.rt.scenes().overlay(), nullptr);
    ASSERT_TRUE(g.core->autoplay().running());
    EXPECT_TRUE(g.core->boolean.areReelsSpinning);  // the first spin at once
    EXPECT_EQ(g.text("autoplayStop"), "STOP");
    EXPECT_EQ(g.text("autoplayLeft"), "24 LEFT");
    playOutRun(g);
    EXPECT_EQ(g.rt.scenes().overlayName(), "");
    EXPECT_EQ(g.core->autoplay().lastStop(), AutoplayStop::Done);
    EXPECT_EQ(g.core->autoplay().spinsStarted(), 25);
    EXPECT_EQ(g.credits(), 1000 - 25 * 5 + paid);
    EXPECT_EQ(g.find("autoplayFace"), nullptr);  // SPIN reads SPIN again
    // The choices are kept for next time, and shown again; nothing of the run is.
    EXPECT_EQ(g.app.storeTable.get(slots::store::autoplaySpins), 25);
    EXPECT_EQ(g.app.storeTable.get(slots::store::autoplayWinBets), 10);
    press(g, "spinButton", 700);
    g.rt.advance(400);
    EXPECT_EQ(g.text("winBetsValue"), "10\u00d7 BET");
    g.tapId("autoplayClose");
    g.rt.advance(400);
    EXPECT_EQ(g.rt.scenes().overlay(), nullptr);
    EXPECT_FALSE(g.core->autoplay().running());
    EXPECT_EQ(g.credits(), 1000 - 25 * 5 + paid);
}

TEST(Autoplay, StoredChoicesOffThePanelsListsReadAsTheFirstOnIt) {
    Game g;
    AutoplayRules r;
    r.spins = 0, r.winBets = 50, r.onFeature = true, r.creditFloor = 2500, r.winAbove = 100000;
    r.save(g.app.storeTable);
    const AutoplayRules back = AutoplayRules::load(g.app.storeTable);
    EXPECT_EQ(back.spins, 0);
    EXPECT_EQ(back.winBets, 50);
    EXPECT_TRUE(back.onFeature);
    EXPECT_EQ(back.creditFloor, 2500);
    EXPECT_EQ(back.winAbove, 100000);
    g.app.storeTable.set(slots::store::autoplaySpins, 7);
    g.app.storeTable.set(slots::store::autoplayWinBets, -3);
    g.app.storeTable.set("autoplay.creditFloor", "lots");
    const AutoplayRules odd = AutoplayRules::load(g.app.storeTable);
    EXPECT_EQ(odd.spins, 10);
    EXPECT_EQ(odd.winBets, 0);
    EXPECT_EQ(odd.creditFloor, 0);
}

struct RuleCase {
    const char* name;
    AutoplayRules rules;
    std::vector<std::vector<int>> results;
    AutoplayStop stop;
    int spins;  // paid spins autoplay started
};

class StopRule : public testing::TestWithParam<RuleCase> {};

TEST_P(StopRule, EndsTheRunAfterTheSpinThatMetIt) {
    const RuleCase& c = GetParam();
    Game g(withPopupsAndMinigames);
    Results results{c.results};
    results.attach(g);
    g.core->startAutoplay(c.rules);
    playOutRun(g);
    EXPECT_EQ(g.core->autoplay().lastStop(), c.stop);
    EXPECT_EQ(g.core->autoplay().spinsStarted(), c.spins);
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);  // free spins won are played all the same
}

AutoplayRules rules(int spins, double winBets, bool onFeature, double floor, double winAbove) {
    AutoplayRules r;
    r.spins = spins, r.winBets = winBets, r.onFeature = onFeature, r.creditFloor = floor,
    r.winAbove = winAbove;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StopRule,
    testing::Values(
        RuleCase{"WinOfAtLeastBets", rules(10, 5, false, 0, 0), {kLose, kLose, kWin30}, AutoplayStop::Win, 3},
        RuleCase{"WinBelowTheBets", rules(5, 10, false, 0, 0), {kLose, kWin30}, AutoplayStop::Done, 5},
        RuleCase{
            "FreeSpinsWon", rules(10, 0, true, 0, 0), {kLose, kLose, kFreeSpins}, AutoplayStop::Feature, 3},
        RuleCase{
            "FreeSpinsWithoutTheRule", rules(5, 0, false, 0, 0), {kLose, kFreeSpins}, AutoplayStop::Done, 5},
        RuleCase{"CreditsBelowTheFloor", rules(0, 0, false, 980, 0), {}, AutoplayStop::Floor, 5},
        RuleCase{"SingleWinOver", rules(0, 0, false, 0, 25), {kLose, kWin30}, AutoplayStop::WinAbove, 2},
        RuleCase{"SingleWinOfExactlyTheAmount", rules(4, 0, false, 0, 30), {kWin30}, AutoplayStop::Done, 4}),
    [](const testing::TestParamInfo<RuleCase>& i) { return std::string(i.param.name); });

TEST(Autoplay, AWonMinigameEndsTheRunOnlyWhenTheRuleSaysSo) {
    for (const bool rule : {true, false}) {
        Game g(withPopupsAndMinigames, minigameMachine({"pharaoh_chest"}));
        Results results{{kLose, std::vector<int>{1, kMinigameRow, 1}}};
        results.attach(g);
        g.core->startAutoplay(rules(5, 0, rule, 0, 0));
        for (int t = 0; t < 600 && !minigameUp(g); ++t) g.rt.advance(100);
        ASSERT_NE(minigameUp(g), nullptr);
        // The chests wait for the player: so does autoplay, for as long as it takes.
        g.rt.advance(60000);
        ASSERT_NE(minigameUp(g), nullptr);
        EXPECT_EQ(g.core->autoplay().spinsStarted(), 2);
        EXPECT_EQ(g.core->autoplay().running(), !rule);
        playOutRun(g);
        EXPECT_EQ(g.core->autoplay().lastStop(), rule ? AutoplayStop::Feature : AutoplayStop::Done);
        EXPECT_EQ(g.core->autoplay().spinsStarted(), rule ? 2 : 5);
    }
}

TEST(Autoplay, ARunEndsFromOutsideAndTheSpinUnderWayPlaysOut) {
    struct Case {
        const char* what;
        std::function<void(Game&)> act;
        AutoplayStop stop;
    };
    const std::vector<Case> cases = {
        {"a tap on SPIN", [](Game& g) { g.tapId("spinButton"); }, AutoplayStop::Tapped},
        {"the app suspended", [](Game& g) { g.rt.suspend(), g.rt.resume(); }, AutoplayStop::Suspended},
        {"the menu", [](Game& g) { g.tapId("menuButton"); }, AutoplayStop::Screen},
        {"the shop's button", [](Game& g) { g.tapId("powerupsButton"); }, AutoplayStop::Screen},
        {"the panel again", [](Game& g) { press(g, "spinButton", 700); }, AutoplayStop::Screen},
    };
    for (const Case& c : cases) {
        Game g(withScreens);
        Results results;
        results.attach(g);
        g.core->startAutoplay(rules(0, 0, false, 0, 0));
        for (int t = 0; t < 600 && g.core->autoplay().spinsStarted() < 2; ++t) g.rt.advance(100);
        g.rt.advance(300);
        ASSERT_TRUE(g.core->boolean.areReelsSpinning) << c.what;
        c.act(g);
        g.rt.advance(100);
        EXPECT_FALSE(g.core->autoplay().running()) << c.what;
        EXPECT_EQ(g.core->autoplay().lastStop(), c.stop) << c.what;
        EXPECT_TRUE(g.core->boolean.areReelsSpinning) << c.what;  // not cut short
        g.rt.advance(2000);
        g.playOut();
        g.rt.advance(30000);
        EXPECT_EQ(g.core->autoplay().spinsStarted(), 2) << c.what;
        EXPECT_EQ(g.credits(), 1000 - 2 * 5) << c.what;
    }
}

TEST(Autoplay, ARunStopsWhenASpinCannotBePaidAndNeverTopsUpTheCredits) {
    Game g(withPopupsAndMinigames);
    Results results;
    results.attach(g);
    g.app.storeTable.setCredits(20);
    g.core->startAutoplay(rules(0, 0, false, 0, 0));
    playOutRun(g);
    g.rt.advance(30000);
    EXPECT_EQ(g.core->autoplay().lastStop(), AutoplayStop::CannotPay);
    EXPECT_EQ(g.core->autoplay().spinsStarted(), 3);  // 20, 15, 10: each leaves a bet for the next
    EXPECT_EQ(g.credits(), 5);
    EXPECT_EQ(g.toasts->texts().back(), "Autoplay stopped: not enough credits.");
    // The player's own tap still takes the usual way.
    g.tapId("spinButton");
    g.rt.advance(100);
    EXPECT_EQ(g.credits(), 500);
}

// Autoplay draws nothing of its own: the seed plays the same spins, by hand or on autoplay.
TEST(Autoplay, ASeedPlaysTheSameGameByHandAndOnAutoplay) {
    auto play = [](bool autoplay) {
        Game g(withPopupsAndMinigames);
        g.rt.random().seed(77);
        std::vector<std::string> landed;
        g.core->state().watchers.roundOver = [&] {
            std::string grid;
            for (int r = 1; r <= g.core->tables.reelCombos.rows(); ++r)
                for (int c = 1; c <= g.core->tables.reelCombos.columns(); ++c)
                    grid += std::to_string(g.core->tables.reelCombos.at(r, c)) + " ";
            landed.push_back(grid);
        };
        if (autoplay) g.core->startAutoplay(rules(30, 0, false, 0, 0));
        for (int t = 0; t < 200000 && landed.size() < 30; ++t) {
            if (!autoplay && !g.core->isLocked() && g.rt.scenes().overlayName().empty())
                g.tapId("spinButton");
            answer(g);
            g.rt.advance(engine::Runtime::kFrameMs);
        }
        playOutRun(g);
        return std::make_pair(landed, g.credits());
    };
    const auto byHand = play(false), onAutoplay = play(true);
    ASSERT_EQ(byHand.first.size(), 30u);
    EXPECT_EQ(byHand.first, onAutoplay.first);
    EXPECT_EQ(byHand.second, onAutoplay.second);
}

}  // namespace
