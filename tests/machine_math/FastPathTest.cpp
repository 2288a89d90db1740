// The fast paths of the spin against the rules written out plainly: the draw against a draw made
// straight from the rules, the scoring by masks against the walk along every line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/math/Spin.h"
#include "tests/machine_math/MachineFixtures.h"

using namespace slots;
using namespace slots::testing;

namespace {

TEST(FastPaths, TheDrawTakesTheRulesNumbersInTheRulesOrder) {
    const SpinModel model = tarkel();
    engine::Random fast(5), plain(5);
    ReelCombos a, b;
    for (int spin = 0; spin < 200000; ++spin) {
        getReelColumns(model, fast, {}, a);
        drawByTheRules(model, plain, b);
        ASSERT_TRUE(std::equal(a.ids().begin(), a.ids().end(), b.ids().begin())) << "spin " << spin;
    }
    EXPECT_EQ(fast.next(), plain.next());
}

void expectSameScore(const SpinModel& model, const Grid& grid, int round) {
    LineScore masks, walked;
    checkWinningPaylines(model, grid, masks);
    scoreLinesByWalking(model, grid, walked);
    ASSERT_EQ(masks.isFiveInARow, walked.isFiveInARow) << round;
    ASSERT_EQ(masks.winningPaylines.size(), walked.winningPaylines.size()) << round;
    for (size_t k = 0; k < masks.winningPaylines.size(); ++k) {
        const WinningLine &x = masks.winningPaylines[k], &y = walked.winningPaylines[k];
        ASSERT_EQ(x.payline, y.payline) << round;
        ASSERT_EQ(x.reelsInARow, y.reelsInARow) << round;
        ASSERT_EQ(x.firstIconValue, y.firstIconValue) << round;
        ASSERT_EQ(x.paylineMultiplier, y.paylineMultiplier) << round;
        ASSERT_EQ(x.payout, y.payout) << round;
        ASSERT_EQ(x.colorIndex, y.colorIndex) << round;
    }
}

// Random grids over every icon, tall ones included, with some positions made orb wilds: grids far
// richer in wilds and equal icons than the weights give.
TEST(FastPaths, ScoringByMasksAgreesWithTheWalkOverRandomGrids) {
    for (int columns : {3, 5, 6}) {
        std::vector<SpinModel> models;
        models.push_back(buildOrFail(scoringMachine(columns)));
        if (columns == 5) models.push_back(tarkel());
        for (const SpinModel& model : models) {
            ASSERT_TRUE(model.scoredByMasks);
            engine::Random random(static_cast<uint64_t>(columns));
            ReelCombos combos;
            Grid grid;
            for (int round = 0; round < 100000; ++round) {
                combos.resize(model.rows, model.columns);
                const int few = static_cast<int>(random.uniformInt(2, model.iconCount()));
                for (int r = 1; r <= model.rows; ++r)
                    for (int c = 1; c <= model.columns; ++c)
                        combos.set(r, c, static_cast<int>(random.uniformInt(1, few)));
                landReels(model, combos, grid);
                const int orbs = static_cast<int>(random.uniformInt(0, 3));
                for (int k = 0; k < orbs; ++k)
                    turnIntoPlainWild(grid, static_cast<int>(random.uniformInt(1, grid.positions())));
                expectSameScore(model, grid, round);
            }
        }
    }
}

// The spin's own landing fills the column keys the masks read: played spins agree with the walk.
TEST(FastPaths, PlayedSpinsScoreAsTheWalkScoresTheirGrid) {
    const SpinModel model = tarkel();
    engine::Random random(17);
    SpinState spin;
    LineScore walked;
    for (int round = 0; round < 200000; ++round) {
        playSpin(model, random, {}, 1, spin);
        scoreLinesByWalking(model, spin.grid, walked);
        ASSERT_EQ(getPaylineWinnings(walked.winningPaylines, 1, spin.bonusIcons), spin.totalSpinWinnings)
            << round;
        ASSERT_EQ(walked.isFiveInARow, spin.isFiveInARow()) << round;
    }
}

}  // namespace
