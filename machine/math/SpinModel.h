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

struct ReelColumn {
    int maxReelNumber = 0;        // the column shows icons 1 to maxReelNumber
    int64_t total = 0;            // sum of their odds
    std::vector<int64_t> prefix;  // prefix[i - 1] = odds of icons 1 to i
    std::vector<uint8_t> lookup;  // lookup[x] = icon for a drawn x in [0, total), when total is small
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
    std::vector<int16_t> paylineCells;      // the same, 0-based, for the scoring loop
    // The distinct pairs of first two cells of the paylines (0-based), and for each pair the bit
    // set of the lines that open with it (lineWords words of 64 lines per pair).
    std::vector<int16_t> openingPairs;
    std::vector<uint64_t> openingPairLines;
    int openingPairCount = 0;
    int lineWords = 0;
    int paylineCount = 0;
    std::vector<PayEntry> winAmounts;    // iconCount × (C + 1), indexed [id][count]
    std::vector<double> linePay;         // same shape: the numeric pay, 0 for anything else
    std::vector<int> minComboForPayout;  // [id - 1]; 0 when the icon never pays on a line
    std::vector<IconLanding> landing;    // [id - 1]
    std::vector<uint8_t> minComboIsOne;  // [id], [0] unused: the icon pays for a run of one
    int winAmountRows = 0;               // rows present in `winAmounts`
    double maxWin = 0;
    double forcedResultPercentage = 0;
    std::vector<uint8_t> forcedCombos;  // forcedComboCount × C icon ids
    int forcedComboCount = 0;
    int paylineColorCount = 0;
    bool hasTallIcons = false;

    // Icons the developer hooks and the all-wild line use (0 when the machine has none).
    int lastMinigameIcon = 0;
    int lastScatterIcon = 0;
    int megaWinIcon = 1;
    int allWildIcon = 0;  // first wild that does not spread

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
