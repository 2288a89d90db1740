#include <gtest/gtest.h>

#include <array>

#include "machine/math/Grid.h"
#include "machine/math/ReelDraw.h"
#include "tests/machine_math/MachineFixtures.h"

using namespace slots;
using namespace slots::testing;

namespace {

// Three columns, three rows. Icon 1 odds 3, icon 2 odds 1, then a spreading wild, a scatter, a
// minigame icon and a plain icon that pays most for a full line.
enum DrawIcon : int { One = 1, Two = 2, Spread = 3, Scatter = 4, Mini = 5, Rich = 6 };

MachineJson drawMachine(std::vector<int> maxReelNumbers = {2, 2, 2}, json forced = json::array(),
                        double forcedPct = 0) {
    json icons = json::array({
        plainIcon(3),
        plainIcon(1),
        specialIcon(4, {{"wild", true}, {"wildSpread", true}, {"multiplier", 1}}),
        specialIcon(1, {{"scatter", true}, {"showIcon", true}}),
        specialIcon(1, {{"minigame", true}, {"rotateIcon", true}}),
        plainIcon(1),
    });
    json winAmounts = {{0, 0, 5}, {0, 0, 8}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 50}};
    return {reelDataJson(3, maxReelNumbers, icons),
            {{"forcedResultPercentage", forcedPct}, {"forcedCombos", forced}},
            {{"paylines", {{4, 5, 6}}}, {"paylineColors", {"red"}}, {"winAmounts", winAmounts}}};
}

// Scripts a whole 3×3 draw: for each result row, the forced-row chance (when given) then one x per
// column.
struct RowScript {
    std::optional<double> chance;
    std::array<int, 3> x;
};
void script(engine::Random& random, std::initializer_list<RowScript> rows) {
    for (const RowScript& r : rows) {
        if (r.chance) random.script(*r.chance);
        for (int x : r.x) random.script(x);
    }
}

std::vector<int> row(const ReelCombos& combos, int r) {
    const auto ids = combos.row(r);
    return {ids.begin(), ids.end()};
}

TEST(WeightedDraw, ScriptedBoundaries) {
    struct Case {
        std::vector<int> odds;  // of icons 1..n, all in the column
        int64_t x;
        int icon;
    };
    const Case cases[] = {
        // [3, 1]: total 4, x from 1 to 3; icon 1 takes 1 and 2 (weight 2), icon 2 takes 3 (weight 1).
        {{3, 1}, 1, 1},
        {{3, 1}, 2, 1},
        {{3, 1}, 3, 2},
        // An icon of weight 0 is never drawn.
        {{0, 2, 1}, 1, 2},
        {{0, 2, 1}, 2, 3},
        // A total too large for the look-up table goes through the running sums.
        {{3000, 3000}, 2999, 1},
        {{3000, 3000}, 3000, 2},
        {{3000, 3000}, 5999, 2},
        // Scripted values outside the range still give an icon of the column.
        {{3, 1}, 0, 1},
        {{3, 1}, 99, 2},
        {{3000, 3000}, 99999, 2},
    };
    for (const Case& k : cases) {
        json icons = json::array();
        for (int o : k.odds) icons.push_back(plainIcon(o));
        const int n = static_cast<int>(k.odds.size());
        MachineJson m{reelDataJson(1, {n}, icons),
                      {{"forcedResultPercentage", 0}},
                      {{"paylines", {{1}}}, {"winAmounts", json::array()}}};
        const SpinModel model = buildOrFail(m);
        engine::Random random(1);
        random.script(static_cast<double>(k.x));
        EXPECT_EQ(drawWeightedIcon(model, 1, random), k.icon)
            << "x=" << k.x << " total=" << model.column(1).total;
    }
}

TEST(WeightedDraw, LargeSeededSampleFollowsTheWeights) {
    const SpinModel model = buildOrFail(drawMachine());
    engine::Random random(2024);
    const int n = 300000;
    int ones = 0;
    for (int i = 0; i < n; ++i) ones += drawWeightedIcon(model, 1 + i % 3, random) == One;
    EXPECT_NEAR(static_cast<double>(ones) / n, 2.0 / 3.0, 0.005);

    // The same through the whole draw, forced-row chances included.
    ReelCombos combos;
    ones = 0;
    for (int i = 0; i < n / 9; ++i) {
        getReelColumns(model, random, {}, combos);
        for (uint8_t id : combos.ids()) ones += id == One;
    }
    EXPECT_NEAR(static_cast<double>(ones) / (n / 9 * 9), 2.0 / 3.0, 0.005);
}

TEST(ReelDraw, SecondSpreadingWildOfTheWeightedDrawBecomesIconOne) {
    // Columns show icons 1 to 4: running sums 3, 4, 8, 9; x 1-2 draws icon 1, 3 icon 2, 4-7 the
    // spreading wild, 8 the scatter.
    const SpinModel model = buildOrFail(drawMachine({4, 4, 4}));
    engine::Random random(1);
    script(random, {{0.5, {5, 5, 8}}, {0.5, {1, 5, 3}}, {0.5, {4, 8, 2}}});
    ReelCombos combos;
    getReelColumns(model, random, {}, combos);
    EXPECT_EQ(row(combos, 1), (std::vector<int>{Spread, One, Scatter}));
    EXPECT_EQ(row(combos, 2), (std::vector<int>{One, One, Two}));
    EXPECT_EQ(row(combos, 3), (std::vector<int>{One, Scatter, One}));
}

TEST(ReelDraw, ForcedRowIsCopiedExactlyEvenWithTwoSpreadingWilds) {
    const json forced = {{One, Two, One}, {Spread, Spread, Scatter}};
    const SpinModel model = buildOrFail(drawMachine({4, 4, 4}, forced, 0.25));
    engine::Random random(1);
    random.script(0.1);                   // row 1: below 0.25, forced
    random.script(2);                     // ... copying combination 2
    script(random, {{0.25, {5, 1, 1}}});  // row 2: not below, drawn; a spreading wild still comes out
    random.script(0.0);                   // row 3: forced again
    random.script(1);
    ReelCombos combos;
    getReelColumns(model, random, {}, combos);
    EXPECT_EQ(row(combos, 1), (std::vector<int>{Spread, Spread, Scatter}));
    EXPECT_EQ(row(combos, 2), (std::vector<int>{Spread, One, One}));
    EXPECT_EQ(row(combos, 3), (std::vector<int>{One, Two, One}));
}

TEST(ReelDraw, ResultRowOneIsTheBottomVisibleRow) {
    const SpinModel model = buildOrFail(drawMachine());
    engine::Random random(1);
    script(random, {{0.5, {3, 3, 3}}, {0.5, {1, 1, 1}}, {0.5, {1, 3, 1}}});
    ReelCombos combos;
    getReelColumns(model, random, {}, combos);
    Grid grid;
    landReels(model, combos, grid);
    auto visible = [&](int v) {
        std::vector<int> ids;
        for (int c = 1; c <= 3; ++c) ids.push_back(grid.cell(grid.position(v, c)).value);
        return ids;
    };
    EXPECT_EQ(visible(3), (std::vector<int>{Two, Two, Two}));  // bottom: result row 1
    EXPECT_EQ(visible(2), (std::vector<int>{One, One, One}));
    EXPECT_EQ(visible(1), (std::vector<int>{One, Two, One}));  // top: result row 3
}

TEST(ReelDraw, DeveloperHooks) {
    struct Case {
        const char* name;
        DebugHooks hooks;
        std::vector<RowScript> rows;  // what each row takes: no chance while a hook is armed, 0 = no x
        std::vector<std::vector<int>> result;  // result rows 1 to 3
        DebugHooks after;
    };
    const Case cases[] = {
        {"five in a row: icon 1 across the middle row",
         {.isDebugFiveRow = true},
         {{std::nullopt, {3, 3, 3}}, {std::nullopt, {0, 0, 0}}, {0.5, {3, 3, 3}}},  // row 2 draws nothing
         {{Two, Two, Two}, {One, One, One}, {Two, Two, Two}},
         {}},
        {"mega win: the icon paying most for a full line",
         {.isDebugFiveRow = true, .isDebugMegaWin = true},
         {{std::nullopt, {3, 3, 3}}, {std::nullopt, {0, 0, 0}}, {0.5, {3, 3, 3}}},
         {{Two, Two, Two}, {Rich, Rich, Rich}, {Two, Two, Two}},
         {}},
        {"free spins: C - 1 scatters in result row 3",
         {.isDebugFreeSpins = true},
         {{std::nullopt, {1, 1, 1}}, {std::nullopt, {1, 1, 1}}, {std::nullopt, {3, 0, 0}}},
         {{One, One, One}, {One, One, One}, {Scatter, Scatter, Two}},
         {}},
        {"minigame: result row 1, column 1",
         {.isDebugMinigame = true},
         {{std::nullopt, {3, 3, 0}}, {0.5, {1, 1, 1}}, {0.5, {1, 1, 1}}},
         {{Mini, Two, Two}, {One, One, One}, {One, One, One}},
         {}},
        {"minigame and five in a row together",
         {.isDebugMinigame = true, .isDebugFiveRow = true},
         {{std::nullopt, {3, 3, 0}}, {std::nullopt, {0, 0, 0}}, {0.5, {1, 1, 1}}},
         {{Mini, Two, Two}, {One, One, One}, {One, One, One}},
         {}},
    };
    for (const Case& k : cases) {
        const SpinModel model = buildOrFail(drawMachine());
        engine::Random random(1);
        for (const RowScript& r : k.rows) {
            if (r.chance) random.script(*r.chance);
            for (int x : r.x)
                if (x) random.script(x);
        }
        random.script(77);  // must be left untouched
        ReelCombos combos;
        const DebugHooks after = getReelColumns(model, random, k.hooks, combos);
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(row(combos, r), k.result[r - 1]) << k.name << " row " << r;
        EXPECT_EQ(after, k.after) << k.name;
        EXPECT_EQ(random.uniformInt(0, 100), 77) << k.name;
    }
}

TEST(ReelDraw, HooksOnRowsTheMachineLacksStayArmed) {
    MachineJson m = drawMachine();
    m.reelData["data"]["totalReelsTall"] = 1;
    m.winningCombos["paylines"] = {{1, 2, 3}};
    const SpinModel model = buildOrFail(m);
    engine::Random random(5);
    ReelCombos combos;
    const DebugHooks after =
        getReelColumns(model, random, {.isDebugFiveRow = true, .isDebugFreeSpins = true}, combos);
    EXPECT_TRUE(after.isDebugFiveRow);
    EXPECT_TRUE(after.isDebugFreeSpins);
}

TEST(LandedGrid, TallIconCoversTheRowsBelowIt) {
    MachineJson m = drawMachine({6, 6, 6});
    m.reelData["reelIcons"][5]["rowsTall"] = 2;  // Rich covers two rows
    const SpinModel model = buildOrFail(m);
    // Top first. Column 1: Rich on top covers the middle. Column 2: Rich in the middle covers the
    // bottom. Column 3: Rich on top covers the middle, whose own Rich then covers nothing.
    const Grid grid = landScreen(model, {{Rich, One, Rich}, {Two, Rich, Rich}, {One, Scatter, Two}});
    const int expected[3][3] = {{Rich, One, Rich}, {Rich, Rich, Rich}, {One, Rich, Two}};
    const bool covered[3][3] = {{false, false, false}, {true, false, true}, {false, true, false}};
    for (int v = 1; v <= 3; ++v)
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(grid.cell(grid.position(v, c)).value, expected[v - 1][c - 1]) << v << "," << c;
            EXPECT_EQ(grid.cell(grid.position(v, c)).covered, covered[v - 1][c - 1]) << v << "," << c;
        }
    // The covered scatter no longer shows, but it was fed in and counts towards free spins.
    EXPECT_FALSE(grid.cell(grid.position(3, 2)).has(kScatter));
    EXPECT_EQ(
        countScatterIcons(model, fromScreen({{Rich, One, Rich}, {Two, Rich, Rich}, {One, Scatter, Two}})), 1);
}

TEST(ReelDraw, SameSeedSameResult) {
    const SpinModel model = buildOrFail(drawMachine({6, 6, 6}, {{1, 2, 3}}, 0.2));
    engine::Random a(99), b(99);
    ReelCombos ca, cb;
    for (int i = 0; i < 1000; ++i) {
        getReelColumns(model, a, {}, ca);
        getReelColumns(model, b, {}, cb);
        ASSERT_TRUE(std::equal(ca.ids().begin(), ca.ids().end(), cb.ids().begin()));
        for (uint8_t id : ca.ids()) ASSERT_TRUE(id >= 1 && id <= 6);
    }
}

}  // namespace
