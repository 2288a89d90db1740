#include "machine/math/Grid.h"

#include <algorithm>

#include "machine/math/LandingEffects.h"
#include "machine/math/TallIcons.h"

namespace slots {

namespace {

// Lays the grid as the landed reels show it: each visible row shows its result row, and then the
// tall icons cover the rows below them (TallIcons.h). With kSummarize it also fills the column keys
// and the counts.
template <bool kSummarize>
LandedSummary land(const SpinModel& model, const ReelCombos& reelCombos, Grid& out, uint8_t* key) {
    const int rows = model.rows;
    const int columns = model.columns;
    out.resize(rows, columns);
    GridCell* cells = out.data();
    const uint8_t* ids = reelCombos.ids().data();
    const IconLanding* icons = model.landing.data();
    const bool keyed = kSummarize && model.scoredByMasks;
    uint64_t lanes = 0;
    int scatters = 0;
    uint64_t tall = 0;  // the columns (bit c - 1 for column c, the last bit for the rest) with a tall icon
    for (int v = 0; v < rows; ++v) {
        const uint8_t* fedRow = ids + static_cast<size_t>(rows - 1 - v) * columns;  // result row R - v
        GridCell* rowCells = cells + static_cast<size_t>(v) * columns;
        for (int c = 0; c < columns; ++c) {
            const IconLanding& fed = icons[fedRow[c] - 1];
            rowCells[c] = fed.cell;
            tall |= static_cast<uint64_t>(fed.rowsTall > 1) << std::min(c, 63);
            if constexpr (kSummarize) {
                if (keyed) key[c * rows + v] = fed.key;
                lanes += fed.countLanes;
                scatters += fed.fedScatter;  // fed in, covered or not
            }
        }
    }
    if (tall != 0) {
        for (int c = 0; c < columns; ++c) {
            if (c < 63 && !(tall >> c & 1)) continue;
            detail::coverBelowTallIcons(model, ids, cells, c,
                                        [&](const IconLanding& fed, const IconLanding& hidden, int below) {
                                            if constexpr (kSummarize) {
                                                lanes += fed.countLanes - hidden.countLanes;
                                                if (keyed) key[c * rows + below] = fed.key;
                                            }
                                        });
        }
    }
    LandedSummary summary;
    summary.countLanes = lanes;
    summary.scatterIcons = scatters;
    return summary;
}

}  // namespace

void landReels(const SpinModel& model, const ReelCombos& reelCombos, Grid& out) {
    land<false>(model, reelCombos, out, nullptr);
}

LandedSummary landAndSummarize(const SpinModel& model, const ReelCombos& reelCombos, Grid& out,
                               uint8_t* columnKeys) {
    return land<true>(model, reelCombos, out, columnKeys);
}

void fillColumnKeys(const Grid& grid, uint8_t* columnKeys) {
    const int rows = grid.rows(), columns = grid.columns();
    const GridCell* cells = grid.data();
    for (int c = 0; c < columns; ++c)
        for (int v = 0; v < rows; ++v) {
            const GridCell& cell = cells[v * columns + c];
            columnKeys[c * rows + v] = cell.isWild() ? 0 : cell.value;
        }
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
