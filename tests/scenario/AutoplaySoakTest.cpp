// Autoplay over thousands of spins of the shipped machine: runs of 100 and until stopped started
// from the panel, SPIN tapped at the first moment the machine frees (which ends a run, or spins by
// hand between runs), the panel and the menu opened while the reels turn, every popup and minigame
// answered as it comes. No spin may turn for ever, every payment must be what was owed, and the
// credits must be the start less the bets plus the payments.
#include <gtest/gtest.h>

#include <string>

#include "app/Screens.h"
#include "scenes/PlayerScreens.h"
#include "tests/scenario/LedgerBooks.h"

namespace {

using namespace scenario;

void press(Game& g, const std::string& id, double ms) {
    const engine::Bounds b = g.find(id)->contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    g.rt.drag(x, y, x, y, ms);
}

TEST(SoakAutoplay, RunsWithTapsPanelsAndPopupsKeepTheBooksAndEverySpinEnds) {
    FilesInMemory inMemory;
    Game g(
        [](Game& game) {
            withPopupsAndMinigames(game);
            slots::registerPlayerScreens(game.rt.scenes(), game.app);
            ASSERT_TRUE(
                game.rt.files().writeDocumentAtomic("gamestore.json", R"({"username": "Lucky Star"})"));
        },
        MachineSetup{"tarkel"});
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.rt.random().seed(23);
    engine::Random choice(7);
    Ledger ledger;
    ledger.attach(*g.core);
    double bets = 0;
    int paidSpins = 0;
    g.core->state().watchers.betTaken = [&](double bet) { bets += bet, ++paidSpins; };
    g.app.storeTable.setCredits(1e12);  // never low: a top-up would blur the books
    const double start = g.credits();
    int runs = 0, tapped = 0, panelsMidSpin = 0, menus = 0;
    // How long the round under way has run (autoplay's next spin comes in the frame after a round's
    // end, so the machine may stay locked from round to round).
    double lockedFor = 0, longestLock = 0;
    g.core->state().watchers.roundOver = [&lockedFor] { lockedFor = 0; };
    auto machineFree = [&g] { return !g.core->isLocked() && g.rt.scenes().overlayName().empty(); };
    auto step = [&](double ms) {
        g.rt.advance(ms);
        lockedFor = g.core->boolean.areReelsSpinning ? lockedFor + ms : 0;
        longestLock = std::max(longestLock, lockedFor);
    };
    auto startFromPanel = [&] {
        g.tapId(choice.uniformInt(1, 4) == 1 ? "autoplayUntilStopped" : "autoplaySpins100");
        step(50);
        g.tapId("autoplayStart");
        ++runs;
    };
    for (int n = 0; n < 8000; ++n) {
        const std::string overlay = g.rt.scenes().overlayName();
        const int64_t roll = choice.uniformInt(1, 400);
        if (overlay == slots::screens::kAutoplay) {
            if (choice.uniformInt(1, 3) == 1)
                g.tapId("autoplayClose");
            else
                startFromPanel();
        } else if (overlay == slots::screens::kMenu) {
            g.rt.key("back");
        } else if (!overlay.empty()) {
            answer(g, choice);
        } else if (!g.core->autoplay().running() && machineFree()) {
            press(g, "spinButton", 700);
            step(300);
            if (g.rt.scenes().overlayName() == slots::screens::kAutoplay) startFromPanel();
        } else if (roll <= 3) {
            // SPIN the moment the machine frees: on a run, it ends it; between runs, it spins.
            for (int f = 0; f < 36000 && !machineFree(); ++f) {
                if (!g.rt.scenes().overlayName().empty()) answer(g, choice);
                step(engine::Runtime::kFrameMs);
            }
            if (g.core->autoplay().running()) ++tapped;
            if (machineFree()) g.tapId("spinButton");
        } else if (roll <= 5 && g.core->boolean.areReelsSpinning) {
            press(g, "spinButton", 700);  // the panel over the turning reels
            ++panelsMidSpin;
        } else if (roll == 6 && g.core->boolean.areReelsSpinning) {
            g.tapId("menuButton");
            ++menus;
        }
        step(100);
    }
    if (g.core->autoplay().running()) g.tapId("spinButton");
    for (double t = 0; t < 3600000 && (g.core->isLocked() || !g.rt.scenes().overlayName().empty());
         t += 100) {
        if (g.rt.scenes().overlayName() == slots::screens::kAutoplay ||
            g.rt.scenes().overlayName() == slots::screens::kMenu)
            g.rt.key("back");
        else
            answer(g, choice);
        step(100);
    }
    ASSERT_FALSE(g.core->isLocked());
    ASSERT_EQ(g.rt.scenes().overlay(), nullptr);
    EXPECT_FALSE(g.core->autoplay().running());
    EXPECT_LT(longestLock, 600000) << "a round ran for ten minutes";
    EXPECT_GT(paidSpins, 3000);
    EXPECT_GT(runs, 40);
    EXPECT_GT(tapped, 8);
    EXPECT_GT(panelsMidSpin, 20);
    EXPECT_GT(menus, 8);
    EXPECT_TRUE(ledger.faults.empty())
        << ledger.faults.size() << " wrong, the first: " << ledger.faults.front();
    EXPECT_EQ(ledger.owed, 0);
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
    EXPECT_EQ(g.credits(), start - bets + ledger.paidIn);
}

}  // namespace
