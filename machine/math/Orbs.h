#pragma once
#include <vector>

#include "engine/core/Random.h"
#include "machine/math/Grid.h"
#include "machine/math/LandingEffects.h"

namespace slots {

// The target of an orb sent by the spreading wild at `spreaderPosition`: a column from 1 to C, then
// a row from 1 to R, drawn again while the position is already wild; the R × C-th redraw is replaced
// by the spreader's own position (which then turns plain, ending its spread).
int chooseOrbTarget(const Grid& grid, int spreaderPosition, engine::Random& random);

// When an orb arrives: true with chance 1 in 3 (a whole number from 1 to 3 is 1), and then the
// spreading wild becomes a plain wild.
bool orbEndsSpreading(engine::Random& random);

struct OrbRun {
    int orbsSent = 0;     // orbs that flew, those of the first drawing included
    int bonusBadges = 0;  // bonus badges of the drawings made as orbs landed
    bool minigameLanded = false;
    std::vector<int> targets;  // every orb's target position, in order of landing
    // Reused buffers.
    std::vector<int> flying, sentNext;
    LandingDrawing drawing;
};

// Plays out every orb that the drawing `first` sent, until none is left, in the order the scene's
// timers give them: the orbs sent by one drawing choose their targets in the order sent, then land
// in that order, each landing drawing the effects again (which sends an orb from every spreading
// wild still on the grid). Afterwards no spreading wild is left and the spin can be scored.
void resolveOrbs(Grid& grid, engine::Random& random, const LandingDrawing& first, OrbRun& run);

}  // namespace slots
