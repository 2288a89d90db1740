#include "machine/math/Spin.h"

namespace slots {

DebugHooks playSpin(const SpinModel& model, engine::Random& random, DebugHooks hooks, double betAmount,
                    SpinState& out) {
    hooks = getReelColumns(model, random, hooks, out.reelCombos);
    landReels(model, out.reelCombos, out.grid);
    out.scatterIcons = countScatterIcons(model, out.reelCombos);
    out.hadSpreadingWild = hasSpreadingWild(out.grid);
    out.orbs.orbsSent = out.orbs.bonusBadges = 0;
    out.orbs.targets.clear();
    if (!out.hadSpreadingWild) {
        // Scored at the stop; the landing effects come 250 ms later and cannot change the win.
        checkWinningPaylines(model, out.grid, out.lines);
        out.bonusIcons = 0;
        out.totalSpinWinnings = getPaylineWinnings(out.lines.winningPaylines, betAmount, out.bonusIcons);
        drawLandingEffects(out.grid, out.firstDrawing);
        out.minigameLanded = out.firstDrawing.minigameLanded;
    } else {
        drawLandingEffects(out.grid, out.firstDrawing);
        resolveOrbs(out.grid, random, out.firstDrawing, out.orbs);
        out.bonusIcons = out.firstDrawing.bonusBadges + out.orbs.bonusBadges;
        checkWinningPaylines(model, out.grid, out.lines);
        out.totalSpinWinnings = getPaylineWinnings(out.lines.winningPaylines, betAmount, out.bonusIcons);
        out.minigameLanded = out.firstDrawing.minigameLanded || out.orbs.minigameLanded;
    }
    out.diamondIcons = out.firstDrawing.diamondIcons;
    out.diamondChests = out.firstDrawing.diamondChests;
    return hooks;
}

}  // namespace slots
