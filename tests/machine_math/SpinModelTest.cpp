/*
 * Checks how buildSpinModel turns the three machine documents into a model and how it answers
 * faulty ones. The tests start from the fixture's scoring machine, as it is or with a few fields
 * changed, and build it. A fault the math can work around gives a model with warnings; one it
 * cannot play gives errors and no model. Faults are recognised by a word in the message, so
 * rewording a message can fail a test though the behaviour is the same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "machine/math/SpinModel.h"
#include "tests/machine_math/MachineFixtures.h"

using namespace slots;
using namespace slots::testing;

namespace {

// Matches by substring, so one hit among several messages is enough and an empty list gives false.
bool mentions(const std::vector<std::string>& lines, const std::string& word) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(word) != l.npos; });
}

TEST(SpinModel, ReadsGeometryIconsAndDerivedValues) {
    const SpinModel model = buildOrFail(scoringMachine());
    EXPECT_EQ(model.columns, 5);
    EXPECT_EQ(model.rows, 3);
    EXPECT_EQ(model.iconCount(), 14);
    EXPECT_EQ(model.paylineCount, 5);
    // Payline indexes start at 0, while grid positions start at 1 and run row by row, five to a
    // row. Position 7 is row 2, column 2 and 13 is row 3, column 3, so this line goes down to the
    // middle and back up.
    EXPECT_EQ(std::vector<int>(model.payline(4).begin(), model.payline(4).end()),
              (std::vector<int>{1, 7, 13, 9, 5}));
    EXPECT_TRUE(model.icon(X).has(kWild));
    EXPECT_TRUE(model.icon(X).has(kWildSpread));
    EXPECT_DOUBLE_EQ(model.icon(W2).multiplier, 2);
    EXPECT_FALSE(model.icon(A).has(kSpecialRecord));
    EXPECT_EQ(model.column(1).total, 10 + 10 + 2 + 2 + 1 + 1 + 1 + 5 + 5 + 10 + 10 + 1 + 1 + 1);
    EXPECT_DOUBLE_EQ(model.maxWin, 1000);
    EXPECT_EQ(model.allWildIcon, W);
    EXPECT_EQ(model.lastScatterIcon, S);
    EXPECT_EQ(model.lastMinigameIcon, M);
    EXPECT_EQ(model.megaWinIcon, W);
    // An entry that is not a number keeps its place as kind Other and pays 0, so the pay for four
    // in a row stays at its own index.
    EXPECT_EQ(model.winAmount(T, 3).kind, PayKind::Other);
    EXPECT_EQ(model.winAmount(T, 4).kind, PayKind::Number);
    EXPECT_DOUBLE_EQ(model.pay(T, 3), 0);
}

TEST(SpinModel, MinimumComboForPayout) {
    struct Case {
        json row;
        int minimum;  // 0: never pays on a line
    };
    // The minimum is the place, counted from 1, of the first entry other than the number 0. Text
    // or a nested list counts as one even though it gives no numeric pay: {0, 0, "text", 20, 100}
    // gives 3, not 4.
    const Case cases[] = {
        {{0, 0, 5, 20, 100}, 3},
        {{0, 0, 0, 0, 0}, 0},
        {json::array(), 0},
        {{0, 0, "text", 20, 100}, 3},
        {{0, json::array({1, 2}), 0, 0, 0}, 2},
        {{7, 0, 0, 0, 0}, 1},
        {{0, 0, 0, 0, 0, 50}, 6},  // beyond the columns: counted, but no line is that long
    };
    for (const Case& k : cases) {
        MachineJson m = scoringMachine();
        m.winningCombos["winAmounts"][0] = k.row;
        const SpinModel model = buildOrFail(m);
        EXPECT_EQ(model.minComboForPayout[0], k.minimum) << k.row.dump();
    }
}

TEST(SpinModel, MaxWinIgnoresNonNumbersAndIsZeroWithoutNumbers) {
    MachineJson m = scoringMachine();
    json rows = json::array();
    // The 5000 sits inside a nested list with text around it, so no row holds a plain number and
    // the maximum falls to 0.
    for (int i = 0; i < 14; ++i) rows.push_back({"a", json::array({5000}), "b"});
    m.winningCombos["winAmounts"] = rows;
    EXPECT_DOUBLE_EQ(buildOrFail(m).maxWin, 0);
    // The text must be passed over without ending the search, or the 40 after it would be missed
    // and the maximum would be 2.5.
    m.winningCombos["winAmounts"][3] = {0, 2.5, "big", 40};
    EXPECT_DOUBLE_EQ(buildOrFail(m).maxWin, 40);
}

TEST(SpinModel, OrderedJsonGivesTheSameModel) {
    const MachineJson m = scoringMachine();
    // The round trip through text changes the JSON type but keeps the values, so a difference in
    // pays could come only from how the builder reads each type.
    auto ordered = [](const json& j) { return nlohmann::ordered_json::parse(j.dump()); };
    const auto built = buildSpinModel(ordered(m.reelData), ordered(m.oddsData), ordered(m.winningCombos));
    ASSERT_TRUE(built.model);
    EXPECT_EQ(built.model->linePay, buildOrFail(m).linePay);
    EXPECT_EQ(built.model->minComboForPayout, buildOrFail(m).minComboForPayout);
}

// A case passes only with a model, no errors and a warning holding its word. Edits index from 0
// while messages count from 1, so pay row [2] is reported as row 3.
TEST(SpinModel, ToleratedFaultsAreWarnings) {
    struct Case {
        const char* name;
        std::function<void(MachineJson&)> edit;
        const char* word;
    };
    const Case cases[] = {
        {"fewer winAmounts rows than icons", [](MachineJson& m) { m.winningCombos["winAmounts"].erase(13); },
         "not enough values"},
        {"winAmounts not a list", [](MachineJson& m) { m.winningCombos["winAmounts"] = "none"; },
         "winAmounts"},
        {"a pay row not a list", [](MachineJson& m) { m.winningCombos["winAmounts"][2] = 5; }, "row 3"},
        {"fewer colours than paylines", [](MachineJson& m) { m.winningCombos["paylineColors"].erase(4); },
         "paylineColors"},
        {"wild without multiplier",
         [](MachineJson& m) { m.reelData["reelIcons"][2]["special"].erase("multiplier"); }, "multiplier"},
        {"flag not a boolean",
         [](MachineJson& m) { m.reelData["reelIcons"][3]["special"]["scatter"] = "yes"; }, "scatter"},
        {"special of a wrong type", [](MachineJson& m) { m.reelData["reelIcons"][0]["special"] = 3; },
         "special"},
        {"rowsTall below 1", [](MachineJson& m) { m.reelData["reelIcons"][0]["rowsTall"] = 0; }, "rowsTall"},
        {"forced chance without combos", [](MachineJson& m) { m.oddsData["forcedResultPercentage"] = 0.5; },
         "forcedCombos"},
        {"forced chance not a number", [](MachineJson& m) { m.oddsData["forcedResultPercentage"] = "often"; },
         "forcedResultPercentage"},
        {"more than 14 icons",
         [](MachineJson& m) {
             // The fifteenth icon gets a pay row too, so the rows still match the icons and the
             // icon count is the only fault put in.
             m.reelData["reelIcons"].push_back(plainIcon(1));
             m.winningCombos["winAmounts"].push_back(json::array());
         },
         "14"},
    };
    for (const Case& k : cases) {
        MachineJson m = scoringMachine();
        k.edit(m);
        const auto built = buildSpinModel(m.reelData, m.oddsData, m.winningCombos);
        EXPECT_TRUE(built.model) << k.name;
        EXPECT_TRUE(built.errors.empty()) << k.name << ": " << (built.errors.empty() ? "" : built.errors[0]);
        EXPECT_TRUE(mentions(built.warnings, k.word)) << k.name;
    }
}

// Each edit must leave the model empty and its word in the errors. A document of -1 stands for a
// missing file.
TEST(SpinModel, BrokenDataIsReportedNeverThrown) {
    struct Case {
        const char* name;
        std::function<void(MachineJson&)> edit;
        const char* word;
    };
    const Case cases[] = {
        {"reeldata not an object", [](MachineJson& m) { m.reelData = json::array(); }, "reeldata.json"},
        {"reeldata missing (-1)", [](MachineJson& m) { m.reelData = -1; }, "reeldata.json"},
        {"odds missing (-1)", [](MachineJson& m) { m.oddsData = -1; }, "odds.json"},
        {"winningcombos null", [](MachineJson& m) { m.winningCombos = nullptr; }, "winningcombos.json"},
        {"rows not a number", [](MachineJson& m) { m.reelData["data"]["totalReelsTall"] = "3"; },
         "totalReelsTall"},
        {"rows a fraction", [](MachineJson& m) { m.reelData["data"]["totalReelsTall"] = 2.5; },
         "totalReelsTall"},
        {"no data record", [](MachineJson& m) { m.reelData.erase("data"); }, "totalReelsTall"},
        {"no columns", [](MachineJson& m) { m.reelData["reelData"] = json::array(); }, "reelData"},
        {"icons not a list", [](MachineJson& m) { m.reelData["reelIcons"] = json::object(); }, "reelIcons"},
        {"icon not a record", [](MachineJson& m) { m.reelData["reelIcons"][1] = "B"; }, "icon 2"},
        {"odds negative", [](MachineJson& m) { m.reelData["reelIcons"][0]["odds"] = -1; }, "odds"},
        {"odds a text", [](MachineJson& m) { m.reelData["reelIcons"][0]["odds"] = "10"; }, "odds"},
        {"maxReelNumber past the icons",
         [](MachineJson& m) { m.reelData["reelData"][2]["maxReelNumber"] = 15; }, "column 3"},
        {"column not a record", [](MachineJson& m) { m.reelData["reelData"][1] = 7; }, "column 2"},
        {"column total below 2",
         [](MachineJson& m) {
             // Column 1 is left with icon 1 alone at odds 1, a total of 1. Icon 1 is drawn with
             // its odds less one, so there would be nothing to draw.
             m.reelData["reelData"][0]["maxReelNumber"] = 1;
             m.reelData["reelIcons"][0]["odds"] = 1;
         },
         "less than 2"},
        {"forced combos not a list", [](MachineJson& m) { m.oddsData["forcedCombos"] = 1; }, "forcedCombos"},
        {"forced combo too short",
         [](MachineJson& m) {
             m.oddsData["forcedCombos"] = {{1, 2, 3}};
         },
         "forcedCombos"},
        {"forced combo unknown icon",
         [](MachineJson& m) {
             m.oddsData["forcedCombos"] = {{1, 2, 3, 4, 99}};
         },
         "forcedCombos"},
        {"paylines missing", [](MachineJson& m) { m.winningCombos.erase("paylines"); }, "paylines"},
        {"payline off the grid", [](MachineJson& m) { m.winningCombos["paylines"][1][4] = 16; }, "payline 2"},
        {"payline position a text", [](MachineJson& m) { m.winningCombos["paylines"][0][0] = "6"; },
         "payline 1"},
        {"payline too short",
         [](MachineJson& m) {
             // Both positions are on the grid, so only the length is wrong: five columns need five
             // positions.
             m.winningCombos["paylines"][0] = {6, 7};
         },
         "payline 1"},
    };
    for (const Case& k : cases) {
        MachineJson m = scoringMachine();
        k.edit(m);
        // Declared outside EXPECT_NO_THROW, which runs its statement in a block of its own, so the
        // result can be read afterwards.
        BuiltSpinModel built;
        EXPECT_NO_THROW(built = buildSpinModel(m.reelData, m.oddsData, m.winningCombos)) << k.name;
        EXPECT_FALSE(built.model) << k.name;
        EXPECT_TRUE(mentions(built.errors, k.word))
            << k.name << ": " << (built.errors.empty() ? "" : built.errors[0]);
    }
}

// The faults sit in three different documents, so this fails if the builder returns after the
// first one with an error.
TEST(SpinModel, ReportsEveryFaultAtOnce) {
    MachineJson m = scoringMachine();
    m.reelData["reelIcons"][0]["odds"] = "x";
    m.winningCombos["paylines"][0][0] = 99;
    m.oddsData["forcedCombos"] = {{1}};
    const auto built = buildSpinModel(m.reelData, m.oddsData, m.winningCombos);
    EXPECT_TRUE(mentions(built.errors, "odds"));
    EXPECT_TRUE(mentions(built.errors, "payline 1"));
    EXPECT_TRUE(mentions(built.errors, "forcedCombos"));
}

}  // namespace
