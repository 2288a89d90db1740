// The spin's path for small grids (Spin.cpp: the draw, the landing a column at a time from the
// model's column landings on 3 rows, or unrolled with the tall icons found by its own sum, the
// scoring per row from the column indexes or from keys in two words) against the rules written out
// plainly: the draw one number at a time, the general landing, the walk along every line, and the
// landing effects and orbs as the scene plays them. Millions of spins over machines far richer in
// wilds, tall icons, spreading wilds and forced rows than the built-in one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/math/Spin.h"
#include "tests/machine_math/MachineFixtures.h"

using namespace slots;
using namespace slots::testing;

namespace {

// One spin by the rules: what playSpin must give, number for number.
struct PlainSpin {
    ReelCombos combos;
    Grid grid;
    LineScore lines;
    LandingCounts landed;
    LandingDrawing first;
    OrbRun orbs;
    int scatterIcons = 0;
    int bonusIcons = 0;
    double total = 0;

    void play(const SpinModel& m, engine::Random& random, double bet) {
        drawByTheRules(m, random, combos);
        landReels(m, combos, grid);
        landed = countLandingEffects(grid);
        scatterIcons = countScatterIcons(m, combos);
        bonusIcons = 0;
        orbs = {};
        if (landed.orbs > 0) {
            drawLandingEffects(grid, first);
            resolveOrbs(grid, random, first, orbs);
            bonusIcons = first.bonusBadges + orbs.bonusBadges;
        }
        scoreLinesByWalking(m, grid, lines);
        total = getPaylineWinnings(lines.winningPaylines, bet, bonusIcons);
    }
};

// With `layGrid` false the fast spin's grid is left out of the comparison, everything else holds.
void expectSameSpin(const SpinState& fast, const PlainSpin& plain, int spin) {
    ASSERT_TRUE(
        std::equal(fast.reelCombos.ids().begin(), fast.reelCombos.ids().end(), plain.combos.ids().begin()))
        << "spin " << spin;
    ASSERT_EQ(fast.grid.positions(), plain.grid.positions());
    for (int p = 1; fast.layGrid && p <= fast.grid.positions(); ++p) {
        const GridCell &x = fast.grid.cell(p), &y = plain.grid.cell(p);
        ASSERT_TRUE(x.value == y.value && x.covered == y.covered && x.flags == y.flags &&
                    x.multiplier == y.multiplier)
            << "spin " << spin << " position " << p;
    }
    ASSERT_EQ(fast.lines.winningPaylines.size(), plain.lines.winningPaylines.size()) << "spin " << spin;
    for (size_t k = 0; k < fast.lines.winningPaylines.size(); ++k) {
        const WinningLine &x = fast.lines.winningPaylines[k], &y = plain.lines.winningPaylines[k];
        ASSERT_TRUE(x.payline == y.payline && x.reelsInARow == y.reelsInARow &&
                    x.paylineMultiplier == y.paylineMultiplier && x.firstIconValue == y.firstIconValue &&
                    x.colorIndex == y.colorIndex && x.payout == y.payout)
            << "spin " << spin << " line " << k;
    }
    ASSERT_EQ(fast.isFiveInARow(), plain.lines.isFiveInARow) << "spin " << spin;
    ASSERT_EQ(fast.scatterIcons, plain.scatterIcons) << "spin " << spin;
    ASSERT_TRUE(fast.landed.bonusBadges == plain.landed.bonusBadges &&
                fast.landed.orbs == plain.landed.orbs &&
                fast.landed.diamondIcons == plain.landed.diamondIcons &&
                fast.landed.diamondChests == plain.landed.diamondChests &&
                fast.landed.minigameLanded == plain.landed.minigameLanded)
        << "spin " << spin;
    ASSERT_EQ(fast.hadSpreadingWild, plain.landed.orbs > 0) << "spin " << spin;
    ASSERT_EQ(fast.orbs.targets, plain.orbs.targets) << "spin " << spin;
    ASSERT_EQ(fast.bonusIcons, plain.bonusIcons) << "spin " << spin;
    ASSERT_EQ(fast.minigameLanded, plain.landed.minigameLanded || plain.orbs.minigameLanded)
        << "spin " << spin;
    ASSERT_EQ(fast.totalSpinWinnings, plain.total) << "spin " << spin;
}

// Every kind of icon, with odds that make wins, long runs, all-wild lines, tall icons of two and
// three rows, spreading wilds and forced rows common; `plainIcons` more plain icons after them.
MachineJson richMachine(int rows, int columns, int plainIcons = 0) {
    json icons = json::array({
        plainIcon(60),                                                                                  // 1
        plainIcon(40),                                                                                  // 2
        {{"odds", 30}, {"rowsTall", 2}, {"special", ""}},                                               // 3
        {{"odds", 12}, {"rowsTall", 3}, {"special", ""}},                                               // 4
        specialIcon(25, {{"wild", true}, {"multiplier", 2}, {"showIcon", true}}),                       // 5
        specialIcon(3, {{"wild", true}, {"wildSpread", true}, {"multiplier", 1}, {"showIcon", true}}),  // 6
        specialIcon(14, {{"scatter", true}, {"showIcon", true}}),                                       // 7
        specialIcon(8, {{"bonus", true}, {"showIcon", true}}),                                          // 8
        specialIcon(5, {{"minigame", true}, {"rotateIcon", true}}),                                     // 9
        specialIcon(12, {{"diamonds", true}}),                                                          // 10
        specialIcon(6, {{"diamondChest", true}}),                                                       // 11
        specialIcon(6, {{"wild", true}, {"scatter", true}, {"multiplier", 3}}),                         // 12
        {{"odds", 9}, {"rowsTall", 2}, {"special", {{"wild", true}, {"multiplier", 1}}}},               // 13
        plainIcon(20),                                                                                  // 14
    });
    for (int k = 0; k < plainIcons; ++k) icons.push_back(plainIcon(10 + k));
    auto row = [columns](std::vector<json> v) {
        v.resize(static_cast<size_t>(columns), 0);
        return json(v);
    };
    json winAmounts = json::array({
        row({0, 0, 1, 2, 4}),
        row({0, 1, 2, 3, 5}),
        row({0, 0, 3, 15, 200}),
        row({2, 3, 4, 5, 6}),
        row({0, 0, 0, 10, 20}),
        row({}),
        row({}),
        row({}),
        row({}),
        row({}),
        row({}),
        row({0, 0, 0, 0, 50}),
        row({0, 0, "x", 7, 9}),
        row({0, 0, 1.5, 2.5, 3.5}),
    });
    for (int k = 0; k < plainIcons; ++k) winAmounts.push_back(row({0, 0, 1, 2, 3}));
    // Every line through the columns, as many as the masks take, in a scrambled order.
    json paylines = json::array(), colors = json::array();
    int count = 1;
    for (int c = 0; c < columns; ++c) count *= rows;
    for (int n = 0; n < count && paylines.size() < 40; ++n) {
        json line = json::array();
        for (int c = 0, k = (n * 37 + 11) % count; c < columns; ++c, k /= rows)
            line.push_back(k % rows * columns + c + 1);
        paylines.push_back(line);
        colors.push_back("red");
    }
    json forced = json::array();
    for (int k = 0; k < 4; ++k) {
        json combo = json::array();
        for (int c = 0; c < columns; ++c) combo.push_back((k * 5 + c * 3) % 14 + 1);
        forced.push_back(combo);
    }
    return {reelDataJson(rows, std::vector<int>(static_cast<size_t>(columns), 14 + plainIcons), icons),
            {{"forcedResultPercentage", 0.05}, {"forcedCombos", forced}},
            {{"paylines", paylines}, {"paylineColors", colors}, {"winAmounts", winAmounts}}};
}

void playAgainstTheRules(const SpinModel& model, uint64_t seed, int spins, bool layGrid = true) {
    ASSERT_NE(model.smallGridShape, 0) << "the machine does not take the small-grid path";
    engine::Random fast(seed), plain(seed);
    SpinState spin;
    spin.layGrid = layGrid;
    PlainSpin reference;
    for (int n = 0; n < spins; ++n) {
        playSpin(model, fast, {}, 3, spin);
        reference.play(model, plain, 3);
        expectSameSpin(spin, reference, n);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(fast.next(), plain.next());
}

TEST(SmallGridSpins, TheBuiltInMachineAgreesWithTheRules) {
    playAgainstTheRules(tarkel(), 99, 1'000'000);
}

TEST(SmallGridSpins, RichMachinesOfEveryShapeAgreeWithTheRules) {
    for (const auto& [rows, columns] : {std::pair{3, 5}, {3, 3}, {4, 4}}) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
        const SpinModel model = buildOrFail(richMachine(rows, columns));
        EXPECT_EQ(model.columnLanding.empty(), rows != 3) << "3-row grids land a column at a time";
        playAgainstTheRules(model, static_cast<uint64_t>(rows * columns),
                            rows == 3 && columns == 5 ? 1'000'000 : 300'000);
    }
}

// A spin that need not lay its grid out (as the simulator plays) scores the same: every wild the
// scoring reads is on a grid laid out.
TEST(SmallGridSpins, ResultsWithoutTheGridAgreeWithTheRules) {
    playAgainstTheRules(buildOrFail(richMachine(3, 5)), 23, 300'000, /*layGrid=*/false);
    playAgainstTheRules(tarkel(), 24, 300'000, /*layGrid=*/false);
}

// Past the icons a column landing can index, a 3-row machine lands its positions one by one.
TEST(SmallGridSpins, AThreeRowMachineOfManyIconsAgreesWithTheRules) {
    const SpinModel model = buildOrFail(richMachine(3, 5, 3));
    ASSERT_TRUE(model.columnLanding.empty());
    playAgainstTheRules(model, 17, 300'000);
}

// The machine's chance of a forced row is read at every spin, as a tool may change it.
TEST(SmallGridSpins, AChangedForcedRowChanceIsDrawnWith) {
    SpinModel model = buildOrFail(richMachine(3, 5));
    for (double chance : {0.0, 1.0, 0.5, 1e-300, -1.0}) {
        model.forcedResultPercentage = chance;
        playAgainstTheRules(model, 5, 20'000);
    }
}

}  // namespace
