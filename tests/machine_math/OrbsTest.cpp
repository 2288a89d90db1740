#include <gtest/gtest.h>

#include "machine/math/Orbs.h"
#include "machine/math/Spin.h"
#include "tests/machine_math/MachineFixtures.h"

using namespace slots;
using namespace slots::testing;

namespace {

const std::vector<int> kTop = {F1, F2, F1, F2, F1};
const std::vector<int> kBottom = {F2, F1, F2, F1, F2};

TEST(OrbTarget, ColumnThenRowRedrawnWhileTheTargetIsWild) {
    const SpinModel model = buildOrFail(scoringMachine());
    // Wilds at positions 2 (top row, column 2) and 8 (the spreading wild, middle of the grid).
    const Grid grid = landScreen(model, {{F1, W, F1, F2, F1}, {A, B, X, B, A}, kBottom});
    struct Case {
        std::vector<double> script;  // column, row pairs
        int target;
    };
    const Case cases[] = {
        {{1, 1}, 1}, {{5, 3}, 15}, {{2, 1, 3, 2, 4, 2}, 9},  // a wild, the spreader itself, then a plain icon
    };
    for (const Case& k : cases) {
        engine::Random random(1);
        for (double v : k.script) random.script(v);
        random.script(55);
        EXPECT_EQ(chooseOrbTarget(grid, 8, random), k.target);
        EXPECT_EQ(random.uniformInt(0, 100), 55);
    }
}

TEST(OrbTarget, AfterRowsTimesColumnsDrawsOnWildsTheSpreaderTakesItsOwnPlace) {
    const SpinModel model = buildOrFail(scoringMachine());
    const Grid grid = landScreen(model, {{W, W, W, W, W}, {W, W, X, W, W}, {W, W, W, W, W}});
    engine::Random random(1);
    for (int n = 0; n < 15; ++n) {
        random.script(1 + n % 5);
        random.script(1 + n % 3);
    }
    random.script(55);
    EXPECT_EQ(chooseOrbTarget(grid, 8, random), 8);
    EXPECT_EQ(random.uniformInt(0, 100), 55);  // exactly 15 draws of a column and a row
}

TEST(OrbTarget, SeededDrawsHitEveryPlainPositionAndNeverAWild) {
    const SpinModel model = buildOrFail(scoringMachine());
    const Grid grid = landScreen(model, {{F1, W, F1, F2, F1}, {A, B, X, B, A}, kBottom});
    engine::Random random(7);
    std::vector<int> hits(16, 0);
    for (int i = 0; i < 13000; ++i) ++hits[chooseOrbTarget(grid, 8, random)];
    EXPECT_EQ(hits[2], 0);
    EXPECT_EQ(hits[8], 0);
    for (int p : {1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}) EXPECT_NEAR(hits[p], 1000, 150) << p;
}

TEST(OrbChance, OneInThree) {
    engine::Random scripted(1);
    for (double v : {1.0, 2.0, 3.0}) scripted.script(v);
    EXPECT_TRUE(orbEndsSpreading(scripted));
    EXPECT_FALSE(orbEndsSpreading(scripted));
    EXPECT_FALSE(orbEndsSpreading(scripted));
    engine::Random random(11);
    int ends = 0;
    for (int i = 0; i < 30000; ++i) ends += orbEndsSpreading(random);
    EXPECT_NEAR(ends, 10000, 300);
}

TEST(Orbs, SpreaderKeepsSendingOrbsUntilItTurnsPlain) {
    const SpinModel model = buildOrFail(scoringMachine());
    Grid grid = landScreen(model, {kTop, {A, A, X, B, B}, kBottom});
    engine::Random random(1);
    // Three orbs: targets 1, 15, 6; the third one's 1-in-3 draw ends the spread.
    for (double v : {1, 1, 2, 5, 3, 3, 1, 2, 1}) random.script(v);
    random.script(55);
    LandingDrawing first;
    drawLandingEffects(grid, first);
    EXPECT_EQ(first.orbs, 1);
    OrbRun run;
    resolveOrbs(grid, random, first, run);
    EXPECT_EQ(run.targets, (std::vector<int>{1, 15, 6}));
    EXPECT_EQ(run.orbsSent, 3);
    EXPECT_EQ(random.uniformInt(0, 100), 55);
    for (int p : {1, 15, 6, 8}) {
        EXPECT_TRUE(grid.cell(p).isWild()) << p;
        EXPECT_TRUE(grid.cell(p).has(kShowIcon)) << p;
        EXPECT_EQ(grid.cell(p).multiplier, 0) << p;
    }
    EXPECT_FALSE(grid.cell(8).has(kWildSpread));
    EXPECT_EQ(grid.cell(6).value, A);  // an orb-made wild keeps its icon id
}

TEST(Orbs, TwoSpreadersSendOrbsFromEveryDrawing) {
    const SpinModel model = buildOrFail(scoringMachine());
    Grid grid = landScreen(model, {kTop, {X, A, A, B, X}, kBottom});
    engine::Random random(1);
    // First drawing: orbs from 6 then 10 choose targets 1 and 5, then land. The first landing
    // (chance 1) ends spreader 6; its drawing still sends one orb from 10. The second landing
    // (chance 2) draws again and sends another from 10. Next round: targets 11 and 15; both
    // land with chance 1, ending spreader 10; nothing more is sent.
    for (double v : {1, 1, 5, 1, 1, 2, 1, 3, 5, 3, 1, 1}) random.script(v);
    random.script(55);
    LandingDrawing first;
    drawLandingEffects(grid, first);
    OrbRun run;
    resolveOrbs(grid, random, first, run);
    EXPECT_EQ(run.targets, (std::vector<int>{1, 5, 11, 15}));
    EXPECT_EQ(run.orbsSent, 4);
    EXPECT_EQ(random.uniformInt(0, 100), 55);
    EXPECT_FALSE(hasSpreadingWild(grid));
}

MachineJson spreadingMachine() {
    MachineJson m = scoringMachine();
    m.reelData["reelIcons"][X - 1]["odds"] = 12;  // many spreading wilds
    m.oddsData = {{"forcedResultPercentage", 0.1},
                  {"forcedCombos", {{X, X, X, X, X}, {Bo, X, Bo, X, Bo}, {A, A, A, A, A}}}};
    return m;
}

TEST(Orbs, SeededSpinsAlwaysEndWithNoSpreaderAndAreReplayedBySeed) {
    const SpinModel model = buildOrFail(spreadingMachine());
    engine::Random a(123), b(123);
    SpinState sa, sb;
    int spread = 0;
    for (int i = 0; i < 20000; ++i) {
        playSpin(model, a, {}, 5, sa);
        playSpin(model, b, {}, 5, sb);
        ASSERT_FALSE(hasSpreadingWild(sa.grid));
        ASSERT_EQ(sa.totalSpinWinnings, sb.totalSpinWinnings);
        ASSERT_EQ(sa.orbs.targets, sb.orbs.targets);
        ASSERT_GE(sa.totalSpinWinnings, 0);
        if (sa.hadSpreadingWild) {
            ++spread;
            ASSERT_GE(sa.orbs.orbsSent, 1);
        } else {
            ASSERT_EQ(sa.orbs.orbsSent, 0);
            ASSERT_EQ(sa.bonusIcons, 0);
        }
    }
    EXPECT_GT(spread, 1000);
}

}  // namespace
