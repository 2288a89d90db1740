/*
 * Works out what a level costs in diamonds and settles stored progress against that cost.
 */
#include "machine/Levels.h"

#include <algorithm>
#include <cmath>

namespace slots {

double nextLevelDiamonds(double level) {
    const double n = level + 1;
    return std::floor(n * std::floor(n * std::log10(n) * 90));
}

LevelProgress settleLevelProgress(double storedLevel, double storedDiamonds) {
    LevelProgress p;
    // An infinite or NaN level becomes 1, not kMaxLevel.
    p.level = std::isfinite(storedLevel) ? std::clamp(std::floor(storedLevel), 1.0, kMaxLevel) : 1;
    p.totalDiamonds = std::isfinite(storedDiamonds) ? std::max(storedDiamonds, 0.0) : 0;
    const double need = nextLevelDiamonds(p.level);
    // A count equal to the need stays; at level 1, 500 becomes 108 - 50 = 58, so the result is
    // never negative.
    if (p.totalDiamonds > need) p.totalDiamonds = need - 50;
    return p;
}

}  // namespace slots
