// The books of a long game: thousands of spins on the shipped machine with the shop, gift
// notifications, the video offer, returns to the app and every popup and minigame answered at the
// earliest moment, and SPIN tapped the moment after each purchase. Every payment into the credits
// must be exactly what the spins and rewards owed since the one before, and at the end the credits
// must be the start less the bets plus the payments. These are the games that once lost a bag of
// credits bought a moment before a spin (the spin's own win overwrote it) and pushed a gift popup
// aside with a powerup.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Screens.h"
#include "tests/scenario/LedgerBooks.h"
#include "tests/scenario/MinigameMachine.h"

namespace {

using namespace scenario;

TEST(SoakLedger, EveryPaymentIsWhatWasOwedWithShopGiftsAndReturnsMixedIn) {
    FilesInMemory inMemory;
    Game g(withPopupsAndMinigames, MachineSetup{"tarkel"});
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.rt.random().seed(9);
    engine::Random choice(31);
    Ledger ledger;
    ledger.attach(*g.core);
    g.app.storeTable.setCredits(1e12);  // never low: a top-up would blur the books
    const double start = g.credits();
    double bets = 0;
    int spins = 0, bought = 0, gifts = 0, returns = 0;
    auto tapSpin = [&] {
        const double before = g.credits();
        g.tapId("spinButton");
        if (g.credits() < before) bets += before - g.credits(), ++spins;
    };
    const char* giftTypes[] = {"freeGift", "15fs", "doubleDiamonds", "freeMinigame"};
    // Gifts and returns come far more often than in real play, but seldom enough that what they give
    // (free spins, minigames) is played out between them.
    for (int step = 0; step < 40000; ++step) {
        const int64_t roll = choice.uniformInt(1, 600);  // in 600: 2 the shop, 1 a gift, 1 a return
        if (roll <= 2) {
            // Straight into the shop once the machine is free (popups answered as they come), a row,
            // and SPIN a moment later.
            for (int t = 0; t < 3000 && (g.core->isLocked() || !g.rt.scenes().overlayName().empty()); ++t) {
                answer(g, choice);
                g.rt.advance(100);
            }
            if (g.rt.scenes().overlayName().empty() && !g.core->isLocked()) {
                g.tapId("powerupsButton");
                g.rt.advance(400);
                if (g.find("powerupRow1")) {
                    g.tapId("powerupRow" + std::to_string(choice.uniformInt(1, 6)));
                    ++bought;
                    g.rt.advance(100);
                    tapSpin();
                }
            }
        } else if (roll == 3) {
            g.app.storeTable.set(slots::store::giftType, giftTypes[choice.uniformInt(0, 3)]);
            g.rt.notifications().schedule(0, "gift");
            ++gifts;
        } else if (roll == 4) {
            g.rt.suspend();
            g.app.storeTable.set(slots::store::bonusTimer, 0);  // the gift is due on return
            g.rt.resume();
            ++returns;
        } else if (g.rt.scenes().overlayName().empty()) {
            tapSpin();
        } else {
            answer(g, choice);
        }
        g.rt.advance(100);
    }
    for (double t = 0; t < 3600000 && (g.core->isLocked() || !g.rt.scenes().overlayName().empty()); t += 100) {
        answer(g, choice);
        g.rt.advance(100);
    }
    ASSERT_FALSE(g.core->isLocked()) << "spinning " << g.core->boolean.areReelsSpinning << ", grants waiting "
                                     << g.core->grants().size() << ", in a minigame " << g.core->boolean.isInMinigame
                                     << ", spins " << spins;
    ASSERT_EQ(g.rt.scenes().overlay(), nullptr);
    EXPECT_GT(spins, 1000);
    EXPECT_GT(bought, 40);
    EXPECT_GT(gifts, 30);
    EXPECT_GT(returns, 30);
    EXPECT_GT(ledger.payments, 300);
    EXPECT_TRUE(ledger.faults.empty()) << ledger.faults.size() << " wrong, the first: " << ledger.faults.front();
    EXPECT_EQ(ledger.owed, 0);  // nothing left owed and never paid
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
    EXPECT_EQ(g.credits(), start - bets + ledger.paidIn);
}

// The shop's bag of credits bought a moment before SPIN: the tap is refused until the bag is paid,
// and then the spin plays as usual.
TEST(SoakLedger, ABagOfCreditsBoughtJustBeforeASpinIsPaidInFull) {
    Game g([](Game& game) { slots::registerPopups(game.rt.scenes(), game.app); });
    ASSERT_TRUE(g.core && g.core->isBuilt());
    const double before = g.credits();
    g.tapId("powerupsButton");
    g.rt.advance(1000);
    ASSERT_NE(g.find("powerupRow4"), nullptr);
    g.tapId("powerupRow4");  // 2,500 credits
    g.rt.advance(100);
    g.nextResult({1, 1, 1});
    g.tapId("spinButton");
    EXPECT_TRUE(g.core->isLocked());
    EXPECT_EQ(g.credits(), before);  // no bet taken
    for (int t = 0; t < 600 && g.core->isLocked(); ++t) g.rt.advance(100);
    EXPECT_EQ(g.credits(), before + 2500);
    const double spinsBefore = g.app.storeTable.get(slots::store::spins);
    g.spin({1, 1, 1});
    EXPECT_EQ(g.app.storeTable.get(slots::store::spins), spinsBefore + 1);
}

}  // namespace
