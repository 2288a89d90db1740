// Payline scoring. Each payline is walked from its first column while the icons match the line's
// symbol; a wild matches anything, and a line that opens with wilds takes the first plain icon as
// its symbol. Every payline is recorded once, with the length of its run; it wins when its symbol's
// minimum count is reached.
#include "machine/math/Scoring.h"

#include <algorithm>
#include <bit>

namespace slots {

namespace {

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;
constexpr uint64_t kOnes = 0x0101010101010101ULL;

// The top bit of every byte of x that is 0, and nothing else.
constexpr uint64_t zeroBytes(uint64_t x) {
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

struct Run {
    int count;
    int value;
    bool allWild;
};

// A line's run from the left on a machine of up to 8 columns: the line's keys in the bytes of one
// word, so finding the symbol and the run takes no branch on the icons.
template <int columns>
Run walkPacked(const GridCell* cells, const uint8_t* key, const int16_t* P) {
    uint64_t x = 0;
    for (int j = 0; j < columns; ++j) x |= static_cast<uint64_t>(key[P[j]]) << (8 * j);
    const uint64_t inLine = columns == 8 ? kHigh : kHigh & ((1ULL << (8 * columns)) - 1);
    const uint64_t wilds = zeroBytes(x) & inLine;
    const uint64_t plain = ~wilds & inLine;
    if (plain == 0) return {columns, cells[P[0]].value, true};
    const int value = static_cast<int>((x >> (std::countr_zero(plain) & ~7)) & 0xFF);
    const uint64_t matches = (zeroBytes(x ^ (static_cast<uint64_t>(value) * kOnes)) | wilds) & inLine;
    return {std::countr_zero(~matches & kHigh) / 8, value, false};
}

template <int kColumns>
Run walk(const GridCell* cells, const uint8_t* key, const int16_t* P, int columns) {
    if constexpr (kColumns > 0) {
        return walkPacked<kColumns>(cells, key, P);
    } else {
        int leadingWilds = 0;
        while (leadingWilds < columns && key[P[leadingWilds]] == 0) ++leadingWilds;
        if (leadingWilds == columns) return {columns, cells[P[0]].value, true};
        const int value = key[P[leadingWilds]];
        int count = leadingWilds + 1;
        while (count < columns && (key[P[count]] == 0 || key[P[count]] == value)) ++count;
        return {count, value, false};
    }
}

void recordWin(const SpinModel& model, const GridCell* cells, const uint8_t* key, const int16_t* P,
               int payline, int count, int paid, LineScore& out) {
    double multiplierSum = 0;
    for (int j = 0; j < count; ++j)
        if (key[P[j]] == 0) multiplierSum += cells[P[j]].multiplier;
    if (multiplierSum == 0) multiplierSum = 1;
    WinningLine line;
    line.payline = payline;
    line.reelsInARow = count;
    line.paylineMultiplier = multiplierSum;
    line.firstIconValue = paid;
    line.colorIndex = static_cast<int>(out.winningPaylines.size());
    line.payout = model.pay(paid, count) * multiplierSum;
    line.positions = model.payline(payline);
    out.winningPaylines.push_back(line);
}

template <int kColumns>
void scoreLinesOf(const SpinModel& model, const Grid& grid, std::span<const uint8_t> keys, LineScore& out) {
    out.winningPaylines.clear();
    const int columns = model.columns;
    const GridCell* cells = grid.data();
    const uint8_t* key = keys.data();
    const uint8_t* paysAlone = model.minComboIsOne.data();
    const int* minimumOf = model.minComboForPayout.data() - 1;  // indexed by icon id
    const int16_t* lineCells = model.paylineCells.data();
    const int words = model.lineWords;
    bool five = false;
    for (int w = 0; w < words; ++w) {
        const int linesHere = std::min(64, model.paylineCount - 64 * w);
        uint64_t toWalk = linesHere == 64 ? ~0ULL : (1ULL << linesHere) - 1;
        if (columns >= 2) {
            toWalk = 0;
            const int16_t* pair = model.openingPairs.data();
            const uint64_t* lines = model.openingPairLines.data() + w;
            for (int k = 0; k < model.openingPairCount; ++k, pair += 2, lines += words) {
                const unsigned first = key[pair[0]], second = key[pair[1]];
                const bool endsAtOne = (first != 0) & (second != 0) & (first != second) & !paysAlone[first];
                toWalk |= *lines & (static_cast<uint64_t>(endsAtOne) - 1);
            }
        }
        while (toWalk != 0) {
            const int l = 64 * w + std::countr_zero(toWalk) + 1;
            toWalk &= toWalk - 1;
            const int16_t* P = lineCells + static_cast<size_t>(l - 1) * columns;
            const Run run = walk<kColumns>(cells, key, P, columns);
            // Exactly five, whatever the number of columns: the five-in-a-row award is about five.
            five = five || run.count == 5;
            // A line of nothing but wilds pays as the plain wild, whatever wild opened it (a
            // spreading wild or an orb-made wild keeps its own icon id), and so it is that wild's
            // minimum that counts: an opener with no pay row of its own must not cancel the line.
            const int paid = run.allWild && model.allWildIcon > 0 ? model.allWildIcon : run.value;
            const int minimum = minimumOf[paid];
            if (minimum != 0 && minimum <= run.count)
                recordWin(model, cells, key, P, l, run.count, paid, out);
        }
    }
    out.isFiveInARow = five;
}

}  // namespace

void checkWinningPaylines(const SpinModel& model, const Grid& grid, LineScore& out) {
    buildScoringKeys(grid, out.keys);
    scoreLines(model, grid, out.keys, out);
}

// The walk, step by step: the first icon sets the symbol unless it is a wild; each next icon adds
// its multiplier when wild; while the symbol is unsettled the first plain icon settles it; the run
// goes on while icons are unsettled, wild or equal to the symbol. That is the same as: skip the
// leading wilds, take the first plain icon as the symbol (the opener's own id when there is none),
// and extend the run over wilds and that symbol, which is what walk() does over the keys.
//
// Most lines end after one plain icon that does not pay alone, which their first two keys tell.
// Lines share their first two cells, so that is decided once per distinct opening pair, without
// branching, and gives the set of lines that need walking; only those are walked. The
// multipliers are summed only for lines that win.
void scoreLines(const SpinModel& model, const Grid& grid, std::span<const uint8_t> keys, LineScore& out) {
    // The usual widths get the walk unrolled with its masks known; others take the plain loop.
    switch (model.columns) {
        case 3:
            return scoreLinesOf<3>(model, grid, keys, out);
        case 4:
            return scoreLinesOf<4>(model, grid, keys, out);
        case 5:
            return scoreLinesOf<5>(model, grid, keys, out);
        case 6:
            return scoreLinesOf<6>(model, grid, keys, out);
        default:
            return scoreLinesOf<0>(model, grid, keys, out);
    }
}

double getPaylineWinnings(std::span<const WinningLine> lines, double betAmount, int bonusIcons) {
    if (lines.empty()) return 0;
    double sum = 0;
    for (const WinningLine& line : lines) sum += line.payout;
    double win = sum * betAmount;
    if (bonusIcons > 0) win *= 2.0 * bonusIcons;
    return win;
}

}  // namespace slots
