#pragma once
#include <span>
#include <vector>

#include "machine/math/Grid.h"

namespace slots {

// What one drawing of the landing effects does at a position (the first role that applies).
enum class LandingRole : uint8_t { None, Orb, WildBadge, BonusBadge, MinigameTurn, Diamonds, ScatterBadge };

LandingRole landingRole(const GridCell& cell);  // the role of one cell, as the next drawing sees it

struct LandingEffect {
    int position = 0;  // grid position, 1 to R × C
    LandingRole role = LandingRole::None;
    bool diamondChest = false;  // a Diamonds effect that pays twice
};

// What a drawing counts.
struct LandingCounts {
    int bonusBadges = 0;   // added to `number.bonusIcons`
    int orbs = 0;          // spreading wilds that send an orb from this drawing
    int diamondIcons = 0;  // diamond payments, chests included
    int diamondChests = 0;
    bool minigameLanded = false;  // sets `tables.isSpecialIcon.minigame`
};

struct LandingDrawing : LandingCounts {
    // The effects in visiting order: columns left to right, rows top to bottom.
    std::span<const LandingEffect> effects() const { return {buffer.data(), count}; }

    std::vector<LandingEffect> buffer;  // one slot per position, kept between drawings
    size_t count = 0;
};

// One drawing of the landing effects over the grid: lists every effect and pays each diamond icon
// once (its special becomes an empty record, so later drawings skip it). The buffer is reused.
void drawLandingEffects(Grid& grid, LandingDrawing& out);

// What the next drawing would count, without drawing it or changing the grid.
LandingCounts countLandingEffects(const Grid& grid);

// The counts of one cell with these flags packed in a word, such that the words of many cells add
// up to their counts; for passes that sum them over the grid themselves.
uint64_t landingCountLanes(uint16_t flags);
LandingCounts unpackLandingCounts(uint64_t sum);  // the counts from such a sum

}  // namespace slots
