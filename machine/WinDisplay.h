#pragma once
#include <memory>
#include <string>

#include "engine/core/Scope.h"
#include "engine/core/Timers.h"
#include "engine/display/Display.h"
#include "engine/particles/ParticleEmitter.h"
#include "machine/MachineState.h"

namespace engine {
class Runtime;
}

namespace slots {

class CoreScene;

// After the stop: the landing effects (badges, the minigame icon's turn, diamond numbers, orbs) are
// drawn into the bonus layer inside the reel window, the grid is scored, and the winning lines
// cycle. The math (what lands where, what scores, where an orb goes) is machine/math's; this part
// only animates it. The effects belong to the spin's effect scope and carry kEffectsTag: the next
// spin or respin ends them all together (clearEffects).
class WinDisplay {
  public:
    explicit WinDisplay(CoreScene& machine);

    void reelsStopped();
    void checkWinningPaylines();
    double getPaylineWinnings();
    void drawBoxes();
    void clearEffects();  // the last spin's effect tweens, cycles and winning lines end
    void forgetLines();   // the lines belong to a grid that is gone: they stop cycling

  private:
    void drawLandingEffects();
    void wildBadge(engine::Group& layer, engine::Point at);
    void bonusBadge(engine::Group& layer, engine::Point at);
    void scatterBadge(engine::Group& layer, engine::Point at, ReelIcon* icon);
    void minigameTurn(engine::Group& layer, engine::Point at, ReelIcon* icon);
    void diamondNumber(engine::Group& layer, engine::Point at, bool chest);
    void sendOrb(int position);
    void showWinningLine(size_t k);
    // Starts the emitter kept in `slot`, making it at (x, y) the first time.
    void restartBurst(std::shared_ptr<engine::Ref<engine::ParticleEmitter>> slot, engine::Group& parent,
                      const std::string& description, double x, double y);

    CoreScene& m_;
    MachineState& s_;
    engine::Runtime& rt_;
    engine::Scope effects_;                // this spin's looks: badge cycles, pulses, throbs, the line cycle
    engine::Ref<engine::Group> orbLayer_;  // the spreading wild's orbs in flight, above the bonus layer
    engine::Timer boxesTimer_;
};

}  // namespace slots
