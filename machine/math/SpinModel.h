#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace slots {

// Role flags of an icon's `special` record, as bits so a grid cell carries them in one word.
enum IconFlag : uint16_t {
    kWild = 1u << 0,
    kWildSpread = 1u << 1,
    kScatter = 1u << 2,
    kBonus = 1u << 3,
    kMinigame = 1u << 4,
    kRotateIcon = 1u << 5,
    kDiamonds = 1u << 6,
    kDiamondChest = 1u << 7,
    kShowIcon = 1u << 8,
    kSpecialRecord = 1u << 9,  // `special` is a record (perhaps empty) rather than "" for a plain icon
};

struct IconInfo {
    int64_t odds = 0;
    int rowsTall = 1;
    uint16_t flags = 0;
    double multiplier = 0;  // a wild's payline multiplier
    bool has(uint16_t flag) const { return (flags & flag) != 0; }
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
    int paylineCount = 0;
    std::vector<PayEntry> winAmounts;    // iconCount × (C + 1), indexed [id][count]
    std::vector<double> linePay;         // same shape: the numeric pay, 0 for anything else
    std::vector<int> minComboForPayout;  // [id - 1]; 0 when the icon never pays on a line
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
    std::span<const int16_t> payline(int number) const;  // the grid positions of payline `number`
    std::span<const uint8_t> forcedCombo(int k) const;   // forced row k, one icon id per column
    PayEntry winAmount(int id, int count) const;         // the entry for `count` equal icons
    double pay(int id, int count) const;                 // its numeric pay, 0 when absent or not a number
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
