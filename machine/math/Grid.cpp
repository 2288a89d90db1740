#include "machine/math/Grid.h"

#include "machine/math/LandingEffects.h"

namespace slots {

void Grid::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    cells_.resize(static_cast<size_t>(rows) * columns);
}

namespace {

// Lays the grid top row first, as the landed column settles: a tall icon is copied onto the rows
// it covers below it, and a covered row shows that copy, one row tall, so it never spreads further
// even when its own icon was tall. With kSummarize it also fills the keys and the counts.
template <bool kSummarize>
LandedSummary land(const SpinModel& model, const ReelCombos& reelCombos, Grid& out, uint8_t* key) {
    const int rows = model.rows;
    const int columns = model.columns;
    out.resize(rows, columns);
    GridCell* cells = out.data();
    const uint8_t* ids = reelCombos.ids().data();
    const IconLanding* icons = model.landing.data();
    const IconLanding* cover[64];  // per column: the tall icon covering the next rows
    int covering[64];              // per column: how many rows it still covers
    for (int c = 0; c < columns; ++c) covering[c] = 0;
    LandedSummary summary;
    for (int v = 0; v < rows; ++v) {
        const uint8_t* fedRow = ids + static_cast<size_t>(rows - 1 - v) * columns;  // result row R - v
        for (int c = 0; c < columns; ++c) {
            const IconLanding* fed = &icons[fedRow[c] - 1];
            const IconLanding* shown = fed;
            const bool covered = covering[c] > 0;
            if (covered) {
                shown = cover[c];
                --covering[c];
            } else if (fed->rowsTall > 1) {
                cover[c] = fed;
                covering[c] = fed->rowsTall - 1;
            }
            GridCell& cell = cells[v * columns + c];
            cell = shown->cell;
            cell.covered = covered;
            if constexpr (kSummarize) {
                key[v * columns + c] = shown->key;
                summary.countLanes += shown->countLanes;
                summary.scatterIcons += fed->fedScatter;  // fed in, covered or not
            }
        }
    }
    return summary;
}

}  // namespace

void landReels(const SpinModel& model, const ReelCombos& reelCombos, Grid& out) {
    land<false>(model, reelCombos, out, nullptr);
}

LandedSummary landAndSummarize(const SpinModel& model, const ReelCombos& reelCombos, Grid& out,
                               std::vector<uint8_t>& keys) {
    keys.resize(static_cast<size_t>(model.positions()));
    return land<true>(model, reelCombos, out, keys.data());
}

void buildScoringKeys(const Grid& grid, std::vector<uint8_t>& keys) {
    keys.resize(static_cast<size_t>(grid.positions()));
    const GridCell* cells = grid.data();
    for (int p = 0; p < grid.positions(); ++p) keys[p] = cells[p].isWild() ? 0 : cells[p].value;
}

bool hasSpreadingWild(const Grid& grid) {
    for (int p = 1; p <= grid.positions(); ++p)
        if (grid.cell(p).has(kWildSpread)) return true;
    return false;
}

int countScatterIcons(const SpinModel& model, const ReelCombos& reelCombos) {
    int n = 0;
    for (const uint8_t id : reelCombos.ids()) n += model.landing[id - 1].fedScatter;
    return n;
}

void turnIntoPlainWild(Grid& grid, int position) {
    GridCell& cell = grid.cell(position);
    cell.flags = kSpecialRecord | kWild | kShowIcon;
    cell.multiplier = 0;
}

}  // namespace slots
