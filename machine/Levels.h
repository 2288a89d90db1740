#pragma once

#include "app/PlayerStore.h"

namespace slots {

// The highest level a store may hold (the record's own range). Far beyond any real player (level
// 1000 needs about 2.7 million diamonds); it keeps the need below 2^53, so every count stays exact.
inline constexpr double kMaxLevel = store::kMaxLevel;

// Diamonds needed to leave `level`: with n = level + 1, floor(n * floor(n * log10(n) * 90)).
// 108 at level 1, 384 at level 2, 9000 at level 9.
double nextLevelDiamonds(double level);

// A stored level and diamond count brought into range before the machine uses them: a level that
// is not a whole number from 1 to kMaxLevel is clamped (and floored), a negative count becomes 0,
// and a count above the need is lowered to 50 below it, so a player is never lifted several levels
// by a store written elsewhere.
struct LevelProgress {
    double level = 1;
    double totalDiamonds = 0;
};
LevelProgress settleLevelProgress(double storedLevel, double storedDiamonds);

}  // namespace slots
