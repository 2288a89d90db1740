/*
 * Plays out spreading wilds in volleys: the orbs in flight all pick and convert their targets,
 * then land one by one, and each landing redraws the effects, whose Orb entries form the next
 * volley. The random draws follow that order, so moving a step changes what a seed replays.
 */
#include "machine/math/Orbs.h"

#include <algorithm>

namespace slots {

int chooseOrbTarget(const Grid& grid, int spreaderPosition, engine::Random& random) {
    const int rows = grid.rows();
    const int columns = grid.columns();
    const int64_t tries = static_cast<int64_t>(rows) * columns;
    for (int64_t n = 0; n < tries; ++n) {
        // Clamped because a scripted random value may fall outside the range.
        const auto column = std::clamp<int64_t>(random.uniformInt(1, columns), 1, columns);
        const auto row = std::clamp<int64_t>(random.uniformInt(1, rows), 1, rows);
        const int p = grid.position(static_cast<int>(row), static_cast<int>(column));
        if (!grid.cell(p).isWild()) return p;
    }
    return spreaderPosition;
}

bool orbEndsSpreading(engine::Random& random) {
    return random.uniformInt(1, 3) == 1;
}

namespace {
void sendOrbs(const LandingDrawing& drawing, std::vector<int>& into) {
    for (const LandingEffect& e : drawing.effects())
        if (e.role == LandingRole::Orb) into.push_back(e.position);
}
}  // namespace

void resolveOrbs(Grid& grid, engine::Random& random, const LandingDrawing& first, OrbRun& run) {
    run.orbsSent = run.bonusBadges = 0;
    run.minigameLanded = false;
    run.targets.clear();
    run.flying.clear();
    sendOrbs(first, run.flying);
    while (!run.flying.empty()) {
        run.orbsSent += static_cast<int>(run.flying.size());
        for (const int source : run.flying) {
            const int target = chooseOrbTarget(grid, source, random);
            // Converted at once, so later orbs of this volley see the cell as wild and draw again.
            turnIntoPlainWild(grid, target);
            run.targets.push_back(target);
        }
        run.sentNext.clear();
        for (size_t k = 0; k < run.flying.size(); ++k) {
            // Ended before the redraw, so this spreader sends nothing from it. If two spreaders
            // both survive, their two landings queue four orbs.
            if (orbEndsSpreading(random)) turnIntoPlainWild(grid, run.flying[k]);
            drawLandingEffects(grid, run.drawing);
            // A bonus badge still showing is counted again at every landing.
            run.bonusBadges += run.drawing.bonusBadges;
            run.minigameLanded = run.minigameLanded || run.drawing.minigameLanded;
            sendOrbs(run.drawing, run.sentNext);
        }
        std::swap(run.flying, run.sentNext);
    }
}

}  // namespace slots
