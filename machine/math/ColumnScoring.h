#pragma once
// The scoring of a grid of 3 rows landed a column at a time (Spin.cpp's ThreeRowGrid), every line
// opening in the first column. Inline, so that the landing hands it each column's matches in
// registers: a group's matching cells in column k are one byte of that column's record, so no key
// is compared and the column steps depend on nothing but the column they read. The rest is
// scoreLinesByMasks's (Scoring.cpp): reach sets, the paying run by look-up, a wild-opened group
// walked line by line, winners recorded in payline order.
#include <cstdint>

#include "machine/math/Grid.h"
#include "machine/math/Scoring.h"
#include "machine/math/SpinModel.h"

namespace slots {

namespace detail {

// The lines of `group` (opening with a wild) walked one by one; each winner's run and paid icon
// go to out.wonRuns and its bit to walkedWinners.
void walkColumnGroup(const SpinModel& model, const Grid& grid, uint64_t group, uint64_t& walkedWinners,
                     bool& five, LineScore& out);

// The winners recorded in payline order (kColumns of 3 or 5): a walked line with what
// walkColumnGroup left, any other with the number of reach sets holding it as its run and its
// opener's key (from firstKeys) as its paid icon. The grid is read only when a wild shows.
void recordColumnWinners(const SpinModel& model, const Grid& grid, int columns, uint64_t winners,
                         uint64_t walkedWinners, const uint64_t* reach, uint32_t firstKeys, bool wildShows,
                         LineScore& out);

}  // namespace detail

// match[k]: column k's ColumnLanding::matches ([icon] the rows showing that icon or a wild);
// firstKeys: the first column's keys (ColumnLanding::keys), a group's symbol by opening row.
template <int kColumns>
inline void scoreLinesByColumnLandings(const SpinModel& model, const Grid& grid, const uint8_t* const* match,
                                       uint32_t firstKeys, bool wildShows, LineScore& out) {
    out.winningPaylines.clear();
    out.payoutSum = 0;
    const uint64_t* byColumn = model.linesThroughColumn.data();
    const uint8_t* payingRun = model.payingRunIndex.data();
    uint64_t walkedWinners = 0;
    uint64_t maskWinners = 0;
    bool five = false;
    uint64_t reach[kColumns + 1] = {};
#pragma GCC unroll 3
    for (int r = 0; r < 3; ++r) {
        const uint64_t group = model.rowOpenerLines[r];
        const unsigned symbol = firstKeys >> (8 * r) & 0xFF;
        if (symbol == 0) [[unlikely]] {
            detail::walkColumnGroup(model, grid, group, walkedWinners, five, out);
            continue;
        }
        uint64_t run[kColumns + 1];
        run[0] = group;
        reach[0] |= group;
#pragma GCC unroll 8
        for (int k = 1; k < kColumns; ++k) {
            run[k] = run[k - 1] & byColumn[(k << 3) + match[k][symbol]];
            reach[k] |= run[k];
        }
        run[kColumns] = 0;
        maskWinners |= run[payingRun[symbol]];
    }
    if (kColumns >= 5) five = five || (reach[4] & ~reach[5]) != 0;
    out.isFiveInARow = five;
    if (const uint64_t winners = maskWinners | walkedWinners; winners != 0) {
        // Copied here so that the reach sets stay in registers on the way (most spins win nothing).
        uint64_t reached[kColumns + 1];
#pragma GCC unroll 8
        for (int k = 0; k <= kColumns; ++k) reached[k] = reach[k];
        detail::recordColumnWinners(model, grid, kColumns, winners, walkedWinners, reached, firstKeys,
                                    wildShows, out);
    }
}

}  // namespace slots
