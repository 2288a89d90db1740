#pragma once
#include <string>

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

    // `value`: seconds for the timed kinds, an amount for "credits" and "freeSpins".
    void runPowerupItem(const std::string& kind, double value);
    void createPowerupTimers();  // the badges again, from the store
    void removePowerupTimers();  // as the app leaves: the badges go
    bool isDoubleCredits() const;

  private:
    void badge(const std::string& line1, const std::string& line2, double endTime, int slot);

    CoreScene& m_;
    MachineState& s_;
    engine::Runtime& rt_;
};

}  // namespace slots
