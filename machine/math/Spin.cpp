#include "machine/math/Spin.h"

namespace slots {

DebugHooks playSpin(const SpinModel& model, engine::Random& random, DebugHooks hooks, double betAmount,
                    SpinState& out) {
    hooks = getReelColumns(model, random, hooks, out.reelCombos);
    const LandedSummary landed =
        landAndSummarize(model, out.reelCombos, out.grid, out.lines.columnKeys.data());
    out.scatterIcons = landed.scatterIcons;
    out.landed = unpackLandingCounts(landed.countLanes);
    out.hadSpreadingWild = out.landed.orbs > 0;
    out.orbs.orbsSent = out.orbs.bonusBadges = 0;
    out.orbs.minigameLanded = false;
    out.orbs.targets.clear();
    if (!out.hadSpreadingWild) {
        // Scored at the stop; the landing effects come 250 ms later and cannot change the win.
        if (model.scoredByMasks)
            scoreLinesByMasks(model, out.grid, out.lines.columnKeys.data(), out.lines);
        else
            scoreLinesByWalking(model, out.grid, out.lines);
        out.bonusIcons = 0;
    } else {
        drawLandingEffects(out.grid, out.firstDrawing);
        resolveOrbs(out.grid, random, out.firstDrawing, out.orbs);
        out.bonusIcons = out.firstDrawing.bonusBadges + out.orbs.bonusBadges;
        checkWinningPaylines(model, out.grid, out.lines);
    }
    out.totalSpinWinnings = getPaylineWinnings(out.lines.winningPaylines, betAmount, out.bonusIcons);
    out.minigameLanded = out.landed.minigameLanded || out.orbs.minigameLanded;
    out.diamondIcons = out.landed.diamondIcons;
    out.diamondChests = out.landed.diamondChests;
    return hooks;
}

}  // namespace slots
