#pragma once
// The draw's loop for the case of every real spin (no hook armed, nothing scripted, every column
// drawing through its marked table from at least 2 values), shared by getReelColumns and the spin's
// fused draw and landing so that there is one draw. It takes the numbers in the order the rules
// give (ReelDraw.cpp): per result row, bottom first, one real for the forced-row chance (and a whole
// number choosing the combination when it hits), then one whole number per column, left to right.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/core/Random.h"
#include "machine/math/SpinModel.h"

namespace slots::detail {

constexpr int kFastDrawColumns = 64;

// The forced-row chance as a bound on the 53 bits a real is made of (forcedRowBoundFor), as the
// model worked it out when built unless its chance or combinations changed since (a test or a tool
// may change them).
inline uint64_t forcedRowBound(const SpinModel& model) {
    if (std::bit_cast<uint64_t>(model.forcedResultPercentage) ==
            std::bit_cast<uint64_t>(model.forcedBoundChance) &&
        model.forcedComboCount == model.forcedBoundCount) [[likely]]
        return model.forcedBound;
    return forcedRowBoundFor(model.forcedResultPercentage, model.forcedComboCount);
}

// The spreading wilds of a draw put right once it is done: the first drawn (in `ids` order, the
// order drawn) stays, every later one becomes icon 1. Forced rows hold plain ids and are left alone.
inline void settleSpreadingWilds(uint8_t* ids, int positions) {
    bool drawn = false;
    for (int p = 0; p < positions; ++p) {
        if (!(ids[p] & 0x80)) continue;
        ids[p] = drawn ? 1 : ids[p] & 0x7F;
        drawn = true;
    }
}

// Draws the result into `ids` (result row 1 first), each id as its column's marked table gives it:
// a spreading wild keeps bit 7 until settleSpreadingWilds, which the caller runs once it has seen
// a marked id (one in 200 spins on the built-in machine). The test is left to the caller, which
// reads the ids anyway: in this loop, short of registers as it is, it would cost a spill per draw.
// kRows and kColumns, when not 0, are the model's, so the loop over the columns unrolls.
template <int kRows, int kColumns>
inline void drawMarkedRows(const SpinModel& model, engine::Random& random, uint8_t* ids) {
    const int rows = kRows > 0 ? kRows : model.rows;
    const int columns = kColumns > 0 ? kColumns : model.columns;
    constexpr int kSlots = kColumns > 0 ? kColumns : kFastDrawColumns;
    // In locals whose address never escapes, so that the stores of ids (bytes, which may alias
    // anything) do not make the compiler read them again.
    uint64_t range[kSlots];
    const uint8_t* table[kSlots];
    for (int c = 0; c < columns; ++c) {
        range[c] = static_cast<uint64_t>(model.reelColumns[c].total - 1);
        table[c] = model.reelColumns[c].marked.data() + 1;  // x runs from 1
    }
    const uint64_t forcedBound = forcedRowBound(model);
    engine::Random::Batch batch(random);
    // The columns unrolled, the rows not: unrolled both ways the loop runs short of registers and
    // spills the generator's words between draws.
#pragma GCC unroll 1
    for (int r = 0; r < rows; ++r) {
        uint8_t* row = ids + r * columns;
        if ((batch.next() >> 11) < forcedBound) [[unlikely]] {
            const auto k =
                std::clamp<int64_t>(batch.uniformInt(1, model.forcedComboCount), 1, model.forcedComboCount);
            std::copy_n(model.forcedCombos.data() + (k - 1) * columns, columns, row);
            continue;
        }
#pragma GCC unroll 16
        for (int c = 0; c < columns; ++c) row[c] = table[c][batch.below(range[c])];
    }
}

}  // namespace slots::detail
