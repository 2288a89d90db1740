#include "machine/math/Spin.h"

#include <bit>
#include <cstring>

#include "machine/math/ColumnScoring.h"
#include "machine/math/DrawLoop.h"

namespace slots {

namespace {

// What the landing left for the rest of the spin.
struct Landed {
    LandingCounts counts;
    int scatterIcons = 0;
};

// The spin after the landing: scored at the stop without a spreading wild (by scoreAtStop, with
// what the landing left for it), else after its orbs.
template <class ScoreAtStop>
void finishSpin(const SpinModel& model, engine::Random& random, double betAmount, const Landed& landed,
                ScoreAtStop&& scoreAtStop, SpinState& out) {
    out.scatterIcons = landed.scatterIcons;
    out.landed = landed.counts;
    out.hadSpreadingWild = out.landed.orbs > 0;
    out.orbs.orbsSent = out.orbs.bonusBadges = 0;
    out.orbs.minigameLanded = false;
    out.orbs.targets.clear();
    if (!out.hadSpreadingWild) {
        // Scored at the stop; the landing effects come 250 ms later and cannot change the win.
        scoreAtStop();
        out.bonusIcons = 0;
    } else {
        drawLandingEffects(out.grid, out.firstDrawing);
        resolveOrbs(out.grid, random, out.firstDrawing, out.orbs);
        out.bonusIcons = out.firstDrawing.bonusBadges + out.orbs.bonusBadges;
        checkWinningPaylines(model, out.grid, out.lines);
    }
    out.totalSpinWinnings = scoredLineWinnings(out.lines, betAmount, out.bonusIcons);
    out.minigameLanded = out.landed.minigameLanded || out.orbs.minigameLanded;
    out.diamondIcons = out.landed.diamondIcons;
    out.diamondChests = out.landed.diamondChests;
}

// The landing of a grid of kRows × kColumns ≤ 16 positions, unrolled, after the draw: lays every
// position, puts its column key in a word and adds its counts, with nothing read back but the ids
// just drawn. The same grid, keys and counts as landAndSummarize.
template <int kRows, int kColumns>
struct SmallGrid {
    static_assert(kRows * kColumns <= 16 && kRows <= 4 && kColumns <= kSmallGridColumns);
    static constexpr uint64_t kTall = ~uint64_t{0} << kSmallTallShift;

    const uint8_t* ids;  // result row 1 (the bottom row) first
    const SmallLanding* byColumn;
    GridCell* cells;          // top row first
    uint64_t lo = 0, hi = 0;  // the column keys (CompactKeys)
    uint64_t lanes = 0;

    unsigned idAt(int v, int c) const { return ids[(kRows - 1 - v) * kColumns + c]; }

    void land() {
#pragma GCC unroll 16
        for (int v = 0; v < kRows; ++v)
#pragma GCC unroll 16
            for (int c = 0; c < kColumns; ++c) {
                const SmallLanding& fed = byColumn[c * kSmallLandingStride + idAt(v, c)];
                cells[v * kColumns + c] = fed.cell;
                // A tall icon in the bottom row covers nothing.
                lanes += v == kRows - 1 ? fed.lanes & ~kTall : fed.lanes;
                const int k = c * kRows + v;
                (k < 8 ? lo : hi) |= static_cast<uint64_t>(fed.key) << (8 * (k & 7));
            }
        if (const uint64_t tall = lanes >> kSmallTallShift; tall != 0) [[unlikely]]
            coverTallIcons(tall);
    }

    // The rule of TallIcons.h in column c: going down, a row is covered while the last tall icon
    // seen has rows left to cover, and otherwise may start one of its own. A covered row shows and
    // counts as the icon covering it; its scatter counts as fed in. The column is rewritten whole,
    // without a branch per row: whether a row is covered is as unforeseeable as the draw.
    void coverColumn(int c, uint64_t* keys) {
        const SmallLanding* column = byColumn + c * kSmallLandingStride;
        unsigned shown = idAt(0, c);
        unsigned rest = column[shown].rowsTall - 1u;  // rows the icon shown still covers
#pragma GCC unroll 4
        for (int v = 1; v < kRows; ++v) {
            const unsigned id = idAt(v, c);
            const unsigned covered = rest > 0;
            const unsigned mask = 0u - covered;
            shown = id ^ ((id ^ shown) & mask);
            rest = ((rest - 1) & mask) | ((column[id].rowsTall - 1u) & ~mask);
            const SmallLanding& by = column[shown];
            GridCell& cell = cells[v * kColumns + c];
            cell = by.cell;
            cell.covered = covered != 0;
            lanes += (by.lanes & kSmallLandingBytes) - (column[id].lanes & kSmallLandingBytes);
            const int k = c * kRows + v, shift = 8 * (k & 7);
            keys[k >> 3] = (keys[k >> 3] & ~(uint64_t{0xFF} << shift)) | uint64_t{by.key} << shift;
        }
    }

    // The columns holding a tall icon above the bottom row (two bits per column in `tall`).
    [[gnu::noinline]] void coverTallIcons(uint64_t tall) {
        uint64_t keys[2] = {lo, hi};
        lanes &= ~kTall;
        do {
            const int c = std::countr_zero(tall) / 2;
            tall &= ~(uint64_t{3} << (2 * c));
            coverColumn(c, keys);
        } while (tall != 0);
        lo = keys[0], hi = keys[1];
    }
};

// The landing of a grid of 3 rows, a column at a time from the model's column landings: the same
// grid and counts as SmallGrid, with no branch on the tall icons. Each column's matches are kept
// for the scoring (ColumnScoring.h).
template <int kColumns>
struct ThreeRowGrid {
    const uint8_t* ids;  // result row 1 (the bottom row) first
    const ColumnLanding* columns;
    const GridCell* landedCells;
    GridCell* cells;  // top row first
    uint64_t lanes = 0;
    unsigned index[kColumns]{};
    const uint8_t* match[kColumns]{};
    uint32_t firstKeys = 0;
    unsigned marks = 0;  // the ids ORed: bit 7 when a spreading wild is still marked
    unsigned wilds = 0;  // the columns' wild rows ORed: not 0 when a wild shows

    void land() {
        lanes = marks = wilds = 0;
#pragma GCC unroll 8
        for (int c = 0; c < kColumns; ++c) {
            const unsigned top = ids[2 * kColumns + c], middle = ids[kColumns + c], bottom = ids[c];
            marks |= top | middle | bottom;
            // Masked so that a marked id still reads a record; the landing is then made again.
            index[c] = (top << 8 | middle << 4 | bottom) & 0xFFF;
            const ColumnLanding& column = columns[index[c]];
            match[c] = column.matches;
            if (c == 0) firstKeys = column.keys;
            lanes += column.lanes;
            wilds |= column.wilds;
        }
    }

    void layCells() {
#pragma GCC unroll 8
        for (int c = 0; c < kColumns; ++c) {
            const ColumnLanding& column = columns[index[c]];
#pragma GCC unroll 3
            for (int v = 0; v < 3; ++v) cells[v * kColumns + c] = landedCells[column.cells[v]];
        }
    }
};

// The counts a small grid's landing left in bytes, and the scoring at the stop, handed to the rest
// of the spin.
template <class LandedGrid, class ScoreAtStop>
void finishSmall(const SpinModel& model, engine::Random& random, double betAmount, const LandedGrid& grid,
                 ScoreAtStop&& scoreAtStop, SpinState& out) {
    auto lane = [&grid](SmallLane at) { return static_cast<int>(grid.lanes >> (8 * at) & 0xFF); };
    Landed landed;
    landed.counts.bonusBadges = lane(kBonusByte);
    landed.counts.orbs = lane(kOrbByte);
    landed.counts.diamondIcons = lane(kDiamondByte);
    landed.counts.diamondChests = lane(kChestByte);
    landed.counts.minigameLanded = lane(kMinigameByte) > 0;
    landed.scatterIcons = lane(kScatterByte);
    finishSpin(model, random, betAmount, landed, scoreAtStop, out);
}

// The spins of every day (no hook, nothing scripted, every column through its marked table) on a
// grid of up to 16 positions: the draw of getReelColumns, the landing unrolled (a column at a time
// on 3 rows when the model has column landings), and what the landing found handed to the scoring
// in registers.
template <int kRows, int kColumns>
void playSmall(const SpinModel& model, engine::Random& random, double betAmount, SpinState& out) {
    out.reelCombos.resize(kRows, kColumns);
    out.grid.resize(kRows, kColumns);
    uint8_t* ids = out.reelCombos.mutableIds();
    detail::drawMarkedRows<kRows, kColumns>(model, random, ids);
    if constexpr (kRows == 3) {
        if (!model.columnLanding.empty()) {
            ThreeRowGrid<kColumns> grid{ids, model.columnLanding.data(), model.landedCells.data(),
                                        out.grid.data()};
            grid.land();
            if (grid.marks & 0x80) [[unlikely]] {
                detail::settleSpreadingWilds(ids, kRows * kColumns);
                grid.land();
            }
            // Without a wild or a spreading icon, neither the scoring nor the orbs read a cell
            // (SpinState::layGrid).
            if (out.layGrid || grid.wilds != 0 || (grid.lanes >> (8 * kOrbByte) & 0xFF) != 0) grid.layCells();
            auto score = [&] {
                scoreLinesByColumnLandings<kColumns>(model, out.grid, grid.match, grid.firstKeys,
                                                     grid.wilds != 0, out.lines);
            };
            return finishSmall(model, random, betAmount, grid, score, out);
        }
    }
    detail::settleSpreadingWilds(ids, kRows * kColumns);
    SmallGrid<kRows, kColumns> grid{ids, model.smallLanding.data(), out.grid.data()};
    grid.land();
    const CompactKeys keys{grid.lo, grid.hi};
    std::memcpy(out.lines.columnKeys.data(), &keys, sizeof keys);
    auto score = [&] { scoreLinesByKeyWords(model, out.grid, keys, out.lines); };
    finishSmall(model, random, betAmount, grid, score, out);
}

}  // namespace

DebugHooks playSpin(const SpinModel& model, engine::Random& random, DebugHooks hooks, double betAmount,
                    SpinState& out) {
    if (model.smallGridShape != 0 && !hooks.any() && !random.hasScript()) {
        switch (model.smallGridShape) {
            case 305:
                return playSmall<3, 5>(model, random, betAmount, out), hooks;
            case 303:
                return playSmall<3, 3>(model, random, betAmount, out), hooks;
            case 404:
                return playSmall<4, 4>(model, random, betAmount, out), hooks;
        }
    }
    hooks = getReelColumns(model, random, hooks, out.reelCombos);
    const LandedSummary summary =
        landAndSummarize(model, out.reelCombos, out.grid, out.lines.columnKeys.data());
    Landed landed;
    landed.counts = unpackLandingCounts(summary.countLanes);
    landed.scatterIcons = summary.scatterIcons;
    auto score = [&] {
        if (model.scoredByMasks)
            scoreLinesByMasks(model, out.grid, out.lines.columnKeys.data(), out.lines);
        else
            scoreLinesByWalking(model, out.grid, out.lines);
    };
    finishSpin(model, random, betAmount, landed, score, out);
    return hooks;
}

}  // namespace slots
