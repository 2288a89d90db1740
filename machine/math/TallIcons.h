#pragma once
// The landing's rule for tall icons, shared by the landing (Grid.cpp) and the spin's fused draw and
// landing (Spin.cpp): in a column with a tall icon, the rows it covers below it (top row first, as
// the column settles) show that icon instead, one row tall, so a covered row never spreads further
// even when its own icon was tall.
#include <cstdint>

#include "machine/math/GridCell.h"
#include "machine/math/SpinModel.h"

namespace slots::detail {

// Covers the rows below the tall icons of 0-based column c. `ids` is the result (result row 1
// first), `cells` the grid (top row first). onCover(fed, hidden, row) is called for each covered
// 0-based visible row with the tall icon and the icon it hides.
template <class OnCover>
void coverBelowTallIcons(const SpinModel& model, const uint8_t* ids, GridCell* cells, int c,
                         OnCover&& onCover) {
    const int rows = model.rows;
    const int columns = model.columns;
    const IconLanding* icons = model.landing.data();
    for (int v = 0; v < rows;) {
        const IconLanding& fed = icons[ids[static_cast<size_t>(rows - 1 - v) * columns + c] - 1];
        if (fed.rowsTall <= 1) {
            ++v;
            continue;
        }
        for (int k = 1; k < fed.rowsTall && v + k < rows; ++k) {
            const int below = v + k;
            GridCell& cell = cells[static_cast<size_t>(below) * columns + c];
            onCover(fed, icons[ids[static_cast<size_t>(rows - 1 - below) * columns + c] - 1], below);
            cell = fed.cell;
            cell.covered = true;
        }
        v += fed.rowsTall;
    }
}

}  // namespace slots::detail
