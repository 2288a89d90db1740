// Payline scoring. Each payline is walked from its first column while the icons match the line's
// symbol; a wild matches anything, and a line that opens with wilds takes the first plain icon as
// its symbol. Every payline is recorded once, with the length of its run; it wins when its symbol's
// minimum count is reached.
//
// This game's rule for a line of nothing but wilds (every column wild, whatever the number of
// columns): it pays as the first wild icon that does not spread, for the whole line, times the
// line's multiplier sum, and it is that wild's minimum that decides whether it pays. So a line
// opened by a spreading wild, or by an icon an orb turned wild (both keep their own icon id, which
// may have no pay row), followed by wilds pays what the player sees: a row of WILD badges. Checking
// the opener's own minimum instead would let a star or bonus icon turned wild cancel the line.
// When the machine has no such wild, the line pays as its opener.
#include "machine/math/Scoring.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace slots {

namespace {

struct Run {
    int count;
    int value;
    bool allWild;
};

// The step-by-step walk of one line over the grid: the first icon sets the symbol unless it is a
// wild; while the symbol is unsettled the first plain icon settles it; the run goes on while icons
// are unsettled, wild or equal to the symbol.
Run walkLine(const Grid& grid, std::span<const int16_t> P) {
    const int columns = static_cast<int>(P.size());
    const GridCell& first = grid.cell(P[0]);
    int value = first.value;
    const bool firstIsWild = first.isWild();
    bool settled = !firstIsWild;
    int wilds = firstIsWild ? 1 : 0;
    int count = 1;
    for (int j = 1; j < columns; ++j) {
        const GridCell& cur = grid.cell(P[j]);
        const bool curIsWild = cur.isWild();
        wilds += curIsWild;
        if (!curIsWild && firstIsWild && !settled) {
            value = cur.value;
            settled = true;
        }
        if (!settled || curIsWild || cur.value == value) {
            ++count;
        } else {
            return {count, value, false};
        }
    }
    return {count, value, wilds == columns};
}

// The icon whose pay row an all-wild line uses (the rule above).
int paidIcon(const SpinModel& model, const Run& run) {
    return run.allWild && model.allWildIcon > 0 ? model.allWildIcon : run.value;
}

// Records a winner. With kColumns known (the masks' unrolled shapes), `wilds` holds the grid's wild
// cells in column order: a line through none of them (nine winners in ten on the built-in
// machine) has the multiplier 1 without reading the grid. Otherwise the wilds' multipliers are
// summed over every column, the cells past the run and the plain icons adding +0.0, which leaves
// the sum as the rules make it: the run's length is as unforeseeable as the draw, and a branch per
// cell would guess it wrong one winner in two.
template <int kColumns = 0>
void recordWin(const SpinModel& model, const Grid& grid, int payline, int count, int paid, LineScore& out,
               uint64_t wilds = 0) {
    const std::span<const int16_t> P = model.payline(payline);
    double multiplierSum = 0;
    double payout;
    if constexpr (kColumns > 0) {
        if ((wilds & model.lineCells[static_cast<size_t>(payline) - 1]) != 0) {
            const GridCell* cells = grid.data() - 1;  // indexed by grid position
#pragma GCC unroll 16
            for (int j = 0; j < kColumns; ++j) {
                const GridCell& cell = cells[P[j]];
                const uint64_t use = 0 - static_cast<uint64_t>((j < count) & cell.isWild());
                multiplierSum += std::bit_cast<double>(std::bit_cast<uint64_t>(cell.multiplier) & use);
            }
        }
        multiplierSum = multiplierSum == 0 ? 1.0 : multiplierSum;
        // paid is an icon id and count a run of 1 to kColumns here: pay()'s range checks pass.
        payout = model.linePay[static_cast<size_t>(paid - 1) * (kColumns + 1) + count] * multiplierSum;
    } else {
        for (int j = 0; j < count; ++j) {
            const GridCell& cell = grid.cell(P[j]);
            if (cell.isWild()) multiplierSum += cell.multiplier;
        }
        if (multiplierSum == 0) multiplierSum = 1;
        payout = model.pay(paid, count) * multiplierSum;
    }
    WinningLine line;
    line.payline = payline;
    line.reelsInARow = count;
    line.paylineMultiplier = multiplierSum;
    line.firstIconValue = paid;
    line.colorIndex = static_cast<int>(out.winningPaylines.size());
    line.payout = payout;
    line.positions = P;
    out.winningPaylines.push_back(line);
    out.payoutSum += payout;
}

bool pays(const SpinModel& model, int icon, int count) {
    const int minimum = model.minComboForPayout[icon - 1];
    return minimum != 0 && minimum <= count;
}

// The lines of a group that opens with a wild, walked one by one: each winner's run and paid icon
// go to wonRuns and its bit to walkedWinners.
inline void walkGroup(const SpinModel& model, const Grid& grid, uint64_t group, uint32_t* wonRuns,
                      uint64_t& walkedWinners, bool& five) {
    for (uint64_t lines = group; lines != 0; lines &= lines - 1) {
        const int l = std::countr_zero(lines);
        const Run run = walkLine(grid, model.payline(l + 1));
        five = five || run.count == 5;
        const int paid = paidIcon(model, run);
        if (!pays(model, paid, run.count)) continue;
        walkedWinners |= 1ULL << l;
        wonRuns[l] = static_cast<uint32_t>(run.count) | static_cast<uint32_t>(paid) << 16;
    }
}

// Records the winners in payline order: a walked line with the run and paid icon it left in
// wonRuns, any other with the number of reach sets holding it as its run and openerIcon(l) as its
// paid icon.
template <int kColumns, class OpenerIcon>
void recordWinners(const SpinModel& model, const Grid& grid, uint64_t winners, uint64_t walkedWinners,
                   const uint64_t* reach, int columns, const uint32_t* wonRuns, uint64_t wilds,
                   OpenerIcon&& openerIcon, LineScore& out) {
    for (; winners != 0; winners &= winners - 1) {
        const int l = std::countr_zero(winners);
        if (walkedWinners >> l & 1) {
            recordWin<kColumns>(model, grid, l + 1, static_cast<int>(wonRuns[l] & 0xFFFF),
                                static_cast<int>(wonRuns[l] >> 16), out, wilds);
            continue;
        }
        int count = 0;
        for (int k = 0; k < columns; ++k) count += static_cast<int>(reach[k] >> l & 1);
        recordWin<kColumns>(model, grid, l + 1, count, openerIcon(l), out, wilds);
    }
}

// The column keys as the masks read them: the key of a cell, and the cells holding a key as bits.
// In memory, in 16-cell chunks (kChunks of them when not 0).
template <int kChunks>
struct KeyBytes {
    const uint8_t* keys;
    int chunks;
    uint8_t at(int cell) const { return keys[cell]; }
    uint64_t holding(uint8_t key) const {
        const int n = kChunks > 0 ? kChunks : chunks;
#if defined(__SSE2__)
        const __m128i k = _mm_set1_epi8(static_cast<char>(key));
        uint64_t bits = 0;
        for (int i = 0; i < n; ++i) {
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * i));
            bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k))))
                    << (16 * i);
        }
        return bits;
#else
        uint64_t bits = 0;
        for (int i = 0; i < 16 * n; ++i) bits |= static_cast<uint64_t>(keys[i] == key) << i;
        return bits;
#endif
    }
};

// Up to 16 cells held in two words, as the fused landing leaves them: nothing goes through memory.
struct KeyWords {
    explicit KeyWords(const CompactKeys& k)
        : lo(k.lo),
          hi(k.hi)
#if defined(__SSE2__)
          ,
          v(_mm_set_epi64x(static_cast<int64_t>(k.hi), static_cast<int64_t>(k.lo)))
#endif
    {
    }
    uint64_t lo, hi;
#if defined(__SSE2__)
    __m128i v;
#endif
    uint8_t at(int cell) const {
        return static_cast<uint8_t>(cell < 8 ? lo >> (8 * cell) : hi >> (8 * (cell - 8)));
    }
    uint64_t holding(uint8_t key) const {
#if defined(__SSE2__)
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(key)))));
#else
        uint64_t bits = 0;
        for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(at(i) == key) << i;
        return bits;
#endif
    }
};

// Scoring by masks. Lines that share their first cell share its symbol, and so the cells that
// match it: that icon's cells and the wilds, one mask. Column by column, the lines of the group
// still running are those that also pass through a matching cell of the next column, which is an
// OR of the line sets of those few cells; the lines that drop out have run exactly that far. A
// group that opens with a wild is walked line by line (about one spin in 50 on the built-in
// machine). Winners are kept as bits and recorded in payline order.
// kRows and kColumns, when not 0, are the machine's, so the column steps unroll.
template <int kRows, int kColumns, class Keys>
void scoreByMasks(const SpinModel& model, const Grid& grid, const Keys& keys, LineScore& out) {
    out.winningPaylines.clear();
    out.payoutSum = 0;
    const int rows = kRows > 0 ? kRows : model.rows;
    const int columns = kColumns > 0 ? kColumns : model.columns;
    const uint64_t columnCells = rows >= 64 ? ~0ULL : (1ULL << rows) - 1;
    const uint64_t wilds = keys.holding(0);
    const uint64_t* through = model.linesThrough.data();
    const uint64_t* byColumn = model.linesThroughColumn.data();
    const int* minimumOf = model.minComboForPayout.data() - 1;  // indexed by icon id
    uint32_t* wonRuns = out.wonRuns.data();
    uint64_t walkedWinners = 0;  // winners whose run and paid icon are in wonRuns
    bool five = false;
    auto keep = [&](uint64_t lines, int count, int paid) {
        walkedWinners |= lines;
        for (; lines != 0; lines &= lines - 1)
            wonRuns[std::countr_zero(lines)] = static_cast<uint32_t>(count) | static_cast<uint32_t>(paid)
                                                                                  << 16;
    };
    if (!model.linesThroughColumn.empty()) {
        // Every column's step without a branch: reach[k] holds the lines (of every group not
        // walked) whose first k + 1 cells match, so a line's run is the number of reach sets
        // holding it and the lines that ran exactly k + 1 are reach[k] & ~reach[k + 1]. A group
        // wins on the lines still running at its symbol's minimum.
        constexpr int kReach = kColumns > 0 ? kColumns + 1 : kMaskedPositions + 1;
        uint64_t reach[kReach];
        for (int k = 0; k <= columns; ++k) reach[k] = 0;
        const uint8_t* payingRun = model.payingRunIndex.data();
        uint64_t maskWinners = 0;
        auto runGroup = [&](uint64_t group, uint8_t symbol) {
            if (symbol == 0) [[unlikely]] {
                walkGroup(model, grid, group, wonRuns, walkedWinners, five);
                return;
            }
            const uint64_t matching = keys.holding(symbol) | wilds;
            // run[k]: the group's lines whose first k + 1 cells match; run[columns] is empty, for
            // a symbol that never pays.
            uint64_t run[kReach];
            run[0] = group;
            reach[0] |= group;
            for (int k = 1; k < columns; ++k) {
                run[k] = run[k - 1] & byColumn[(k << rows) + ((matching >> (k * rows)) & columnCells)];
                reach[k] |= run[k];
            }
            run[columns] = 0;
            maskWinners |= run[payingRun[symbol]];
        };
        if (kRows > 0 && model.openersInFirstColumn) {
            // Every line opens in the first column: one group per row, its symbol at a known cell.
            for (int r = 0; r < rows; ++r) runGroup(model.rowOpenerLines[r], keys.at(r));
        } else {
            for (int g = 0; g < model.openerCount; ++g)
                runGroup(model.openerLines[g], keys.at(model.openerCell[g]));
        }
        if (columns >= 5) five = five || (reach[4] & ~reach[5]) != 0;
        recordWinners<kColumns>(
            model, grid, maskWinners | walkedWinners, walkedWinners, reach, columns, wonRuns, wilds,
            [&](int l) { return keys.at(model.lineOpenerCell[l]); }, out);
        out.isFiveInARow = five;
        return;
    }
    for (int g = 0; g < model.openerCount; ++g) {
        const uint64_t group = model.openerLines[g];
        const uint8_t symbol = keys.at(model.openerCell[g]);
        if (symbol == 0) {
            walkGroup(model, grid, group, wonRuns, walkedWinners, five);
            continue;
        }
        const uint64_t matching = keys.holding(symbol) | wilds;
        const int minimum = minimumOf[symbol];
        uint64_t running = group;  // lines whose first `count` cells all match
        int count = 1;
        for (; count < columns && running != 0; ++count) {
            uint64_t next = 0;
            const int first = count * rows;
            for (uint64_t cells = (matching >> first) & columnCells; cells != 0; cells &= cells - 1)
                next |= through[first + std::countr_zero(cells)];
            next &= running;
            if (const uint64_t ended = running & ~next; ended != 0) {
                five = five || count == 5;
                if (minimum != 0 && minimum <= count) keep(ended, count, symbol);
            }
            running = next;
        }
        if (running != 0) {  // ran the whole line
            five = five || columns == 5;
            if (minimum != 0 && minimum <= columns) keep(running, columns, symbol);
        }
    }
    for (uint64_t winners = walkedWinners; winners != 0; winners &= winners - 1) {
        const int l = std::countr_zero(winners);
        recordWin(model, grid, l + 1, static_cast<int>(wonRuns[l] & 0xFFFF),
                  static_cast<int>(wonRuns[l] >> 16), out);
    }
    out.isFiveInARow = five;
}

}  // namespace

namespace detail {

void walkColumnGroup(const SpinModel& model, const Grid& grid, uint64_t group, uint64_t& walkedWinners,
                     bool& five, LineScore& out) {
    walkGroup(model, grid, group, out.wonRuns.data(), walkedWinners, five);
}

void recordColumnWinners(const SpinModel& model, const Grid& grid, int columns, uint64_t winners,
                         uint64_t walkedWinners, const uint64_t* reach, uint32_t firstKeys, bool wildShows,
                         LineScore& out) {
    uint64_t wilds = 0;  // the grid's wild cells in column order, as model.lineCells
    if (wildShows) {
        for (int c = 0; c < columns; ++c)
            for (int v = 0; v < 3; ++v)
                wilds |= static_cast<uint64_t>(grid.data()[v * columns + c].isWild()) << (3 * c + v);
    }
    auto openerKey = [&](int l) {
        return static_cast<int>(firstKeys >> (8 * model.lineOpenerCell[l]) & 0xFF);
    };
    if (columns == 5)
        return recordWinners<5>(model, grid, winners, walkedWinners, reach, 5, out.wonRuns.data(), wilds,
                                openerKey, out);
    recordWinners<3>(model, grid, winners, walkedWinners, reach, 3, out.wonRuns.data(), wilds, openerKey,
                     out);
}

}  // namespace detail

void scoreLinesByMasks(const SpinModel& model, const Grid& grid, const uint8_t* columnKeys, LineScore& out) {
    const int chunks = model.maskChunks;
    if (chunks == 1 && !model.linesThroughColumn.empty()) {
        const KeyBytes<1> keys{columnKeys, 1};
        if (model.rows == 3 && model.columns == 5) return scoreByMasks<3, 5>(model, grid, keys, out);
        if (model.rows == 3 && model.columns == 3) return scoreByMasks<3, 3>(model, grid, keys, out);
        if (model.rows == 4 && model.columns == 4) return scoreByMasks<4, 4>(model, grid, keys, out);
    }
    if (chunks == 1) return scoreByMasks<0, 0>(model, grid, KeyBytes<1>{columnKeys, 1}, out);
    return scoreByMasks<0, 0>(model, grid, KeyBytes<0>{columnKeys, chunks}, out);
}

void scoreLinesByKeyWords(const SpinModel& model, const Grid& grid, const CompactKeys& keys, LineScore& out) {
    const KeyWords words(keys);
    if (!model.linesThroughColumn.empty()) {
        if (model.rows == 3 && model.columns == 5) return scoreByMasks<3, 5>(model, grid, words, out);
        if (model.rows == 3 && model.columns == 3) return scoreByMasks<3, 3>(model, grid, words, out);
        if (model.rows == 4 && model.columns == 4) return scoreByMasks<4, 4>(model, grid, words, out);
    }
    scoreByMasks<0, 0>(model, grid, words, out);
}

void scoreLinesByWalking(const SpinModel& model, const Grid& grid, LineScore& out) {
    out.winningPaylines.clear();
    out.payoutSum = 0;
    bool five = false;
    for (int l = 1; l <= model.paylineCount; ++l) {
        const Run run = walkLine(grid, model.payline(l));
        // Exactly five, whatever the number of columns: the five-in-a-row award is about five.
        five = five || run.count == 5;
        const int paid = paidIcon(model, run);
        if (pays(model, paid, run.count)) recordWin(model, grid, l, run.count, paid, out);
    }
    out.isFiveInARow = five;
}

void checkWinningPaylines(const SpinModel& model, const Grid& grid, LineScore& out) {
    if (!model.scoredByMasks) return scoreLinesByWalking(model, grid, out);
    fillColumnKeys(grid, out.columnKeys.data());
    scoreLinesByMasks(model, grid, out.columnKeys.data(), out);
}

double getPaylineWinnings(std::span<const WinningLine> lines, double betAmount, int bonusIcons) {
    if (lines.empty()) return 0;
    double sum = 0;
    for (const WinningLine& line : lines) sum += line.payout;
    double win = sum * betAmount;
    if (bonusIcons > 0) win *= 2.0 * bonusIcons;
    return win;
}

double scoredLineWinnings(const LineScore& score, double betAmount, int bonusIcons) {
    // The sum the loop above makes, already added by the scorer in the same order; chosen rather
    // than branched on, as whether the spin won is as unforeseeable as the draw.
    const double win = score.payoutSum * betAmount;
    const double boosted = bonusIcons > 0 ? win * (2.0 * bonusIcons) : win;
    const uint64_t won = 0 - static_cast<uint64_t>(!score.winningPaylines.empty());
    return std::bit_cast<double>(std::bit_cast<uint64_t>(boosted) & won);
}

}  // namespace slots
