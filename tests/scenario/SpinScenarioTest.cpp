#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scenario/ScenarioGame.h"

using scenario::Game;

TEST(Spin, ALosingSpinCostsTheBetAndSaysSpinAgain) {
    Game g;
    ASSERT_NE(g.core, nullptr);
    ASSERT_TRUE(g.core->isBuilt());
    EXPECT_EQ(g.text("creditsText"), "1,000");
    g.nextResult({1, 1, 1});
    g.tapId("spinButton");
    g.rt.advance(500);
    EXPECT_TRUE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.text("machineDataText"), "Playing 3 Paylines, Good Luck!");
    EXPECT_EQ(g.text("creditsText"), "995");
    g.playOut();
    EXPECT_EQ(g.credits(), 995);
    EXPECT_EQ(g.text("machineDataText"), "no win spin again");
    EXPECT_EQ(g.app.storeTable.number("stats.spins"), 1);
    EXPECT_EQ(g.plays("reelstop"), 5);  // every column lands once
    // And the store on disk says so.
    auto saved = g.rt.files().readDocument("gamestore.json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(slots::Json::parse(*saved)["credits"], 995);
}

TEST(Spin, AWinInCountModeIsCountedIntoTheCredits) {
    Game g;
    g.spin({1, 3, 2});  // bottom row nothing, middle A x4 (4 bets), top A x3 (2 bets)
    EXPECT_EQ(g.credits(), 1000 - 5 + 30);
    EXPECT_EQ(g.text("machineDataText"), "Spin pays : 30");
    EXPECT_EQ(g.text("amountWonText"), "30");
    EXPECT_EQ(g.core->tables.winningPaylines.winningPaylines.size(), 2u);
}

TEST(Spin, AWinInShowModeFliesToTheWinFieldThenIsCredited) {
    Game g;
    g.editMachine([](slots::Json& m) { m["payoutMode"] = "show"; });
    g.nextResult({1, 8, 1});  // W W A A on the middle line: A x4 with multiplier 2 + 2 = 4, 16 bets
    g.tapId("spinButton");
    bool sawNumber = false;
    for (int i = 0; i < 200 && g.core->boolean.areReelsSpinning; ++i) {
        g.rt.advance(50);
        for (auto& c : g.core->view().children())
            if (auto* t = dynamic_cast<engine::Text*>(c.get()); t && t->text() == "80") sawNumber = true;
        if (g.core->boolean.isPayoutRunning) {
            EXPECT_EQ(g.credits(), 995);  // nothing credited mid-flight
        }
    }
    EXPECT_TRUE(sawNumber);
    EXPECT_EQ(g.credits(), 995 + 80);
    EXPECT_EQ(g.text("machineDataText"), "Spin pays : 80");
}

// Every amount on the machine carries thousands commas once it reaches 1,000: the flying win, the
// win field, the bet and the total bet, as the credits beside them always did.
struct AmountCase {
    const char* name;
    double bet;
    const char* flying;  // the number that flies to the win field, and the field after it
    const char* betText;
    const char* totalBetText;
};
class ShownAmounts : public ::testing::TestWithParam<AmountCase> {};

TEST_P(ShownAmounts, TheWinAndTheBetsReadWithCommas) {
    const AmountCase& c = GetParam();
    Game g;
    g.editMachine([](slots::Json& m) { m["payoutMode"] = "show"; });
    g.app.storeTable.set("credits", 5000000);
    g.app.storeTable.set("betAmount", c.bet);
    g.nextResult({1, 8, 1});  // A x4 with multiplier 4 on the middle line: 16 bets
    g.tapId("spinButton");
    bool sawNumber = false;
    for (int i = 0; i < 200 && g.core->boolean.areReelsSpinning; ++i) {
        g.rt.advance(50);
        for (auto& child : g.core->view().children())
            if (auto* t = dynamic_cast<engine::Text*>(child.get()); t && t->text() == c.flying)
                sawNumber = true;
    }
    EXPECT_TRUE(sawNumber) << c.flying;
    EXPECT_EQ(g.text("amountWonText"), c.flying);
    EXPECT_EQ(g.text("machineDataText"), std::string("Spin pays : ") + c.flying);
    EXPECT_EQ(g.text("betAmountText"), c.betText);
    EXPECT_EQ(g.text("totalBetText"), c.totalBetText);
}

INSTANTIATE_TEST_SUITE_P(Bets, ShownAmounts,
                         ::testing::Values(AmountCase{"Small", 5, "80", "5", "15"},
                                           AmountCase{"WinPastAThousand", 250, "4,000", "250", "750"},
                                           AmountCase{"BetPastAThousand", 1500, "24,000", "1,500", "4,500"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Spin, LowCreditsAreToppedUpAndNoSpinRuns) {
    Game g;
    g.app.storeTable.setCredits(9);
    g.tapId("spinButton");
    g.rt.advance(100);
    EXPECT_EQ(g.credits(), 504);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.toasts->texts().back(), "You're running low on credits. Here is 500 more.");
    EXPECT_EQ(g.app.storeTable.number("stats.spins"), 0);

    g.app.storeTable.setCredits(10);
    g.spin({1, 1, 1});
    EXPECT_EQ(g.credits(), 5);
    EXPECT_EQ(g.app.storeTable.number("stats.spins"), 1);
}

TEST(Spin, ASecondTapStopsTheReelsAtOnce) {
    Game slow, quick;
    for (Game* g : {&slow, &quick}) g->nextResult({1, 1, 1});
    slow.tapId("spinButton");
    quick.tapId("spinButton");
    quick.rt.advance(200);
    quick.tapId("spinButton");  // every column is asked to stop 150 ms later
    double quickDone = 0, slowDone = 0;
    for (double t = 0; t < 10000; t += 50) {
        slow.rt.advance(50), quick.rt.advance(50);
        if (!quickDone && quick.core->number.stoppedReels == 5) quickDone = t;
        if (!slowDone && slow.core->number.stoppedReels == 5) slowDone = t;
    }
    ASSERT_GT(quickDone, 0);
    ASSERT_GT(slowDone, 0);
    EXPECT_LT(quickDone + 500, slowDone);
    EXPECT_EQ(quick.credits(), 995);
}

TEST(Spin, FiveInARowAndFreeSpinsFromTheDeveloperHooks) {
    Game g;
    g.core->model->forcedResultPercentage = 0;  // only the hooks and the weighted draw decide
    g.core->boolean.hooks.isDebugFiveRow = true;
    g.tapId("spinButton");
    g.playOut();
    EXPECT_FALSE(g.core->boolean.hooks.isDebugFiveRow);  // used up
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(g.core->tables.reelCombos.at(2, c), 1);
    EXPECT_EQ(g.plays("payoutbig"), 1);  // the five-in-a-row celebration's sound
    EXPECT_EQ(g.credits(), 995 + 40);    // A x5 on the middle line, and whatever else lined up

    Game f;
    f.core->model->forcedResultPercentage = 0;
    f.core->boolean.hooks.isDebugFreeSpins = true;
    f.tapId("spinButton");
    double most = 0;
    for (int i = 0; i < 600 && f.core->boolean.areReelsSpinning; ++i) {
        f.rt.advance(100);
        most = std::max(most, f.app.storeTable.freeSpins());
    }
    // Four scatters in the top row award the machine's 3 free spins, which then run by themselves.
    EXPECT_EQ(most, 3);
    EXPECT_EQ(f.app.storeTable.number("stats.spins"), 4);
    EXPECT_EQ(f.app.storeTable.freeSpins(), 0);
}

struct FreeSpinCase {
    bool doubleCredits;
    double paid;
};
class FreeSpinRun : public ::testing::TestWithParam<FreeSpinCase> {};

// A spin that wins 40 and lands three scatters, then three free spins winning 100, 0 and 250: the
// 390 is paid once, at the end (780 while double credits run).
TEST_P(FreeSpinRun, GatheredWinningsArePaidOnceAtTheEnd) {
    Game g;
    if (GetParam().doubleCredits) g.app.storeTable.set("doubleCredits", 1767225600 + 3600);
    g.nextResult({3, 3, 6});  // A x4 twice (20 + 20), three scatters on top
    g.tapId("spinButton");
    // The free spins' results, queued as each one starts.
    const std::vector<std::vector<int>> frees = {{1, 4, 1}, {1, 1, 1}, {4, 4, 5}};
    size_t next = 0;
    double lowest = 1e9;
    int lastSpins = 1;
    for (double t = 0; t < 60000 && (g.core->boolean.areReelsSpinning || t == 0); t += 50) {
        const int spins = static_cast<int>(g.app.storeTable.number("stats.spins").value_or(0));
        if (spins == lastSpins && g.app.storeTable.freeSpins() > 0 && !g.core->tables.reelsToSpin[0] &&
            next < frees.size() && g.core->number.stoppedReels == 5) {
            // between spins: queue the next free spin's result before it starts
            auto& r = frees[next];
            g.nextResult({r[0], r[1], r[2]});
            ++next, ++lastSpins;
        }
        lowest = std::min(lowest, g.credits());
        g.rt.advance(50);
    }
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(g.app.storeTable.number("stats.spins"), 4);
    EXPECT_EQ(lowest, 995);  // nothing paid before the end
    EXPECT_EQ(g.credits(), 995 + GetParam().paid);
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, FreeSpinRun,
                         ::testing::Values(FreeSpinCase{false, 390}, FreeSpinCase{true, 780}),
                         [](const auto& info) {
                             return std::string(info.param.doubleCredits ? "DoubleCredits" : "PlainCredits");
                         });

TEST(Spin, ABigWinRaisesTheCelebrationAndIsCreditedOnceWhenItCloses) {
    // A stand-in celebration that closes itself after a second and hands back to the chain.
    struct Celebration : engine::Scene {
        double shownWith = -1;
        void show(engine::ScenePhase p, const engine::SceneParams& params) override {
            if (p == engine::ScenePhase::Did) shownWith = params.as<slots::CoinExplodeParams>()->creditsWon;
        }
        void hide(engine::ScenePhase p) override {
            if (p == engine::ScenePhase::Did) dynamic_cast<slots::Machine*>(parentScene())->runPayout(0);
        }
    };
    double shownWith = -1;
    int opened = 0;
    Game g([&](Game& game) {
        game.rt.scenes().registerScene("scenes.coinexplode2", [&] {
            ++opened;
            auto c = std::make_unique<Celebration>();
            auto* raw = c.get();
            game.rt.after(1000, [&game, raw, &shownWith](const engine::TimerEvent&) {
                shownWith = raw->shownWith;
                game.rt.scenes().hideOverlay();
            });
            return c;
        });
    });
    g.nextResult({1, 7, 1});  // the jackpot icon five in a row: 1000 bets
    g.tapId("spinButton");
    double before = 0;
    for (int i = 0; i < 200 && g.core->boolean.areReelsSpinning; ++i) {
        g.rt.advance(50);
        if (g.rt.scenes().overlayName() == "scenes.coinexplode2") before = g.credits();
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shownWith, 5000);
    EXPECT_EQ(before, 995);              // nothing credited while it celebrates
    EXPECT_EQ(g.credits(), 995 + 5000);  // and the win once, when it closes
    EXPECT_EQ(g.core->number.amountWon, 5000);
}

TEST(Spin, TheSpreadingWildSendsOrbsUntilItSettles) {
    Game g;
    g.rt.random().seed(11);
    g.nextResult({1, 9, 1});
    g.tapId("spinButton");
    int mostOrbs = 0;
    bool waited = false;
    for (int i = 0; i < 400 && g.core->boolean.areReelsSpinning; ++i) {
        g.rt.advance(50);
        mostOrbs = std::max(mostOrbs, g.core->number.orbIcons);
        if (g.core->boolean.isWildOrbMoving && g.core->number.stoppedReels == 5) waited = true;
    }
    EXPECT_TRUE(waited);  // the scoring waited for the orbs
    EXPECT_EQ(mostOrbs, 1);
    EXPECT_FALSE(g.core->boolean.isWildOrbMoving);
    EXPECT_EQ(g.core->number.orbIcons, 0);
    int wilds = 0;
    for (int p = 1; p <= 15; ++p) wilds += g.core->tables.tmpReelIcons.cell(p).isWild();
    EXPECT_GE(wilds, 2);  // the settled wild and at least one made by an orb
    EXPECT_GE(g.plays("wildspread"), 1);
}

TEST(Bet, TheLadderFollowsTheLevelAndWrapsBothWays) {
    Game g;
    g.editMachine([](slots::Json& m) {
        m["betAmounts"] = {{"values", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"levelsNeededToNextBet", 4}};
    });
    g.app.storeTable.set("betAmount", 1);
    std::vector<double> seen;
    for (int i = 0; i < 6; ++i) {
        g.tapId("higherBetButton");
        seen.push_back(g.app.storeTable.betAmount());
    }
    EXPECT_EQ(seen,
              (std::vector<double>{2, 3, 4, 5, 6, 1}));  // six bets at level 1; past the sixth, the first
    g.tapId("lowerBetButton");
    EXPECT_EQ(g.app.storeTable.betAmount(), 6);  // below the first, the highest unlocked
    EXPECT_EQ(g.text("betAmountText"), "6");
    EXPECT_EQ(g.text("totalBetText"), "18");
    g.app.storeTable.set("betAmount", 2.5);  // not on the ladder
    g.tapId("higherBetButton");
    EXPECT_EQ(g.app.storeTable.betAmount(), 1);
    g.tapId("maxBetButton");
    EXPECT_EQ(g.app.storeTable.betAmount(), 10);  // max bet ignores the level
    // During a spin the bet buttons do nothing, the sound button still works.
    g.nextResult({1, 1, 1});
    g.tapId("spinButton");
    g.rt.advance(300);
    g.tapId("lowerBetButton");
    EXPECT_EQ(g.app.storeTable.betAmount(), 10);
    const bool sound = g.app.storeTable.soundEffects();
    g.tapId(sound ? "soundButton" : "soundButtonMute");
    EXPECT_NE(g.app.storeTable.soundEffects(), sound);
}

struct CountCase {
    const char* name;
    double bet, win;
    int ticks;
    double perTick;
};
class CountPayout : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountPayout, TicksOf50MsAndTheRestAtTheEnd) {
    Game g;
    const auto c = GetParam();
    g.app.storeTable.set("betAmount", c.bet);
    g.app.storeTable.setCredits(0);
    g.core->boolean.areReelsSpinning = true;
    g.core->number.totalSpinWinnings = c.win;
    g.core->number.maxWin = 1e12;  // no celebration: the count itself
    g.core->runPayout(0);
    std::vector<double> credits;
    for (int i = 0; i < c.ticks; ++i) {
        g.rt.advance(50);
        credits.push_back(g.credits());
    }
    EXPECT_EQ(credits.front(), c.perTick);
    if (c.ticks > 1) {
        EXPECT_EQ(credits[c.ticks - 2], c.perTick * (c.ticks - 1));
    }
    EXPECT_EQ(credits.back(), c.win);  // the last tick adds what the ticks left over
    g.rt.advance(1000);
    EXPECT_EQ(g.credits(), c.win);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
}

INSTANTIATE_TEST_SUITE_P(Amounts, CountPayout,
                         ::testing::Values(CountCase{"Bet5Win100", 5, 100, 5, 20},
                                           CountCase{"Bet100Win30000", 100, 30000, 150, 200},
                                           CountCase{"Bet1Win7", 1, 7, 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Spin, ASecondTapDuringTheCountFinishesItWithTheExactTotal) {
    Game g;
    g.app.storeTable.setCredits(0);
    g.core->boolean.areReelsSpinning = true;
    g.core->number.totalSpinWinnings = 30000;
    g.app.storeTable.set("betAmount", 100);
    g.core->number.maxWin = 1e12;
    g.core->runPayout(0);
    g.rt.advance(500);
    EXPECT_LT(g.credits(), 30000);
    g.tapId("spinButton");
    g.rt.advance(100);
    EXPECT_EQ(g.credits(), 30000);
    EXPECT_EQ(g.core->number.amountWon, 30000);
}

TEST(Spin, TwoSpreadingWildsBothSettleAndTheSpinIsScored) {
    Game g;
    g.nextResult({1, 11, 1});
    g.tapId("spinButton");
    g.playOut(120000);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);  // scored and ended, however the orbs crossed
    EXPECT_EQ(g.core->number.orbIcons, 0);
    EXPECT_FALSE(g.core->boolean.isWildOrbMoving);
    for (int p = 1; p <= 15; ++p)
        EXPECT_FALSE(g.core->tables.tmpReelIcons.cell(p).has(slots::kWildSpread)) << p;
}

TEST(Spin, AnInstantStopNeverCountsAScatterTwice) {
    for (double secondTap : {900.0, 1000.0, 1100.0, 1200.0, 1450.0}) {
        Game g;
        g.nextResult({1, 12, 1});  // two scatters only
        g.tapId("spinButton");
        g.rt.advance(secondTap);
        g.tapId("spinButton");
        g.playOut();
        EXPECT_EQ(g.app.storeTable.number("stats.spins"), 1) << secondTap;  // no free spins followed
        EXPECT_EQ(g.app.storeTable.freeSpins(), 0) << secondTap;
    }
}

TEST(Spin, NothingOwedAfterAToppedUpTapOrAnEmptyMinigameList) {
    Game g;
    g.spin({1, 3, 1});  // a win: its lines are on screen
    g.app.storeTable.setCredits(5);
    g.tapId("spinButton");     // only tops the credits up
    g.tapId("optionsButton");  // the celebration's close runs the chain over the emptied grid
    g.rt.advance(20000);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);

    Game m;
    m.editMachine([](slots::Json& d) {
        d["minigames"] = slots::Json::array();
        d["reels"]["miniGameAfterXSpins"] = 2;
    });
    m.spin({1, 1, 1});
    m.spin({1, 1, 1});  // its end would start a minigame, but the machine names none
    EXPECT_FALSE(m.core->boolean.areReelsSpinning);
    EXPECT_EQ(m.app.storeTable.number("stats.spins"), 3);
}

TEST(Spin, TheDrumRollPlaysWhenOneScatterIsMissing) {
    Game g;
    g.nextResult({1, 12, 1});  // scatters on columns 1 and 3 of the middle row
    g.tapId("spinButton");
    g.playOut();
    EXPECT_GE(g.plays("drumroll"), 1);  // at every landing while one is missing, as the stops slow down
}

TEST(Reels, FreeSpinsTurnFasterWithTheirOwnLoopingSound) {
    Game normal, free;
    free.app.storeTable.set("freeSpins", 2);
    for (Game* g : {&normal, &free}) {
        g->nextResult({1, 1, 1});
        g->tapId("spinButton");
        g->rt.advance(17);
    }
    engine::Ref<engine::Image> n = normal.core->tables.reelImages[2][2].image;
    engine::Ref<engine::Image> f = free.core->tables.reelImages[2][2].image;
    const double n0 = n->y, f0 = f->y;
    normal.rt.stepFrame(), free.rt.stepFrame();
    ASSERT_TRUE(n && f);
    EXPECT_NEAR(f->y - f0, 1.5 * (n->y - n0), 1e-6);
    const auto loops = [](Game& g, const std::string& file) {
        for (auto& e : g.audio->events())
            if (e.type == engine::AudioEvent::Type::Play && e.path.find(file) != std::string::npos)
                return e.plays == 0;
        return false;
    };
    EXPECT_TRUE(loops(normal, "reelspinning"));
    EXPECT_TRUE(loops(free, "freespins"));
    EXPECT_EQ(free.plays("reelspinning"), 0);
}

TEST(Reels, ALongFrameMovesTheIconsFurther) {
    // On the steady clock, a 33 ms frame moves the reels twice as far as a 16.7 ms one.
    scenario::Resources res;
    engine::RecordingAudio* audio = nullptr;
    engine::Runtime rt(engine::Runtime::Mode::RealTime, 1, Game::backends(res.dir, audio));
    slots::App app(rt);
    app.settings.machineName = "scenario";
    rt.scenes().registerScene("core", [&app] { return std::make_unique<slots::CoreScene>(app); });
    slots::ServiceFactory services;
    slots::runStartup(app, services);
    auto* core = dynamic_cast<slots::CoreScene*>(rt.scenes().currentScene());
    ASSERT_NE(core, nullptr);
    core->startReelsSpinning();
    engine::Ref<engine::Image> icon = core->tables.reelImages[0][1].image;
    rt.frameAt(1000);
    const double a = icon->y;
    rt.frameAt(1000 + 1000.0 / 60);
    const double b = icon->y;
    rt.frameAt(1000 + 1000.0 / 60 + 2000.0 / 60);
    const double c = icon->y;
    EXPECT_NEAR(c - b, 2 * (b - a), 1e-6);
}

TEST(Spin, WrongTypesInTheMachineFilesNeverStopTheGame) {
    Game g([](Game& game) {
        const auto path = game.res.dir / "machines/scenario/reeldata.json";
        std::ifstream in(path);
        auto reel = slots::Json::parse(in);
        reel["data"]["debugShowBackroundColor"] = 1;  // a number where a flag belongs
        std::ofstream(path) << reel.dump();
    });
    ASSERT_TRUE(g.core->isBuilt());
    g.editMachine([](slots::Json& m) {
        m["payoutMode"] = 1;
        m["diamonds"]["enabled"] = 1;
        m["minigames"] = "wheel";
    });
    g.spin({1, 3, 1});  // a win, paid as "count" when the mode is unreadable
    EXPECT_EQ(g.credits(), 995 + 20);
    g.editMachine([](slots::Json& m) { m["betAmounts"] = slots::Json::array({5, 10}); });
    g.tapId("higherBetButton");
    g.tapId("maxBetButton");
    EXPECT_EQ(g.app.storeTable.betAmount(), 5);  // no ladder to climb: the bet stays
    g.app.storeTable.set("level", -1e300);
    g.editMachine([](slots::Json& m) {
        m["betAmounts"] = {{"values", {5, 10, 25}}, {"levelsNeededToNextBet", 1}};
    });
    g.tapId("lowerBetButton");
    EXPECT_EQ(g.app.storeTable.betAmount(), 25);
}

// A tall icon covers the row below it; on a line through the covered row it is the tall icon that
// lights, never the hidden picture of the covered row, and it is never dimmed as off the line.
TEST(WinningLines, ACoveredRowShowsTheTallIconThatCoversIt) {
    Game g({}, {"scenario", [](const scenario::fs::path& dir) {
                    scenario::editJson(dir / "reeldata.json",
                                       [](slots::Json& r) { r["reelIcons"][6]["rowsTall"] = 2; });
                }});
    g.nextResult({1, 1, 7});  // the tall icon along the top row, covering the middle row
    g.tapId("spinButton");
    g.playOut();
    ASSERT_EQ(g.core->tables.winningPaylines.winningPaylines.size(), 2u);  // top and middle lines, as 7s
    for (int frame = 0; frame < 300; ++frame) {  // five seconds of the lines cycling
        g.rt.stepFrame();
        for (int c = 0; c < 5; ++c) {
            const auto& col = g.core->tables.reelImages[c];
            ASSERT_EQ(col[1].value, 7);
            ASSERT_EQ(col[2].coveredBy, 2);
            EXPECT_EQ(col[1].image->alpha, 1) << "column " << c + 1 << " frame " << frame;
            EXPECT_EQ(col[2].image->alpha, 0) << "column " << c + 1 << " frame " << frame;
        }
    }
}

// When a free spin starts, the last spin's looks end with it: the lines stop cycling and no throb
// or pulse rides along on the icons as the columns run away.
TEST(WinningLines, AFreeSpinEndsTheLastSpinsLinesAndThrobs) {
    Game g;
    g.nextResult({3, 3, 6});  // two winning lines and three scatters: free spins follow
    g.tapId("spinButton");
    const double paidSpins = g.app.storeTable.get(slots::store::spins);
    for (int i = 0; i < 4000 && g.app.storeTable.get(slots::store::spins) == paidSpins; ++i) g.rt.stepFrame();
    ASSERT_GT(g.app.storeTable.freeSpins(), 0);
    for (int frame = 0; frame < 120; ++frame) {  // the respin's first two seconds
        for (auto& col : g.core->tables.reelImages)
            for (auto& icon : col)
                if (icon.image) {
                    ASSERT_EQ(icon.image->xScale, 1) << "an icon still throbs at frame " << frame;
                }
        EXPECT_EQ(g.find("winningLine"), nullptr);
        g.rt.stepFrame();
    }
    g.playOut(3600000);  // the run may be retriggered many times over
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
}

// A line that stops short of the last column runs out at that column's outer edge, inside the
// machine's frame, never on to the canvas's edge.
TEST(WinningLines, TheLineRunsOutAtTheLastColumnsEdge) {
    Game g;
    g.nextResult({1, 1, 3});  // A x3 along the top: boxes on three columns, a line across the other two
    g.tapId("spinButton");
    g.playOut();
    auto* boxes = dynamic_cast<engine::Group*>(g.find("winningLine"));
    ASSERT_NE(boxes, nullptr);
    const auto& d = g.core->description();
    const double edge = d.reelX(5) + d.window.reelWidth / 2;
    int lines = 0;
    for (auto& child : boxes->children())
        if (auto* l = dynamic_cast<engine::Line*>(child.get())) {
            ++lines;
            for (auto& p : l->points) EXPECT_LE(l->x + p.x, edge + 1e-9);
        }
    EXPECT_GT(lines, 0);
}

// Quick spin shortens the run before the stops and the gaps between them; the spins are the same,
// free-spin runs among them.
TEST(Spin, QuickSpinStopsTheSameColumnsInTheSameOrderSoonerWithTheSameResults) {
    struct Run {
        Game g;
        std::vector<int> order;                  // every landing, in turn
        std::vector<std::vector<uint8_t>> grids;  // every landed result
        double ms = 0;                            // virtual time with a column turning
        explicit Run(bool quickSpin) {
            g.app.storeTable.set(slots::store::quickSpin, quickSpin);
            g.core->state().watchers.columnLanded = [this](int c) {
                order.push_back(c);
                if (g.core->number.stoppedReels == g.core->number.reelColumns) {
                    const auto ids = g.core->tables.reelCombos.ids();
                    grids.emplace_back(ids.begin(), ids.end());
                }
            };
        }
        void play(int spins) {
            for (int spin = 0; spin < spins; ++spin) {
                g.app.storeTable.setCredits(1e6);
                g.tapId("spinButton");
                for (int f = 0; f < 200000 && g.core->boolean.areReelsSpinning; ++f) {
                    const auto& turning = g.core->tables.reelsToSpin;
                    if (std::find(turning.begin(), turning.end(), true) != turning.end())
                        ms += engine::Runtime::kFrameMs;
                    g.rt.stepFrame();
                }
                g.rt.advance(1000);
            }
        }
    };
    Run full(false), quick(true);
    full.play(40);
    quick.play(40);
    ASSERT_GT(full.grids.size(), 40u) << "the seed's forty spins hold a free-spin run";
    EXPECT_EQ(full.grids, quick.grids);
    EXPECT_EQ(full.order, quick.order);
    EXPECT_EQ(full.g.credits(), quick.g.credits());
    EXPECT_LT(quick.ms, 0.7 * full.ms);
}
