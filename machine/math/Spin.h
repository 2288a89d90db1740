#pragma once
#include "engine/core/Random.h"
#include "machine/math/Grid.h"
#include "machine/math/LandingEffects.h"
#include "machine/math/Orbs.h"
#include "machine/math/ReelDraw.h"
#include "machine/math/Scoring.h"
#include "machine/math/SpinModel.h"

namespace slots {

// One spin's math from the draw to the total line win, with no display and no waiting. Keep one
// and pass it to every spin: its buffers are reused, so a spin allocates nothing once warmed up.
struct SpinState {
    // False for a caller that reads the results but not the grid (the simulator): a spin of the
    // built-in machine then lays its grid out only when a wild shows, as its scoring reads cells only
    // then (about one spin in ten).
    bool layGrid = true;
    ReelCombos reelCombos;
    Grid grid;  // the landed grid as it stands when scored (orb-made wilds included); see layGrid
    LineScore lines;
    LandingCounts landed;         // what the first drawing of the landing effects counts
    LandingDrawing firstDrawing;  // that drawing itself, made only when a spreading wild sends orbs
    OrbRun orbs;

    int scatterIcons = 0;  // scatters fed in; free spins follow at `reels.scatterIconsNeeded`
    bool hadSpreadingWild = false;
    int bonusIcons = 0;  // `number.bonusIcons` when the spin was scored
    bool minigameLanded = false;
    int diamondIcons = 0;  // diamond payments, chests included
    int diamondChests = 0;
    double totalSpinWinnings = 0;
    bool isFiveInARow() const { return lines.isFiveInARow; }
};

// Draws, lands and scores one spin for the bet; returns the developer hooks as the draw left them.
// Without a spreading wild the spin is scored at the stop, before the landing effects count any
// bonus icon; with one, the orbs play out first and every bonus badge drawn until then counts.
DebugHooks playSpin(const SpinModel& model, engine::Random& random, DebugHooks hooks, double betAmount,
                    SpinState& out);

}  // namespace slots
