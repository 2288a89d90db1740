#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "machine/math/GridCell.h"
#include "machine/math/IconFlags.h"

namespace slots {

constexpr int kMaskedPositions = 64;  // machines up to this many positions and lines are scored by masks
constexpr int kMaskedLines = 64;
constexpr int kPatternRows = 6;

struct IconInfo {
    int64_t odds = 0;
    int rowsTall = 1;
    uint16_t flags = 0;
    double multiplier = 0;  // a wild's payline multiplier
    bool has(uint16_t flag) const { return (flags & flag) != 0; }
};

// An icon as the spin's one-pass landing needs it, so that pass reads one record per position.
struct IconLanding {
    GridCell cell;            // the grid cell of the icon as it lands
    uint64_t countLanes = 0;  // what the first landing drawing counts for it, packed
    uint8_t key = 0;          // for the scoring: 0 for a wild, else the icon id
    uint8_t fedScatter = 0;   // 1 when the icon, fed in, counts as a scatter
    uint8_t rowsTall = 1;     // rows the icon covers, counting its own
};

// An icon as the spin's unrolled landing (Spin.cpp) reads it in one column of a grid of up to 16
// positions, 4 rows and 8 columns: one 32-byte record per position.
struct alignas(32) SmallLanding {
    GridCell cell;
    // What the first landing drawing counts for the icon and whether it counts as a scatter fed
    // in, one byte each (SmallLane order), then from bit kSmallTallShift two bits per column
    // counting its tall icons (set in its own column's table only): one addition per position
    // sums them all.
    uint64_t lanes = 0;
    uint8_t key = 0;       // IconLanding::key
    uint8_t rowsTall = 1;  // IconLanding::rowsTall
};

enum SmallLane { kBonusByte, kOrbByte, kDiamondByte, kChestByte, kMinigameByte, kScatterByte };
constexpr uint64_t kSmallLandingBytes = (uint64_t{1} << 40) - 1;  // the five landing counts
constexpr int kSmallTallShift = 48;
constexpr int kSmallGridColumns = 8;
// Records per column: ids stay below 128, and the columns' tables do not lie a multiple of 4 KiB
// apart (which would make their loads wait on unrelated stores).
constexpr int kSmallLandingStride = 130;

// One column of a 3-row grid as it lands, for machines of up to 15 icons: indexed by the column's
// ids as top << 8 | middle << 4 | bottom, it holds what the landing makes of them with the tall icons'
// rule already applied, so that a column lands, and is matched against any symbol, from one record
// (one cache line a column).
struct alignas(32) ColumnLanding {
    uint64_t lanes = 0;  // SmallLanding::lanes summed over the column, without the tall-icon bits
    uint32_t keys = 0;   // the column keys of rows top, middle and bottom in bytes 0 to 2
    uint8_t cells[3]{};  // per row, top first: the shown icon's id, + 128 when it is covered
    uint8_t wilds = 0;   // the rows (bit 0 the top) showing a wild
    // [id]: the rows (bit 0 the top) showing that icon or a wild, as linesThroughColumn's patterns
    uint8_t matches[16]{};
};
constexpr int kColumnLandingIcons = 15;

struct ReelColumn {
    int maxReelNumber = 0;        // the column shows icons 1 to maxReelNumber
    int64_t total = 0;            // sum of their odds
    std::vector<int64_t> prefix;  // prefix[i - 1] = odds of icons 1 to i
    std::vector<uint8_t> lookup;  // lookup[x] = icon for a drawn x in [0, total), when total is small
    std::vector<uint8_t> marked;  // the same with bit 7 set on spreading wilds (machines of < 128 icons)
};

// One `winAmounts` entry: absent (row too short), a number, or something else (a text or a list).
enum class PayKind : uint8_t { Missing, Number, Other };
struct PayEntry {
    PayKind kind = PayKind::Missing;
    double value = 0;
};

// The machine's reel, odds and pay data in the shape the draw and the scoring read it. Built once.
// Icon ids, columns, rows, payline numbers and counts are 1-based, as the machine files count them.
struct SpinModel {
    int columns = 0;                        // C
    int rows = 0;                           // R
    std::vector<IconInfo> icons;            // icons[id - 1]
    std::vector<ReelColumn> reelColumns;    // reelColumns[c - 1]
    std::vector<int16_t> paylinePositions;  // paylineCount × C grid positions (1 to R × C)
    int lineWords = 0;                      // words of 64 lines
    // Scoring by masks, for machines of up to kMaskedPositions positions and kMaskedLines paylines.
    // Cells are numbered in column order: cell = (column - 1) × R + (row - 1).
    bool scoredByMasks = false;
    int maskChunks = 0;                  // 16-cell chunks of the column keys
    std::vector<uint64_t> linesThrough;  // [cell]: the lines (bit l - 1 for payline l) through it
    // With R up to kPatternRows: [(column - 1) × 2^R + pattern]: the lines through any of the
    // column's cells whose rows are the bits of the pattern (bit r - 1 for row r).
    std::vector<uint64_t> linesThroughColumn;
    // The paylines grouped by their first cell: group g opens at cell openerCell[g] and holds the
    // lines openerLines[g], as bits.
    std::vector<int16_t> openerCell;
    std::vector<uint64_t> openerLines;
    int openerCount = 0;
    bool openersInFirstColumn = false;     // every openerCell is in the first column (cell = row - 1)
    std::vector<uint64_t> rowOpenerLines;  // [r - 1]: then the lines opening at row r, 0 when none
    std::vector<int16_t> lineOpenerCell;   // [l - 1]: the cell of payline l's first position
    std::vector<uint64_t> lineCells;       // [l - 1]: the cells payline l passes through, as bits
    // [id]: for an icon opening a line, the index of the last of the first minComboForPayout cells,
    // i.e. minComboForPayout - 1, or C when the icon never pays on a line. [0] unused.
    std::vector<uint8_t> payingRunIndex;
    int paylineCount = 0;
    std::vector<PayEntry> winAmounts;    // iconCount × (C + 1), indexed [id][count]
    std::vector<double> linePay;         // same shape: the numeric pay, 0 for anything else
    std::vector<int> minComboForPayout;  // [id - 1]; 0 when the icon never pays on a line
    std::vector<IconLanding> landing;    // [id - 1]
    // [(c - 1) × kSmallLandingStride + id], for machines of up to 4 rows, kSmallGridColumns columns
    // and 127 icons; empty for others.
    std::vector<SmallLanding> smallLanding;
    // For machines of 3 rows and up to kColumnLandingIcons icons whose lines all open in the first
    // column, else empty: 4096 column landings and the grid cells they point to ([id] as landed,
    // [id + 128] covered).
    std::vector<ColumnLanding> columnLanding;
    std::vector<GridCell> landedCells;
    // R × 100 + C when the spins of every day take the unrolled path for small grids (Spin.cpp):
    // every column drawn through its marked table, scored by masks per column pattern, and
    // `smallLanding` built; else 0.
    int smallGridShape = 0;
    std::vector<uint8_t> spreadsById;  // [id], [0] unused: 1 for a spreading wild
    int winAmountRows = 0;             // rows present in `winAmounts`
    double maxWin = 0;
    double forcedResultPercentage = 0;
    // forcedRowBoundFor(forcedBoundChance, forcedBoundCount), worked out when the model is built
    uint64_t forcedBound = 0;
    double forcedBoundChance = 0;
    int forcedBoundCount = 0;
    std::vector<uint8_t> forcedCombos;  // forcedComboCount × C icon ids
    int forcedComboCount = 0;
    int paylineColorCount = 0;
    bool hasTallIcons = false;
    bool allColumnsLookedUp = false;  // every column draws through its table
    bool allColumnsMarked = false;    // every column draws through its marked table, from at least 2 values

    // Icons the developer hooks and the all-wild line use (0 when the machine has none).
    int lastMinigameIcon = 0;
    int lastScatterIcon = 0;
    int megaWinIcon = 1;
    int allWildIcon =
        0;  // first wild that does not spread: what a line of nothing but wilds pays as (Scoring.cpp)

    int iconCount() const { return static_cast<int>(icons.size()); }
    int positions() const { return rows * columns; }
    const IconInfo& icon(int id) const { return icons[id - 1]; }
    const ReelColumn& column(int c) const { return reelColumns[c - 1]; }
    std::span<const int16_t> payline(int number) const {  // the grid positions of payline `number`
        return {paylinePositions.data() + static_cast<size_t>(number - 1) * columns,
                static_cast<size_t>(columns)};
    }
    std::span<const uint8_t> forcedCombo(int k) const {  // forced row k, one icon id per column
        return {forcedCombos.data() + static_cast<size_t>(k - 1) * columns, static_cast<size_t>(columns)};
    }
    PayEntry winAmount(int id, int count) const;  // the entry for `count` equal icons
    double pay(int id, int count) const {         // its numeric pay, 0 when absent or not a number
        if (id < 1 || id > iconCount() || count < 1 || count > columns) return 0;
        return linePay[static_cast<size_t>(id - 1) * (columns + 1) + count];
    }
};

// The forced-row chance as a bound on the 53 bits a real is made of: uniformReal() < chance exactly
// when those bits are below ceil(chance × 2^53), both sides being exact in a double. 0 without
// combinations to force.
inline uint64_t forcedRowBoundFor(double chance, int combinations) {
    if (combinations <= 0 || !(chance > 0)) return 0;
    if (chance >= 1) return uint64_t{1} << 53;
    // The ceiling of x in (0, 2^53) by hand: its whole part is exact in both types, and std::ceil
    // without SSE4.1 is a call's worth of branches and conversions.
    const double x = chance * 0x1.0p53;
    const auto whole = static_cast<uint64_t>(x);
    return whole + (static_cast<double>(whole) < x);
}

struct BuiltSpinModel {
    std::optional<SpinModel> model;     // absent when any error was found
    std::vector<std::string> errors;    // data the math cannot work with
    std::vector<std::string> warnings;  // data outside the format that the math tolerates
};

// Builds the model from the decoded reeldata.json, odds.json and winningcombos.json. Never throws:
// wrong types and values are listed in errors (no model) or warnings (model built, value defaulted).
BuiltSpinModel buildSpinModel(const nlohmann::json& reelData, const nlohmann::json& oddsData,
                              const nlohmann::json& winningCombos);
BuiltSpinModel buildSpinModel(const nlohmann::ordered_json& reelData, const nlohmann::ordered_json& oddsData,
                              const nlohmann::ordered_json& winningCombos);

}  // namespace slots
