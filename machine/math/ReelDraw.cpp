// The draw of a spin's result. It takes its random numbers in a fixed order, so a seed or a
// script of values replays it exactly: per result row (bottom first), one real for the forced-row
// chance when no hook is armed (and a whole number choosing the combination when it hits), then
// one whole number per weighted position, left to right. Hooked positions draw nothing.
#include "machine/math/ReelDraw.h"

#include <algorithm>

#include "machine/math/DrawLoop.h"

namespace slots {

std::span<const uint8_t> ReelCombos::row(int row) const {
    return {ids_.data() + index(row, 1), static_cast<size_t>(columns_)};
}

namespace {

inline int drawFrom(const ReelColumn& col, engine::Random& random) {
    const int64_t x = random.uniformInt(1, col.total - 1);
    if (x >= 0 && x < static_cast<int64_t>(col.lookup.size())) return col.lookup[static_cast<size_t>(x)];
    // A scripted value outside 1..total-1 still lands on an icon of this column.
    const auto it = std::upper_bound(col.prefix.begin(), col.prefix.end(), x);
    if (it == col.prefix.end()) return col.maxReelNumber;
    return static_cast<int>(it - col.prefix.begin()) + 1;
}

// The draw with no hook armed and nothing scripted, the case of every real spin: the same numbers
// in the same order as the general loop below, drawn through a Batch so that the generator's
// state stays in registers while the ids are stored.
using detail::kFastDrawColumns;

// Every column through its marked table, each drawing from at least 2 values: one load per position.
void drawMarked(const SpinModel& model, engine::Random& random, uint8_t* ids) {
    if (model.rows == 3 && model.columns == 5)
        detail::drawMarkedRows<3, 5>(model, random, ids);
    else
        detail::drawMarkedRows<0, 0>(model, random, ids);
    detail::settleSpreadingWilds(ids, model.positions());
}

template <bool kAllLookedUp>
void drawPlain(const SpinModel& model, engine::Random& random, uint8_t* ids) {
    const int rows = model.rows;
    const int columns = model.columns;
    // What each column's draw reads, in locals: the generator's state then never waits on a reload.
    uint64_t top[kFastDrawColumns];
    const uint8_t* lookup[kFastDrawColumns];
    for (int c = 0; c < columns; ++c) {
        top[c] = static_cast<uint64_t>(model.reelColumns[c].total - 1);
        lookup[c] = model.reelColumns[c].lookup.data();
    }
    const uint8_t* spreads = model.spreadsById.data();
    const double forcedChance = model.forcedComboCount > 0 ? model.forcedResultPercentage : -1;
    bool spreadingWildDrawn = false;
    {
        engine::Random::Batch batch(random);
        for (int r = 0; r < rows; ++r) {
            uint8_t* row = ids + r * columns;
            // The chance is drawn for every row, as the general loop does, even with no combos.
            if (batch.uniformReal() < forcedChance) [[unlikely]] {
                const auto k = std::clamp<int64_t>(batch.uniformInt(1, model.forcedComboCount), 1,
                                                   model.forcedComboCount);
                std::copy_n(model.forcedCombos.data() + (k - 1) * columns, columns, row);
                continue;
            }
            for (int c = 0; c < columns; ++c) {
                // As uniformInt(1, total - 1), which draws nothing when that is 1.
                const uint64_t x = top[c] > 1 ? 1 + batch.below(top[c]) : 1;
                int id;
                if constexpr (kAllLookedUp) {
                    id = lookup[c][x];
                } else {
                    const ReelColumn& col = model.reelColumns[c];
                    if (x < col.lookup.size()) {
                        id = col.lookup[static_cast<size_t>(x)];
                    } else {
                        const auto it =
                            std::upper_bound(col.prefix.begin(), col.prefix.end(), static_cast<int64_t>(x));
                        id = it == col.prefix.end() ? col.maxReelNumber
                                                    : static_cast<int>(it - col.prefix.begin()) + 1;
                    }
                }
                if (spreads[id]) [[unlikely]] {
                    if (spreadingWildDrawn) id = 1;
                    spreadingWildDrawn = true;
                }
                row[c] = static_cast<uint8_t>(id);
            }
        }
    }
}

}  // namespace

int drawWeightedIcon(const SpinModel& model, int column, engine::Random& random) {
    return drawFrom(model.column(column), random);
}

DebugHooks getReelColumns(const SpinModel& model, engine::Random& random, DebugHooks hooks, ReelCombos& out) {
    const int rows = model.rows;
    const int columns = model.columns;
    out.resize(rows, columns);
    if (!hooks.any() && !random.hasScript() && columns <= kFastDrawColumns) {
        if (model.allColumnsMarked)
            drawMarked(model, random, out.mutableIds());
        else if (model.allColumnsLookedUp)
            drawPlain<true>(model, random, out.mutableIds());
        else
            drawPlain<false>(model, random, out.mutableIds());
        return hooks;
    }
    auto put = [&out](int r, int c, int id) { out.set(r, c, id); };
    bool spreadingWildDrawn = false;
    for (int r = 1; r <= rows; ++r) {
        if (!hooks.any() && random.uniformReal() < model.forcedResultPercentage &&
            model.forcedComboCount > 0) {
            const auto k =
                std::clamp<int64_t>(random.uniformInt(1, model.forcedComboCount), 1, model.forcedComboCount);
            const auto combo = model.forcedCombo(static_cast<int>(k));
            for (int c = 1; c <= columns; ++c) put(r, c, combo[c - 1]);
            continue;
        }
        for (int c = 1; c <= columns; ++c) {
            if (hooks.isDebugMinigame) {
                hooks.isDebugMinigame = false;
                if (model.lastMinigameIcon > 0) {
                    put(r, c, model.lastMinigameIcon);
                    continue;
                }
            }
            if ((hooks.isDebugFiveRow || hooks.isDebugMegaWin) && r == 2) {
                put(r, c, hooks.isDebugMegaWin ? model.megaWinIcon : 1);
                if (c == columns) hooks.isDebugFiveRow = hooks.isDebugMegaWin = false;
                continue;
            }
            if (hooks.isDebugFreeSpins && r == 3) {
                // Cleared after column C - 1, so the last column is drawn normally: one scatter short.
                const bool scatter = c <= columns - 1 && model.lastScatterIcon > 0;
                if (c >= columns - 1) hooks.isDebugFreeSpins = false;
                if (scatter) {
                    put(r, c, model.lastScatterIcon);
                    continue;
                }
            }
            int id = drawFrom(model.reelColumns[c - 1], random);
            if (model.icon(id).has(kWildSpread)) {
                if (spreadingWildDrawn)
                    id = 1;
                else
                    spreadingWildDrawn = true;
            }
            put(r, c, id);
        }
    }
    return hooks;
}

}  // namespace slots
