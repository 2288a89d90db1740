#pragma once
#include <array>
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

// The winning lines of a score, in payline order, over slots kept between scorings. Clearing it
// only sets its count: a vector's clear tests whether it held anything, which after a spin is as
// unforeseeable as the draw.
class WinningLines {
  public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    WinningLine* data() { return slots_.data(); }
    const WinningLine* data() const { return slots_.data(); }
    WinningLine* begin() { return data(); }
    WinningLine* end() { return data() + count_; }
    const WinningLine* begin() const { return data(); }
    const WinningLine* end() const { return data() + count_; }
    WinningLine& operator[](size_t k) { return slots_[k]; }
    const WinningLine& operator[](size_t k) const { return slots_[k]; }
    void clear() { count_ = 0; }
    void push_back(const WinningLine& line) {
        if (count_ == slots_.size()) [[unlikely]]
            slots_.resize(slots_.size() * 2 + 8);
        slots_[count_++] = line;
    }

  private:
    std::vector<WinningLine> slots_;
    size_t count_ = 0;
};

struct LineScore {
    WinningLines winningPaylines;  // in payline order
    bool isFiveInARow = false;     // some line ran exactly five icons, paying or not
    double payoutSum = 0;          // the winning lines' payouts added in payline order
    // Scratch for the scoring by masks: per cell in column order (column by column, top row first),
    // 0 for a wild, else the icon id.
    alignas(16) std::array<uint8_t, kMaskedPositions> columnKeys{};
    std::array<uint32_t, kMaskedLines> wonRuns{};  // scratch: per line, its run and paid icon when it won
};

// `checkWinningPaylines`: scores every payline from the left with wild substitution into `out`
// (its buffer is reused). Machines of up to kMaskedPositions positions are scored by masks,
// larger ones by walking every line.
void checkWinningPaylines(const SpinModel& model, const Grid& grid, LineScore& out);

// The scoring by masks over column keys already filled for the grid (landAndSummarize does it
// while landing); only for models with `scoredByMasks`.
void scoreLinesByMasks(const SpinModel& model, const Grid& grid, const uint8_t* columnKeys, LineScore& out);

// The same over the keys of a grid of up to 16 positions held in two words, as the spin's fused
// draw and landing leaves them.
void scoreLinesByKeyWords(const SpinModel& model, const Grid& grid, const CompactKeys& keys, LineScore& out);

// The rules followed step by step along every line; the reference the masks are tested against.
void scoreLinesByWalking(const SpinModel& model, const Grid& grid, LineScore& out);

// `getPaylineWinnings`: the spin's total line win for the bet, times 2 × bonusIcons when above 0.
double getPaylineWinnings(std::span<const WinningLine> lines, double betAmount, int bonusIcons);

// The same from a score's payoutSum, as the scorers leave it, without reading the lines back.
double scoredLineWinnings(const LineScore& score, double betAmount, int bonusIcons);

}  // namespace slots
