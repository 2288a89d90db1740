#pragma once
// The books a soak keeps of a whole game, and a player in a hurry who answers whatever is up.
#include <string>
#include <vector>

#include "app/Screens.h"
#include "tests/scenario/MinigameMachine.h"

namespace scenario {

// What the chain was owed and what it paid, as the machine reports them.
struct Ledger {
    double owed = 0;  // since the last payment
    double paidIn = 0;
    int payments = 0;
    std::vector<std::string> faults;
    void attach(slots::CoreScene& machine) {
        auto& w = machine.state().watchers;
        w.owed = [this](double amount) { owed += amount; };
        w.doubled = [this] { owed *= 2; };
        w.credited = [this](double amount) {
            ++payments;
            paidIn += amount;
            if (amount != owed && faults.size() < 10)
                faults.push_back("payment " + std::to_string(payments) + ": paid " + std::to_string(amount) +
                                 ", owed " + std::to_string(owed));
            owed = 0;
        };
    }
};

// Answers whatever is up, as a player in a hurry would.
inline void answer(Game& g, engine::Random& choice) {
    const std::string overlay = g.rt.scenes().overlayName();
    auto tapIf = [&g](const std::string& id) {
        engine::DisplayObject* o = g.find(id);
        if (o && o->visibleOnCanvas()) g.tapId(id);
        return o != nullptr;
    };
    if (overlay == slots::screens::kLevelUp) {
        if (choice.uniformInt(1, 5) == 1) tapIf("levelUpMinigame");
        tapIf("levelUpOk");
    } else if (overlay == slots::screens::kGiftPopup) {
        if (!tapIf("giftClosed")) tapIf("giftOpened");
    } else if (overlay == slots::screens::kPowerups) {
        tapIf("powerupsClose");
    } else if (overlay == slots::screens::kAdPopup) {
        const int pick = static_cast<int>(choice.uniformInt(1, 3));
        if (pick == 3)
            tapIf("adPopupNoThanks");
        else
            g.rt.tap(pick == 1 ? 150 : 550, 825);
    } else if (minigameUp(g)) {
        for (const char* id : {"wheel", "card1", "card2", "card3", "card4", "card5", "card6", "chest1", "chest2",
                               "chest3", "chest4", "chest5", "chest6", "chest7", "chest8", "chest9"})
            tapIf(id);
        if (g.find("cutRopeRope")) g.rt.drag(0, 300 + 40 * choice.uniformInt(0, 6), 720, 330, 100);
    } else if (!overlay.empty()) {
        g.rt.tap(360, 640);  // the celebration: straight to its final amount
    }
}

}  // namespace scenario
