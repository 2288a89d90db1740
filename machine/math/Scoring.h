#pragma once
#include <span>
#include <vector>

#include "machine/math/Grid.h"
#include "machine/math/SpinModel.h"

namespace slots {

// One entry of `winningPaylines`, with what the winning-line display needs.
struct WinningLine {
    int payline = 0;               // the payline's number, from 1
    int reelsInARow = 0;           // icons matched from the left
    double paylineMultiplier = 1;  // sum of the wilds' multipliers in the match, or 1
    int firstIconValue = 0;        // the icon whose pay row is used
    int colorIndex = 0;            // 0-based place in the winning list: the index into `paylineColors`
    double payout = 0;             // winAmounts[firstIconValue][reelsInARow] × paylineMultiplier, in bets
    std::span<const int16_t> positions;  // the payline's grid positions, one per column
};

struct LineScore {
    std::vector<WinningLine> winningPaylines;  // in payline order
    bool isFiveInARow = false;                 // some line ran exactly five icons, paying or not
    std::vector<uint8_t> keys;                 // scratch: per position, 0 for a wild, else the icon id
};

// `checkWinningPaylines`: scores every payline from the left with wild substitution into `out`
// (its buffer is reused).
void checkWinningPaylines(const SpinModel& model, const Grid& grid, LineScore& out);

// The same over scoring keys already built for the grid (buildScoringKeys, landAndSummarize).
void scoreLines(const SpinModel& model, const Grid& grid, std::span<const uint8_t> keys, LineScore& out);

// `getPaylineWinnings`: the spin's total line win for the bet, times 2 × bonusIcons when above 0.
double getPaylineWinnings(std::span<const WinningLine> lines, double betAmount, int bonusIcons);

}  // namespace slots
