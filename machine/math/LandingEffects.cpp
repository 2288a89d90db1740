#include "machine/math/LandingEffects.h"

namespace slots {

LandingRole landingRole(const GridCell& cell) {
    if (!cell.has(kSpecialRecord)) return LandingRole::None;
    if (cell.has(kWildSpread)) return LandingRole::Orb;
    const bool shown = cell.has(kShowIcon);
    if (cell.has(kWild) && shown) return LandingRole::WildBadge;
    if (cell.has(kBonus) && shown) return LandingRole::BonusBadge;
    if (cell.has(kMinigame) && cell.has(kRotateIcon)) return LandingRole::MinigameTurn;
    if (cell.has(kDiamonds | kDiamondChest)) return LandingRole::Diamonds;
    if (cell.has(kScatter) && shown) return LandingRole::ScatterBadge;
    return LandingRole::None;
}

void drawLandingEffects(Grid& grid, LandingDrawing& out) {
    out.effects.clear();
    out.bonusBadges = out.orbs = out.diamondIcons = out.diamondChests = 0;
    out.minigameLanded = false;
    for (int c = 1; c <= grid.columns(); ++c) {
        for (int r = 1; r <= grid.rows(); ++r) {
            const int p = grid.position(r, c);
            GridCell& cell = grid.cell(p);
            const LandingRole role = landingRole(cell);
            if (role == LandingRole::None) continue;
            LandingEffect effect{p, role, false};
            switch (role) {
                case LandingRole::Orb:
                    ++out.orbs;
                    break;
                case LandingRole::BonusBadge:
                    ++out.bonusBadges;
                    break;
                case LandingRole::MinigameTurn:
                    out.minigameLanded = true;
                    break;
                case LandingRole::Diamonds:
                    effect.diamondChest = cell.has(kDiamondChest);
                    ++out.diamondIcons;
                    if (effect.diamondChest) ++out.diamondChests;
                    cell.flags = kSpecialRecord;
                    cell.multiplier = 0;
                    break;
                default:
                    break;
            }
            out.effects.push_back(effect);
        }
    }
}

}  // namespace slots
