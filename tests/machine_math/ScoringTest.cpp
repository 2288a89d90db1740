#include <gtest/gtest.h>

#include <optional>

#include "machine/math/Scoring.h"
#include "machine/math/Spin.h"
#include "tests/machine_math/MachineFixtures.h"

using namespace slots;
using namespace slots::testing;

namespace {

const std::vector<int> kTop = {F1, F2, F1, F2, F1};
const std::vector<int> kBottom = {F2, F1, F2, F1, F2};

struct Won {
    int reelsInARow;
    int icon;
    double multiplier;
};

struct LineCase {
    const char* name;
    std::vector<int> middle;      // payline 1; the other lines never win with these fillers
    std::vector<int> orbWildsAt;  // positions an orb has turned into plain wilds (multiplier 0)
    std::optional<Won> won;       // payline 1's entry in the winning list, if any
    bool fiveInARow;
    double payout;  // in bets
};

class PaylineScoring : public ::testing::TestWithParam<LineCase> {};

TEST_P(PaylineScoring, MiddleLine) {
    const LineCase& k = GetParam();
    const SpinModel model = buildOrFail(scoringMachine());
    Grid grid = landScreen(model, {kTop, k.middle, kBottom});
    for (int p : k.orbWildsAt) turnIntoPlainWild(grid, p);
    LineScore score;
    checkWinningPaylines(model, grid, score);
    EXPECT_EQ(score.isFiveInARow, k.fiveInARow);
    if (!k.won) {
        EXPECT_TRUE(score.winningPaylines.empty());
    } else {
        ASSERT_EQ(score.winningPaylines.size(), 1u);
        const WinningLine& line = score.winningPaylines[0];
        EXPECT_EQ(line.payline, 1);
        EXPECT_EQ(line.reelsInARow, k.won->reelsInARow);
        EXPECT_EQ(line.firstIconValue, k.won->icon);
        EXPECT_DOUBLE_EQ(line.paylineMultiplier, k.won->multiplier);
        EXPECT_EQ(line.colorIndex, 0);
        EXPECT_EQ(std::vector<int>(line.positions.begin(), line.positions.end()),
                  (std::vector<int>{6, 7, 8, 9, 10}));
        EXPECT_DOUBLE_EQ(line.payout, k.payout);
    }
    EXPECT_DOUBLE_EQ(getPaylineWinnings(score.winningPaylines, 10, 0), 10 * k.payout);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PaylineScoring,
    ::testing::Values(
        // W W A A B, W a wild of multiplier 2: four A with multiplier 4.
        LineCase{"WildsOpenThenSymbol", {W2, W2, A, A, B}, {}, Won{4, A, 4}, false, 20 * 4},
        // Five wilds of multiplier 1: all-wild, paid as the plain wild for five, times 5.
        LineCase{"AllWild", {W, W, W, W, W}, {}, Won{5, W, 5}, true, 1000 * 5},
        LineCase{"AllWildOfMultiplierTwo", {W2, W2, W2, W2, W2}, {}, Won{5, W, 10}, true, 1000 * 10},
        // Opened by the spreading wild, which has no pay row: still paid as the plain wild.
        LineCase{"AllWildOpenedBySpreadingWild", {X, W, W, W, W}, {}, Won{5, W, 5}, true, 1000 * 5},
        // An orb-made wild keeps its icon id and adds nothing to the multiplier.
        LineCase{"AllWildOpenedByOrbWild", {F1, W, W, W, W}, {6}, Won{5, W, 4}, true, 1000 * 4},
        LineCase{"OrbWildInsideARun", {A, F2, A, A, A}, {7}, Won{5, A, 1}, true, 100},
        // A B A A A: a run of one, which pays only where the icon's minimum is 1.
        LineCase{"RunOfOneBelowMinimum", {A, B, A, A, A}, {}, std::nullopt, false, 0},
        LineCase{"RunOfOneAtMinimumOne", {D, B, D, D, D}, {}, Won{1, D, 1}, false, 3},
        // Five scatters with no pay row: no line win, but five in a row all the same.
        LineCase{"FiveScattersNoPayRow", {S, S, S, S, S}, {}, std::nullopt, true, 0},
        LineCase{"ThreeOfAKind", {A, A, A, F1, F1}, {}, Won{3, A, 1}, false, 5},
        LineCase{"TwoOfAKindBelowMinimum", {A, A, F1, F1, F1}, {}, std::nullopt, false, 0},
        LineCase{"TwoOfAKindAtMinimum", {B, B, F1, F1, F1}, {}, Won{2, B, 1}, false, 2},
        LineCase{"WildInsideARun", {A, A, W, A, A}, {}, Won{5, A, 1}, true, 100},
        LineCase{"TwoWildsAddTheirMultipliers", {W, A, W2, A, B}, {}, Won{4, A, 3}, false, 20 * 3},
        // Wilds settle on the first plain icon, here a filler that never pays.
        LineCase{"WildsSettleOnNonPayingIcon", {W, W, F1, A, A}, {}, std::nullopt, false, 0},
        // The minimum scan counts a text entry, so the line is listed; what it pays is 0.
        LineCase{"TextEntryListedPaysNothing", {T, T, T, F1, F1}, {}, Won{3, T, 1}, false, 0},
        LineCase{"NumberAfterTextEntry", {T, T, T, T, F1}, {}, Won{4, T, 1}, false, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaylineScoring, ColoursFollowThePlaceInTheWinningListNotThePaylineNumber) {
    const SpinModel model = buildOrFail(scoringMachine());
    // Paylines 2 (top) and 3 (bottom) win; payline 1 (middle) does not.
    const Grid grid = landScreen(model, {{A, A, A, F2, F1}, {F1, F2, F1, F2, F1}, {B, B, F2, F1, F2}});
    LineScore score;
    checkWinningPaylines(model, grid, score);
    ASSERT_EQ(score.winningPaylines.size(), 2u);
    EXPECT_EQ(score.winningPaylines[0].payline, 2);
    EXPECT_EQ(score.winningPaylines[0].colorIndex, 0);
    EXPECT_EQ(score.winningPaylines[1].payline, 3);
    EXPECT_EQ(score.winningPaylines[1].colorIndex, 1);
    EXPECT_DOUBLE_EQ(getPaylineWinnings(score.winningPaylines, 10, 0), (5 + 2) * 10);
}

TEST(PaylineScoring, BufferIsReusedAndClearedBetweenSpins) {
    const SpinModel model = buildOrFail(scoringMachine());
    LineScore score;
    checkWinningPaylines(model, landScreen(model, {kTop, {W, W, W, W, W}, kBottom}), score);
    ASSERT_EQ(score.winningPaylines.size(), 1u);
    checkWinningPaylines(model, landScreen(model, {kTop, {A, B, A, B, A}, kBottom}), score);
    EXPECT_TRUE(score.winningPaylines.empty());
    EXPECT_FALSE(score.isFiveInARow);
}

TEST(PaylineScoring, FiveInARowMeansExactlyFiveWhateverTheColumns) {
    const SpinModel model = buildOrFail(scoringMachine(6));
    struct Case {
        std::vector<int> middle;
        int reelsInARow;
        bool fiveInARow;
        int icon;
    };
    const Case cases[] = {
        {{A, A, A, A, A, A}, 6, false, A},
        {{A, A, A, A, A, F1}, 5, true, A},
        // Five wilds and a plain icon on six columns is not an all-wild line: it pays as A.
        {{W, W, W, W, W, A}, 6, false, A},
        {{W, W, W, W, W, W}, 6, false, W},
    };
    for (const Case& k : cases) {
        LineScore score;
        checkWinningPaylines(
            model, landScreen(model, {{F1, F2, F1, F2, F1, F2}, k.middle, {F2, F1, F2, F1, F2, F1}}), score);
        ASSERT_EQ(score.winningPaylines.size(), 1u);
        EXPECT_EQ(score.winningPaylines[0].reelsInARow, k.reelsInARow);
        EXPECT_EQ(score.winningPaylines[0].firstIconValue, k.icon);
        EXPECT_EQ(score.isFiveInARow, k.fiveInARow);
    }
}

TEST(PaylineScoring, WideMachinesScoreTheSameWay) {
    for (int columns : {2, 7, 9}) {
        const SpinModel model = buildOrFail(scoringMachine(columns));
        auto rowOf = [&](std::vector<int> head, int filler) {
            head.resize(static_cast<size_t>(columns), filler);
            return head;
        };
        std::vector<int> top, bottom;
        for (int c = 0; c < columns; ++c) {
            top.push_back(c % 2 ? F2 : F1);
            bottom.push_back(c % 2 ? F1 : F2);
        }
        struct Case {
            std::vector<int> middle;
            int reelsInARow;  // 0: no win
            int icon;
            bool fiveInARow;
        };
        const Case cases[] = {
            {rowOf({W2, B}, F1), 2, B, false},
            {rowOf({B, B, B, B, B}, F1), std::min(columns, 5), B, columns >= 5},
            {rowOf({}, W), columns, W, columns == 5},
            {rowOf({A, B}, F1), 0, 0, false},
        };
        for (const Case& k : cases) {
            LineScore score;
            checkWinningPaylines(model, landScreen(model, {top, k.middle, bottom}), score);
            EXPECT_EQ(score.isFiveInARow, k.fiveInARow) << columns;
            if (k.reelsInARow == 0 || (k.icon == W && columns < 3)) {
                EXPECT_TRUE(score.winningPaylines.empty()) << columns;
                continue;
            }
            ASSERT_EQ(score.winningPaylines.size(), 1u) << columns;
            EXPECT_EQ(score.winningPaylines[0].reelsInARow, k.reelsInARow) << columns;
            EXPECT_EQ(score.winningPaylines[0].firstIconValue, k.icon) << columns;
        }
    }
}

TEST(TotalLineWin, BonusFactorIsTwiceTheBonusCount) {
    const SpinModel model = buildOrFail(scoringMachine());
    LineScore score;
    checkWinningPaylines(model, landScreen(model, {kTop, {A, A, A, F1, F1}, kBottom}), score);
    struct Case {
        double bet;
        int bonusIcons;
        double win;
    };
    for (const Case& k : {Case{1, 0, 5}, Case{10, 0, 50}, Case{10, 1, 100}, Case{10, 2, 200}, Case{3, 3, 90}})
        EXPECT_DOUBLE_EQ(getPaylineWinnings(score.winningPaylines, k.bet, k.bonusIcons), k.win)
            << k.bonusIcons;
    EXPECT_DOUBLE_EQ(getPaylineWinnings({}, 10, 2), 0);
}

// A machine whose every row is forced, so a whole spin can be chosen by scripting which
// combination each result row copies.
MachineJson forcedScreen(const std::vector<std::vector<int>>& topFirst) {
    MachineJson m = scoringMachine();
    m.oddsData = {{"forcedResultPercentage", 1},
                  {"forcedCombos", json::array({topFirst[2], topFirst[1], topFirst[0]})}};
    return m;
}

void scriptForcedRows(engine::Random& random) {
    for (int k = 1; k <= 3; ++k) {
        random.script(0.0);  // below 1: the row is forced
        random.script(k);    // result row k copies combination k (bottom first)
    }
}

TEST(SpinScoring, BonusIconWithoutSpreadingWildPaysWithoutTheFactor) {
    const SpinModel model = buildOrFail(forcedScreen({{Bo, F2, F1, F2, F1}, {A, A, A, F1, F2}, kBottom}));
    engine::Random random(3);
    scriptForcedRows(random);
    SpinState spin;
    playSpin(model, random, {}, 10, spin);
    EXPECT_FALSE(spin.hadSpreadingWild);
    EXPECT_EQ(spin.bonusIcons, 0);
    EXPECT_EQ(spin.landed.bonusBadges, 1);  // drawn after the spin was scored
    EXPECT_DOUBLE_EQ(spin.totalSpinWinnings, 5 * 10);
}

TEST(SpinScoring, WithASpreadingWildEveryBonusBadgeDrawnBeforeScoringCounts) {
    struct Case {
        std::vector<double> orbScript;  // per orb: target column, target row, then the 1-in-3 draw
        std::vector<int> targets;
        int bonusIcons;
    };
    // The spreading wild sits at position 10 (middle row, last column); the bonus at position 1.
    const Case cases[] = {
        // The first orb ends the spread: exactly one wild spread before scoring.
        {{5, 3, 1}, {15}, 2},
        {{5, 3, 2, 4, 3, 1}, {15, 14}, 3},
    };
    for (const Case& k : cases) {
        const SpinModel model = buildOrFail(forcedScreen({{Bo, F2, F1, F2, F1}, {A, A, A, F1, X}, kBottom}));
        engine::Random random(3);
        scriptForcedRows(random);
        for (double v : k.orbScript) random.script(v);
        random.script(99);  // must be left untouched
        SpinState spin;
        playSpin(model, random, {}, 10, spin);
        EXPECT_TRUE(spin.hadSpreadingWild);
        EXPECT_EQ(spin.orbs.targets, k.targets);
        EXPECT_EQ(spin.orbs.orbsSent, static_cast<int>(k.targets.size()));
        EXPECT_EQ(spin.bonusIcons, k.bonusIcons);
        EXPECT_FALSE(hasSpreadingWild(spin.grid));
        // The spreader turned plain (multiplier 0): A A A F1 W pays three A.
        EXPECT_DOUBLE_EQ(spin.totalSpinWinnings, 5 * 10 * 2 * k.bonusIcons);
        EXPECT_EQ(random.uniformInt(0, 1000), 99);
    }
}

TEST(SpinScoring, LandingEffectsReportMinigameAndDiamonds) {
    const SpinModel model =
        buildOrFail(forcedScreen({{M, Di, Ch, F2, F1}, {A, B, A, B, A}, {Di, F1, F2, F1, F2}}));
    engine::Random random(3);
    scriptForcedRows(random);
    SpinState spin;
    playSpin(model, random, {}, 10, spin);
    EXPECT_TRUE(spin.minigameLanded);
    EXPECT_EQ(spin.diamondIcons, 3);
    EXPECT_EQ(spin.diamondChests, 1);
    // Each diamond icon pays once: the first drawing pays them, a second one finds none.
    LandingDrawing drawing;
    drawLandingEffects(spin.grid, drawing);
    EXPECT_EQ(drawing.diamondIcons, 3);
    EXPECT_EQ(drawing.effects().size(), 4u);
    EXPECT_EQ(drawing.effects()[0].role, LandingRole::MinigameTurn);
    EXPECT_EQ(drawing.effects()[0].position, 1);
    drawLandingEffects(spin.grid, drawing);
    EXPECT_EQ(drawing.diamondIcons, 0);
    EXPECT_EQ(drawing.effects().size(), 1u);
    EXPECT_TRUE(drawing.minigameLanded);
}

}  // namespace
