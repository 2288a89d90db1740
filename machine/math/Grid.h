#pragma once
#include <cstdint>
#include <vector>

#include "machine/math/GridCell.h"
#include "machine/math/ReelDraw.h"
#include "machine/math/SpinModel.h"

namespace slots {

// `tmpReelIcons`: the visible grid by position 1 to R × C, row by row from the top-left.
class Grid {
  public:
    void resize(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        cells_.resize(static_cast<size_t>(rows) * columns);
    }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int positions() const { return static_cast<int>(cells_.size()); }
    GridCell& cell(int position) { return cells_[position - 1]; }
    const GridCell& cell(int position) const { return cells_[position - 1]; }
    int position(int row, int column) const { return (row - 1) * columns_ + column; }  // row 1 = top
    GridCell* data() { return cells_.data(); }  // position p at index p - 1
    const GridCell* data() const { return cells_.data(); }

  private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<GridCell> cells_;
};

// Lays the result on the visible grid as the landed reels show it: result row 1 at the bottom, and
// a tall icon's value and special copied onto the rows it covers below it.
void landReels(const SpinModel& model, const ReelCombos& reelCombos, Grid& out);

// The landing as one pass for the spin's hot path: lays the grid exactly as landReels does and at
// the same time fills the column keys of the scoring by masks (see fillColumnKeys), counts the
// scatters fed in and what the first drawing of the landing effects will count. `columnKeys` holds
// kMaskedPositions entries and is filled only for models with `scoredByMasks`.
struct LandedSummary {
    int scatterIcons = 0;
    uint64_t countLanes = 0;  // unpack with unpackLandingCounts
};
LandedSummary landAndSummarize(const SpinModel& model, const ReelCombos& reelCombos, Grid& out,
                               uint8_t* columnKeys);

// The column keys (see fillColumnKeys) of a grid of up to 16 positions, cell k in byte k of the
// pair (lo holding cells 0 to 7); cells past the grid hold 0.
struct CompactKeys {
    uint64_t lo = 0;
    uint64_t hi = 0;
    void set(int cell, uint8_t key) {
        uint64_t& word = cell < 8 ? lo : hi;
        const int shift = 8 * (cell & 7);
        word = (word & ~(uint64_t{0xFF} << shift)) | static_cast<uint64_t>(key) << shift;
    }
};

// For the scoring by masks: per cell in column order (column by column, top row first), 0 for a
// wild, else the icon id. The grid has at most kMaskedPositions positions.
void fillColumnKeys(const Grid& grid, uint8_t* columnKeys);

// True when a spreading wild sits on the grid, so the scoring waits for its orbs.
bool hasSpreadingWild(const Grid& grid);

// Scatter icons fed in by this result (each id whose first role when fed is the scatter's; a wild
// or spreading wild that is also a scatter plays as a wild). Compare with `reels.scatterIconsNeeded`.
int countScatterIcons(const SpinModel& model, const ReelCombos& reelCombos);

// Makes the position a plain wild (`wild`, `showIcon`, multiplier 0), as an orb or the end of a spread does.
void turnIntoPlainWild(Grid& grid, int position);

}  // namespace slots
