#include "machine/math/Grid.h"

namespace slots {

void Grid::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    cells_.resize(static_cast<size_t>(rows) * columns);
}

void landReels(const SpinModel& model, const ReelCombos& reelCombos, Grid& out) {
    const int rows = model.rows;
    const int columns = model.columns;
    out.resize(rows, columns);
    for (int r = 1; r <= rows; ++r) {
        const int visibleRow = rows - r + 1;
        for (int c = 1; c <= columns; ++c) {
            const IconInfo& icon = model.icon(reelCombos.at(r, c));
            GridCell& cell = out.cell(out.position(visibleRow, c));
            cell.value = static_cast<uint8_t>(reelCombos.at(r, c));
            cell.covered = false;
            cell.flags = icon.flags;
            cell.multiplier = icon.multiplier;
        }
    }
    if (!model.hasTallIcons) return;
    // Top to bottom, as the landed column does it: a covered row becomes a copy one row tall, so
    // it does not spread further even when its own icon was tall.
    for (int c = 1; c <= columns; ++c) {
        int tallness[64];
        for (int v = 1; v <= rows; ++v)
            tallness[v - 1] = model.icon(out.cell(out.position(v, c)).value).rowsTall;
        for (int v = 1; v < rows; ++v) {
            const GridCell top = out.cell(out.position(v, c));
            for (int k = 1; k < tallness[v - 1] && v + k <= rows; ++k) {
                GridCell& below = out.cell(out.position(v + k, c));
                below = top;
                below.covered = true;
                tallness[v + k - 1] = 1;
            }
        }
    }
}

bool hasSpreadingWild(const Grid& grid) {
    for (int p = 1; p <= grid.positions(); ++p)
        if (grid.cell(p).has(kWildSpread)) return true;
    return false;
}

int countScatterIcons(const SpinModel& model, const ReelCombos& reelCombos) {
    int n = 0;
    for (const uint8_t id : reelCombos.ids()) {
        const IconInfo& icon = model.icon(id);
        if (icon.has(kScatter) && !icon.has(kWild | kWildSpread)) ++n;
    }
    return n;
}

void turnIntoPlainWild(Grid& grid, int position) {
    GridCell& cell = grid.cell(position);
    cell.flags = kSpecialRecord | kWild | kShowIcon;
    cell.multiplier = 0;
}

}  // namespace slots
