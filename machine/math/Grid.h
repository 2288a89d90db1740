#pragma once
#include <cstdint>
#include <vector>

#include "machine/math/ReelDraw.h"
#include "machine/math/SpinModel.h"

namespace slots {

// One visible position after the stop: the icon id and its `special`, which the landing effects
// and the orbs change during the spin (the id never changes).
struct GridCell {
    uint8_t value = 0;
    bool covered = false;  // hidden under a tall icon above it, holding that icon's value and special
    uint16_t flags = 0;
    double multiplier = 0;
    bool has(uint16_t flag) const { return (flags & flag) != 0; }
    bool isWild() const { return has(kWild); }
};

// `tmpReelIcons`: the visible grid by position 1 to R × C, row by row from the top-left.
class Grid {
  public:
    void resize(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int positions() const { return static_cast<int>(cells_.size()); }
    GridCell& cell(int position) { return cells_[position - 1]; }
    const GridCell& cell(int position) const { return cells_[position - 1]; }
    int position(int row, int column) const { return (row - 1) * columns_ + column; }  // row 1 = top

  private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<GridCell> cells_;
};

// Lays the result on the visible grid as the landed reels show it: result row 1 at the bottom, and
// a tall icon's value and special copied onto the rows it covers below it.
void landReels(const SpinModel& model, const ReelCombos& reelCombos, Grid& out);

// True when a spreading wild sits on the grid, so the scoring waits for its orbs.
bool hasSpreadingWild(const Grid& grid);

// Scatter icons fed in by this result (each id whose first role when fed is the scatter's; a wild
// or spreading wild that is also a scatter plays as a wild). Compare with `reels.scatterIconsNeeded`.
int countScatterIcons(const SpinModel& model, const ReelCombos& reelCombos);

// Makes the position a plain wild (`wild`, `showIcon`, multiplier 0), as an orb or the end of a spread does.
void turnIntoPlainWild(Grid& grid, int position);

}  // namespace slots
