#pragma once
#include <string>

#include "engine/core/Timers.h"

#include "machine/MachineIds.h"
#include "machine/MachineState.h"

namespace engine {
class Runtime;
}

namespace slots {

class CoreScene;

// Powerups: three timed boosts kept as end times in the store (double credits, double diamonds, more
// minigames), each shown by a countdown badge while it runs, and three that hand out something at
// once (credits, free spins, a minigame) through the payout chain. The end times survive restarts.
class Boosts {
  public:
    explicit Boosts(CoreScene& machine);

    // `value`: seconds for the timed kinds, an amount for "credits" and "freeSpins". `afterMs`: how
    // long the caller's advert holds it back. The kinds that pay through the chain lock the machine
    // at once and run when it is idle (Grants).
    void runPowerupItem(PowerupKind kind, double value, double afterMs = 0);
    void createPowerupTimers();  // the badges again, from the store
    void removePowerupTimers();  // as the app leaves: the badges go
    bool isDoubleCredits() const;
    // The bar's "DOUBLE DIAMOND MODE" follows the boost: shown now if it runs, and hidden the moment
    // its end time passes (a level's double diamonds end with the level-up, in the bar itself).
    void refreshDoubleDiamondCaption();

  private:
    void badge(const std::string& line1, const std::string& line2, double endTime, int slot);

    CoreScene& m_;
    MachineState& s_;
    engine::Runtime& rt_;
    engine::Timer doubleDiamondEnd_;
    double watchedEnd_ = 0;
};

}  // namespace slots
