#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Scene.h"
#include "machine/Autoplay.h"
#include "machine/ChainScreens.h"
#include "machine/MachineDescription.h"
#include "machine/MachineState.h"

namespace slots {

// What the overlays may ask of the machine scene beneath them. An overlay finds it through its
// parent scene (popups::machineBelow, or engine::Scene::parentScene() cast to Machine) and never
// through globals.
class Machine {
  public:
    virtual ~Machine() = default;
    // The shared state (`boolean`, `number`, `tables`, `groups`) and the machine's typed data.
    virtual MachineState& state() = 0;
    virtual const MachineDescription& description() const = 0;
    virtual const std::string& folderName() const = 0;  // `levelPath`: the machine's folder under machines/
    // The payout chain: the one way a prize reaches the credits, and the sequencer of the popups
    // at the end of a spin. Popups call it with 0 when they close; minigames with their prize.
    virtual void runPayout(double amount) = 0;
    virtual void updateTextFields() = 0;
    // The text fields, the diamond bar and the avatar and name in the top bar, all redrawn from the
    // store (after a restore from the game server, and from the developer console).
    virtual void updateEverything() = 0;
    // The avatar and name in the top bar, redrawn from the store (the profile screen, as it closes).
    // A machine without a top bar has nothing to redraw.
    virtual void updateThumbnail() {}
    virtual void showFreeSpinPopup(int count) = 0;
    virtual void changeToFreespinBG() = 0;  // the free-spin backdrop, built only when not up already
    virtual void startMinigame() = 0;
    // A powerup; `afterMs`: how long the caller's advert holds it back. One that pays through the
    // chain (credits, free spins, a minigame) locks the machine at once and runs when it is idle.
    virtual void runPowerupItem(PowerupKind kind, double amount, double afterMs) = 0;
    void runPowerupItem(PowerupKind kind, double amount) { runPowerupItem(kind, amount, 0); }
    // The gift notification, `seconds` from now (the developer console tries it out in 10 s).
    virtual void setupNotification(int64_t /*seconds*/) {}
    // Autoplay with the player's rules (the autoplay panel's start); its first spin comes as soon as
    // the machine is free.
    virtual void startAutoplay(const AutoplayRules& /*rules*/) {}
};

// The machine beneath an overlay (its parent scene); null without one (a test, the splash).
inline Machine* machineBelow(const engine::Scene& overlay) {
    return dynamic_cast<Machine*>(overlay.parentScene());
}

}  // namespace slots
