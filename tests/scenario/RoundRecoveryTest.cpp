// A round cut short at its worst moments: the store the game had written by then is what the next
// launch finds, and that launch finishes the round, pays what it won once, says so, and records it.
#include <gtest/gtest.h>

#include "app/Screens.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"
#include "utilities/Format.h"

namespace {

using scenario::Game;

struct Moment {
    const char* name;
    std::vector<int> result;             // the spin's forced rows
    std::function<bool(Game&)> reached;  // the moment the process ends
    double paid;                         // what the round pays in all; 0: a free-spin run, any amount
};

class Recovered : public ::testing::TestWithParam<Moment> {};

TEST_P(Recovered, TheNextLaunchFinishesTheRoundAndPaysItOnce) {
    const Moment& m = GetParam();
    std::string onDisk;
    {
        Game g([](Game& game) { slots::registerPopups(game.rt.scenes(), game.app); });
        ASSERT_TRUE(g.core->isBuilt());
        g.nextResult(m.result);
        g.tapId("spinButton");
        bool struck = false;
        for (int i = 0; i < 4000 && !struck; ++i) {
            g.rt.stepFrame();
            struck = m.reached(g);
        }
        ASSERT_TRUE(struck) << "the moment never came";
        onDisk = *g.rt.files().readDocument("gamestore.json");  // what a kill now would leave
    }
    Game g([&onDisk](Game& game) {
        slots::registerPopups(game.rt.scenes(), game.app);
        slots::registerPlayerScreens(game.rt.scenes(), game.app);
        ASSERT_TRUE(game.rt.files().writeDocumentAtomic("gamestore.json", onDisk));
    });
    ASSERT_TRUE(g.core->isBuilt());
    EXPECT_TRUE(g.core->boolean.areReelsSpinning) << "the round goes on as the splash closes";
    for (int t = 0; t < 36000 && g.core->boolean.areReelsSpinning; ++t) {
        if (g.rt.scenes().overlayName() == slots::screens::kFreeSpins) g.rt.tap(360, 640);
        g.rt.advance(100);
    }
    ASSERT_FALSE(g.core->boolean.areReelsSpinning);
    const slots::Json& rounds = g.app.history.rounds();
    ASSERT_EQ(rounds.size(), 1u);
    const slots::Json& round = rounds.front();
    EXPECT_EQ(round["bet"], 5);
    EXPECT_TRUE(slots::jsonFlag(round, "recovered"));
    const double paid = slots::jsonNumber(round, "paid");
    if (m.paid > 0) {
        EXPECT_EQ(paid, m.paid);
    }
    EXPECT_EQ(g.credits(), 1000 - 5 + paid);  // one bet, and the win once
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
    const auto texts = g.toasts->texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Your last spin was finished: +" + slots::number_format(paid, 0) + " credits"),
              texts.end());
    // The history shows it, newest first.
    g.tapId("menuButton");
    g.rt.advance(600);
    g.tapId("menu_showHistory");
    g.rt.advance(400);
    EXPECT_EQ(g.rt.scenes().overlayName(), slots::screens::kHistory);
    EXPECT_EQ(g.text("historyPaid1"), "+" + slots::number_format(paid, 0));
    EXPECT_NE(g.find("historyRecovered1"), nullptr);
    // A later launch has nothing left to finish.
    const double credits = g.credits();
    g.rt.advance(20000);
    EXPECT_EQ(g.credits(), credits);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, Recovered,
    ::testing::Values(
        Moment{"MidSpin", {1, 3, 2}, [](Game& g) { return g.rt.now() > 3100 + 600; }, 30},
        Moment{"Landing", {1, 3, 2}, [](Game& g) { return g.core->number.stoppedReels == 3; }, 30},
        Moment{"Count", {1, 3, 2}, [](Game& g) { return g.core->boolean.isPayoutRunning; }, 30},
        Moment{"Celebration",
               {1, 7, 1},
               [](Game& g) { return g.rt.scenes().overlayName() == slots::screens::kCoinExplode; },
               5000},
        Moment{"FreeSpinsPopup",
               {3, 3, 6},
               [](Game& g) { return g.rt.scenes().overlayName() == slots::screens::kFreeSpins; },
               0},
        Moment{"FreeSpinRun", {3, 3, 6}, [](Game& g) { return g.app.storeTable.freeSpins() == 2; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Every round played goes into the history with its bet, what its spin paid and what it paid in all.
TEST(History, EachRoundIsRecordedAsItEnds) {
    Game g([](Game& game) { slots::registerPopups(game.rt.scenes(), game.app); });
    g.spin({1, 3, 2});
    g.spin({1, 1, 1});
    const slots::Json& rounds = g.app.history.rounds();
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(rounds[0]["id"], 2);
    EXPECT_EQ(rounds[1]["id"], 1);
    EXPECT_EQ(rounds[1]["bet"], 5);
    EXPECT_EQ(rounds[1]["spins"], slots::Json::array({30}));
    EXPECT_EQ(rounds[1]["paid"], 30);
    EXPECT_FALSE(rounds[1].contains("recovered"));
    g.rt.flush();
    const auto saved = slots::Json::parse(*g.rt.files().readDocument("history.json"));
    EXPECT_EQ(saved["rounds"], rounds);
    const auto store = slots::Json::parse(*g.rt.files().readDocument("gamestore.json"));
    EXPECT_EQ(store["round"]["id"], 2);
    EXPECT_EQ(store["round"]["open"], false);
}

}  // namespace
