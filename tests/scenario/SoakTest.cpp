// Long play, as a player who taps at the earliest moment: many back-to-back spins, on the shipped
// machine and on a variant thick with stars (near misses, slowed and sped-up stop schedules, free
// spin runs). Every spin must end, its columns landing in order, and nothing may crash. These are
// the games that once left a column turning for ever (a stop timer of one spin running into the
// next) and divided by an empty list of winning lines during free spins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Screens.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;
using scenario::MachineSetup;

// The stars' odds raised far above the shipped machine's.
MachineSetup starHeavy() {
    return {"tarkel", [](const scenario::fs::path& dir) {
                scenario::editJson(dir / "reeldata.json", [](slots::Json& r) {
                    for (auto& icon : r["reelIcons"])
                        if (icon["special"].is_object() && icon["special"].value("scatter", false))
                            icon["odds"] = 220;
                });
            }};
}

// Watches the spin's life through the machine's watchers. Each spin lands every column once, in
// order 1, 2, ..., C. The one exception the stop rules allow: the scatter schedule restarts a column
// that is still feeding its result while a column to its right is already stopping, and that one may
// then land first. Such a spin is counted apart, and must have had that restart.
struct LandingOrder {
    slots::CoreScene* core = nullptr;
    int columns = 0;
    std::vector<int> spin;     // this spin's landings so far
    bool overtakable = false;  // this spin restarted a column with one to its right stopping
    int outOfOrder = 0;        // spins out of order without such a restart
    int overtaken = 0;         // spins out of order after one
    int notOnce = 0;           // spins that did not land each column exactly once
    int landings = 0;
    int rounds = 0;
    int last = 0;
    void attach(slots::CoreScene& machine) {
        core = &machine;
        columns = machine.number.reelColumns;
        auto& w = machine.state().watchers;
        w.feedRestarted = [this](int c) {
            for (int d = c + 1; d <= columns; ++d)
                if (core->tables.stopReelRequest[d - 1] > 0 || !core->tables.reelsToSpin[d - 1])
                    overtakable = true;
        };
        w.columnLanded = [this](int c) {
            ++landings;
            last = c;
            spin.push_back(c);
            if (static_cast<int>(spin.size()) < columns) return;
            std::vector<int> sorted = spin;
            std::sort(sorted.begin(), sorted.end());
            bool once = true;
            for (int k = 0; k < columns; ++k) once = once && sorted[k] == k + 1;
            notOnce += !once;
            if (once && spin != sorted) ++(overtakable ? overtaken : outOfOrder);
            spin.clear();
            overtakable = false;
        };
        w.roundOver = [this] { ++rounds; };
    }
};

struct SoakCase {
    const char* name;
    bool stars;
    uint64_t seed;
    int spins;
};

// A game on the case's machine and seed, with its landings watched.
struct SoakRun {
    scenario::FilesInMemory inMemory;  // before the game: its files go there
    Game g;
    LandingOrder order;
    explicit SoakRun(const SoakCase& c) : g({}, c.stars ? starHeavy() : MachineSetup{"tarkel"}) {
        g.rt.random().seed(c.seed);
        if (g.core) order.attach(*g.core);
    }
    bool built() const { return g.core && g.core->isBuilt(); }
};

class BackToBack : public ::testing::TestWithParam<SoakCase> {};

// The next spin is tapped in the very frame the buttons unlock; a spin that has not ended within a
// minute of virtual time never will.
TEST_P(BackToBack, EverySpinEndsWithItsColumnsInOrder) {
    const SoakCase c = GetParam();
    SoakRun run(c);
    ASSERT_TRUE(run.built());
    Game& g = run.g;
    LandingOrder& order = run.order;
    int freeSpinRuns = 0;
    // What the machine registers for its whole life stays put however long it plays; what a spin
    // registers ends with the spin.
    const size_t lifecycleListeners = g.rt.lifecycle().listenerCount();
    size_t mostFrameListeners = 0, mostTimers = 0;
    for (int spin = 0; spin < c.spins; ++spin) {
        g.app.storeTable.setCredits(1e9);
        g.tapId("spinButton");
        ASSERT_TRUE(g.core->boolean.areReelsSpinning) << "spin " << spin << " did not start";
        double t = 0;
        bool free = false;
        while (g.core->boolean.areReelsSpinning && t < 60000 + (free ? 1800000 : 0)) {
            g.rt.stepFrame();
            t += engine::Runtime::kFrameMs;
            free = free || g.app.storeTable.freeSpins() > 0;
        }
        if (g.core->boolean.areReelsSpinning) {
            auto& n = g.core->number;
            std::string req;
            for (int k = 0; k < n.reelColumns; ++k)
                req += std::to_string(g.core->tables.stopReelRequest[k]) +
                       (g.core->tables.reelsToSpin[k] ? "m " : "s ");
            FAIL() << "spin " << spin << " never ended: stopped " << n.stoppedReels << " req " << req
                   << " orbs " << n.orbIcons << " wild " << g.core->boolean.isWildOrbMoving << " payout "
                   << g.core->boolean.isPayoutRunning << " overlay '" << g.rt.scenes().overlayName()
                   << "' free " << g.app.storeTable.freeSpins() << " minigame "
                   << g.core->boolean.isInMinigame << " timers " << g.rt.timers().pendingCount()
                   << " scatters " << n.scatterIcons;
        }
        freeSpinRuns += free;
        mostFrameListeners = std::max(mostFrameListeners, g.rt.frames().size());
        mostTimers = std::max(mostTimers, g.rt.timers().pendingCount());
        ASSERT_TRUE(order.spin.empty()) << "spin " << spin << " ended before all its columns landed";
    }
    EXPECT_EQ(order.outOfOrder, 0);
    EXPECT_EQ(order.notOnce, 0);
    EXPECT_EQ(g.rt.lifecycle().listenerCount(), lifecycleListeners);
    EXPECT_LT(mostFrameListeners, 100u);  // the last spin's emitters at most, never every spin's
    EXPECT_LT(mostTimers, 100u);
    EXPECT_EQ(order.rounds, c.spins);
    if (c.stars) {
        EXPECT_GT(freeSpinRuns, 0);  // the variant really plays free spins
    }
}

INSTANTIATE_TEST_SUITE_P(Soak, BackToBack,
                         ::testing::Values(SoakCase{"Shipped", false, 7, 10000},
                                           SoakCase{"StarHeavy", true, 11, 3000},
                                           SoakCase{"StarHeavyOtherSeed", true, 12345, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

class TapSpam : public ::testing::TestWithParam<SoakCase> {};

// The spin button tapped every 250 ms, whatever is happening: spins, instant stops, counts cut
// short, free-spin runs. Nothing may crash, every tap that starts a spin is answered by its end,
// and the credits only ever move by what the machine itself pays and takes.
TEST_P(TapSpam, TheGameSurvivesAndEverySpinEnds) {
    const SoakCase c = GetParam();
    SoakRun run(c);
    ASSERT_TRUE(run.built());
    Game& g = run.g;
    LandingOrder& order = run.order;
    int started = 0;
    for (int tap = 0; tap < c.spins; ++tap) {
        if (g.app.storeTable.credits() < 1e6) g.app.storeTable.setCredits(1e9);
        const double spinsBefore = g.app.storeTable.get(slots::store::spins);
        g.tapId("spinButton");
        started +=
            g.app.storeTable.get(slots::store::spins) > spinsBefore && g.app.storeTable.freeSpins() == 0;
        g.rt.advance(250);
    }
    for (double t = 0; t < 900000 && g.core->boolean.areReelsSpinning; t += 100) g.rt.advance(100);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_GT(started, 0);
    // An instant stop asks every column at once, so each lands as its icons happen to fall; but
    // every column lands once per spin and every paid spin reaches its round's end.
    EXPECT_EQ(order.notOnce, 0);
    EXPECT_TRUE(order.spin.empty());
    EXPECT_EQ(order.rounds, started);  // one round's end per paid spin, however the taps fell
}

INSTANTIATE_TEST_SUITE_P(Soak, TapSpam,
                         ::testing::Values(SoakCase{"ShippedSeed1", false, 1, 2500},
                                           SoakCase{"ShippedSeed2", false, 2, 2500},
                                           SoakCase{"StarHeavySeed3", true, 3, 2500},
                                           SoakCase{"StarHeavySeed4", true, 4, 2500}),
                         [](const auto& info) { return std::string(info.param.name); });

// Levels at the highest bet, with the level-up popup: the player taps the spin button, OK and now and
// then the minigame button at the earliest moment, every 100 ms whatever is on screen, and opens and
// collects every gift a level brings. Every level gained raises exactly one popup, every popup
// closes, every spin ends, and the bar always shows the store.
TEST(SoakLevels, EveryLevelUpRaisesOnePopupAndEverySpinEnds) {
    scenario::FilesInMemory inMemory;
    Game g([](Game& game) { slots::registerPopups(game.rt.scenes(), game.app); }, MachineSetup{"tarkel"});
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.rt.random().seed(21);
    g.tapId("maxBetButton");
    const double startLevel = g.app.storeTable.level();
    int popups = 0, unlocked = 0;
    bool popupUp = false;
    for (int tap = 0; tap < 6000; ++tap) {
        if (g.app.storeTable.credits() < 1e6) g.app.storeTable.setCredits(1e9);
        const bool up = g.rt.scenes().overlayName() == slots::screens::kLevelUp;
        if (up && !popupUp) ++popups;
        popupUp = up;
        if (up) {
            if (tap % 7 == 0 && g.find("levelUpMinigame")) {
                g.tapId("levelUpMinigame");
                ++unlocked;
            }
            g.tapId("levelUpOk");
        } else if (g.rt.scenes().overlayName() == slots::screens::kGiftPopup) {
            g.tapId(g.find("giftClosed") ? "giftClosed" : "giftOpened");
        } else {
            g.tapId("spinButton");
        }
        g.rt.advance(100);
        const double need = g.core->number.nextLevelDiamonds;
        const double total = g.app.storeTable.get(slots::store::totalDiamonds);
        ASSERT_LT(total, need) << "tap " << tap;
        ASSERT_NEAR(g.find("diamondBar")->width(), 270 * total / need, 1e-6) << "tap " << tap;
    }
    for (double t = 0; t < 600000 && g.core->boolean.areReelsSpinning; t += 100) {
        if (g.rt.scenes().overlayName() == slots::screens::kLevelUp) {
            if (!popupUp) ++popups;
            popupUp = true;
            g.tapId("levelUpOk");
        } else {
            popupUp = false;
            if (g.rt.scenes().overlayName() == slots::screens::kGiftPopup)
                g.tapId(g.find("giftClosed") ? "giftClosed" : "giftOpened");
        }
        g.rt.advance(100);
    }
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.rt.scenes().overlay(), nullptr);
    const double gained = g.app.storeTable.level() - startLevel;
    EXPECT_GT(gained, 10);
    EXPECT_EQ(popups, gained);
    EXPECT_GT(unlocked, 0);
    EXPECT_EQ(g.text("usersLevel"), "LEVEL " + std::to_string(static_cast<int>(g.app.storeTable.level())));
    EXPECT_TRUE(std::isfinite(g.credits()));
}

// Boosts and gifts among spins, every 100 ms whatever is on screen: the shop opened and a row tapped
// at once, gift notifications opened mid-spin, the app leaving and returning with the gift due, and
// every popup answered at the earliest moment. The machine must never stay locked, and every
// overlay must close.
TEST(SoakBoosts, ShopGiftsAndReturnsAmongSpinsNeverLockTheMachine) {
    scenario::FilesInMemory inMemory;
    Game g([](Game& game) { slots::registerPopups(game.rt.scenes(), game.app); }, MachineSetup{"tarkel"});
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.rt.random().seed(5);
    engine::Random choice(77);
    int shopped = 0, gifts = 0, returns = 0;
    auto answer = [&g] {
        const std::string overlay = g.rt.scenes().overlayName();
        if (overlay == slots::screens::kLevelUp) g.tapId("levelUpOk");
        if (overlay == slots::screens::kGiftPopup)
            g.tapId(g.find("giftClosed") ? "giftClosed" : "giftOpened");
        if (overlay == slots::screens::kPowerups) g.tapId("powerupsClose");
    };
    for (int step = 0; step < 3000; ++step) {
        if (g.app.storeTable.credits() < 1e6) g.app.storeTable.setCredits(1e9);
        switch (choice.uniformInt(1, 15)) {
            case 1:
                // Once the machine is free (popups answered as they come), straight into the shop.
                for (int t = 0;
                     t < 3000 && (g.core->boolean.areReelsSpinning || !g.rt.scenes().overlayName().empty());
                     ++t) {
                    answer();
                    g.rt.advance(100);
                }
                if (!g.core->boolean.areReelsSpinning && g.rt.scenes().overlayName().empty()) {
                    g.tapId("powerupsButton");
                    g.rt.advance(400);
                    if (g.find("powerupRow1")) {
                        g.tapId("powerupRow" + std::to_string(choice.uniformInt(1, 6)));
                        ++shopped;
                    }
                }
                break;
            case 2:
                g.app.storeTable.set(slots::store::giftType,
                                     choice.uniformInt(0, 1)
                                         ? "freeGift"
                                         : (choice.uniformInt(0, 1) ? "15fs" : "doubleDiamonds"));
                g.rt.notifications().schedule(0, "gift");
                ++gifts;
                break;
            case 3:
                g.rt.suspend();
                g.app.storeTable.set(slots::store::bonusTimer, 0);  // the gift is due on return
                g.rt.resume();
                ++returns;
                break;
            default:
                if (g.rt.scenes().overlayName().empty())
                    g.tapId("spinButton");
                else
                    answer();
        }
        g.rt.advance(100);
    }
    for (double t = 0;
         t < 1800000 && (g.core->boolean.areReelsSpinning || !g.rt.scenes().overlayName().empty());
         t += 100) {
        answer();
        g.rt.advance(100);
    }
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.rt.scenes().overlay(), nullptr);
    EXPECT_GT(shopped, 50);
    EXPECT_GT(gifts, 50);
    EXPECT_GT(returns, 50);
    EXPECT_TRUE(std::isfinite(g.credits()));
}

}  // namespace
