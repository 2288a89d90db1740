// `exact` against returns worked out by hand, and against `simulate` within its interval.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/machine_math/MachineFixtures.h"
#include "tools/math/MachineMath.h"
#include "tools/math/Rounds.h"

using namespace slots;
using namespace slots::testing;

namespace {

struct Machine {
    const char* name;
    MachineJson files;
    math::RoundRules rules;
    double exactTotal;  // worked out by hand; negative when there is none
};

// 3 columns, 1 row, one payline. Draw weights (odds, icon 1 less one): A 1, B 2, S 1 of 4, so
// P(A) = 1/4, P(B) = 1/2, P(S) = 1/4 per position. A pays 8 for three, B pays 2 for three.
// Line return: 8/64 + 2/8 = 0.375. Three stars (1/64) award 2 free spins, so a round plays
// 1 / (1 - 2/64) spins on average: 0.375 × 64/62.
Machine threeByOne() {
    json icons =
        json::array({plainIcon(2), plainIcon(2), specialIcon(1, {{"scatter", true}, {"showIcon", true}})});
    return {"ThreeByOne",
            {reelDataJson(1, {3, 3, 3}, icons),
             {{"forcedResultPercentage", 0}, {"forcedCombos", json::array()}},
             {{"paylines", {{1, 2, 3}}},
              {"paylineColors", {"red"}},
              {"winAmounts", {{0, 0, 8}, {0, 0, 2}, {0, 0, 0}}}}},
            {3, 2, 0, 2, 20},
            0.375 * 64 / 62};
}

// 3 × 3, one payline on the middle row. Weights A 2, B 1, W 1 of 4 (W a wild of multiplier 2):
// P(A) = 1/2, P(B) = P(W) = 1/4. A pays 4 and B 8 for three; three wilds pay the W row, 16.
// Symbol A: the cells are A or W, not all W; the multiplier is 2 per wild (1 with none):
//   1/8 × 1 + 3/16 × 2 + 3/32 × 4 = 0.875, × 4 = 3.5.
// Symbol B: 1/64 × 1 + 3/64 × 2 + 3/64 × 4 = 19/64, × 8 = 2.375. Three wilds: 1/64 × 6 × 16 = 1.5.
Machine threeByThreeWithWild() {
    json icons = json::array({plainIcon(3), plainIcon(1),
                              specialIcon(1, {{"wild", true}, {"multiplier", 2}, {"showIcon", true}})});
    return {"ThreeByThreeWithWild",
            {reelDataJson(3, {3, 3, 3}, icons),
             {{"forcedResultPercentage", 0}, {"forcedCombos", json::array()}},
             {{"paylines", {{4, 5, 6}}},
              {"paylineColors", {"red"}},
              {"winAmounts", {{0, 0, 4}, {0, 0, 8}, {0, 0, 16}}}}},
            {0, 0, 0, 4, 20},
            3.5 + 2.375 + 1.5};
}

// Every row forced, some combinations holding a spreading wild and a bonus icon: the orbs'
// expectation worked out per grid meets the orbs played out.
Machine forcedSpreadingWild() {
    json icons = json::array({
        plainIcon(5),                                                                                   // A
        plainIcon(5),                                                                                   // B
        specialIcon(1, {{"wild", true}, {"wildSpread", true}, {"multiplier", 1}, {"showIcon", true}}),  // X
        specialIcon(1, {{"bonus", true}, {"showIcon", true}}),                                          // Bo
        specialIcon(1, {{"wild", true}, {"multiplier", 2}, {"showIcon", true}}),                        // W
    });
    json combos = {{1, 3, 4}, {1, 1, 2}, {4, 1, 1}, {2, 5, 2}};
    return {"ForcedSpreadingWild",
            {reelDataJson(3, {5, 5, 5}, icons),
             {{"forcedResultPercentage", 1}, {"forcedCombos", combos}},
             {{"paylines", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 5, 9}, {7, 5, 3}}},
              {"paylineColors", {"red", "red", "red", "red", "red"}},
              {"winAmounts", {{0, 0, 5}, {0, 2, 8}, {0, 0, 0}, {0, 0, 0}, {0, 0, 30}}}}},
            {0, 0, 0, 10, 5},
            -1};
}

class ExactAgainstSimulate : public ::testing::TestWithParam<Machine> {};

TEST_P(ExactAgainstSimulate, AgreeWithinTheInterval) {
    const Machine& m = GetParam();
    const SpinModel model = buildOrFail(m.files);
    const math::ExactReport exact = math::exactReturn(model, m.rules, 20000, 0, 3);
    if (m.exactTotal >= 0) {
        EXPECT_NEAR(exact.total.value, m.exactTotal, 1e-12);
        EXPECT_EQ(exact.total.halfWidth, 0);  // nothing sampled: no spreading wild
    }
    const math::SimulationReport sim = math::simulate(model, m.rules, 400000, 3, 11);
    EXPECT_NEAR(sim.returnToPlayer.value, exact.total.value,
                sim.returnToPlayer.halfWidth + exact.total.halfWidth)
        << "simulated " << sim.returnToPlayer.value << " +/- " << sim.returnToPlayer.halfWidth;
    EXPECT_NEAR(sim.freeSpinAwards.value, exact.freeSpinChance, sim.freeSpinAwards.halfWidth + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Machines, ExactAgainstSimulate,
                         ::testing::Values(threeByOne(), threeByThreeWithWild(), forcedSpreadingWild()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExactAgainstSimulate, Tarkel) {
    const SpinModel model = tarkel();
    const math::RoundRules rules{3, 10, 100, 50, 20};
    const math::ExactReport exact = math::exactReturn(model, rules, 20000, 0, 5);
    const math::SimulationReport sim = math::simulate(model, rules, 1000000, 4, 5);
    EXPECT_NEAR(sim.returnToPlayer.value, exact.total.value,
                sim.returnToPlayer.halfWidth + exact.total.halfWidth);
    EXPECT_NEAR(sim.freeSpinAwards.value, exact.freeSpinChance, sim.freeSpinAwards.halfWidth);
    EXPECT_NEAR(sim.crystalSpins.value, exact.crystalSpins.value,
                sim.crystalSpins.halfWidth + exact.crystalSpins.halfWidth);
}

// Drawn grids with a spreading wild, bonus icons and a multiplying wild, 1 position in 82 each: the
// importance-sampled run (those icons drawn more often, each grid weighted back) finds what the
// plain sampling finds, within both intervals, to the precision asked for (more than its first
// blocks reach), whatever the threads.
TEST(PreciseReturn, ImportanceSamplingKeepsTheExpectation) {
    json icons = json::array({
        plainIcon(40),                                                                                  // A
        plainIcon(40),                                                                                  // B
        specialIcon(1, {{"wild", true}, {"wildSpread", true}, {"multiplier", 1}, {"showIcon", true}}),  // X
        specialIcon(1, {{"bonus", true}, {"showIcon", true}}),                                          // Bo
        specialIcon(1, {{"wild", true}, {"multiplier", 2}, {"showIcon", true}}),                        // W
    });
    const SpinModel model = buildOrFail({reelDataJson(3, {5, 5, 5}, icons),
                                         {{"forcedResultPercentage", 0}, {"forcedCombos", json::array()}},
                                         {{"paylines", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 5, 9}, {7, 5, 3}}},
                                          {"paylineColors", {"red", "red", "red", "red", "red"}},
                                          {"winAmounts", {{0, 0, 5}, {0, 2, 8}, {0, 0, 0}, {0, 0, 0}, {0, 0, 30}}}}});
    const math::RoundRules rules{0, 0, 0, 10, 5};
    math::PreciseOptions options;
    options.precision = 0.005;
    options.rounds = 0;
    options.seed = 4;
    options.threads = 3;
    const math::ExactReport precise = math::preciseReturn(model, rules, options);
    options.threads = 1;
    const math::ExactReport oneThread = math::preciseReturn(model, rules, options);
    const math::ExactReport plain = math::exactReturn(model, rules, 200000, 0, 5);
    EXPECT_EQ(precise.total.value, oneThread.total.value);
    EXPECT_EQ(precise.crystalSamples, oneThread.crystalSamples);
    EXPECT_LE(precise.total.halfWidth, options.precision);
    EXPECT_GT(precise.total.halfWidth, 0);
    EXPECT_GT(precise.crystalSamples, 4 * 32768);  // more blocks than the first
    EXPECT_GT(plain.crystalReturn.value, 0.5);  // the spreading wild's spins are most of this machine's return
    for (const auto& [a, b] : {std::pair{precise.crystalReturn, plain.crystalReturn},
                               std::pair{precise.crystalBonus, plain.crystalBonus},
                               std::pair{precise.crystalSpins, plain.crystalSpins}})
        EXPECT_NEAR(a.value, b.value, a.halfWidth + b.halfWidth);
    EXPECT_EQ(precise.lineReturn, plain.lineReturn);
}

TEST(Simulate, TheSameSeedAndThreadsGiveTheSameRounds) {
    const SpinModel model = tarkel();
    const math::RoundRules rules{3, 10, 100, 50, 20};
    const auto a = math::simulate(model, rules, 30000, 3, 9), b = math::simulate(model, rules, 30000, 3, 9);
    EXPECT_EQ(a.returnToPlayer.value, b.returnToPlayer.value);
    EXPECT_EQ(a.bands, b.bands);
    EXPECT_EQ(a.longestLosingStreak, b.longestLosingStreak);
    EXPECT_EQ(a.spins, b.spins);
    const auto c = math::simulate(model, rules, 30000, 3, 10);
    EXPECT_NE(a.returnToPlayer.value, c.returnToPlayer.value);
    int64_t banded = 0;
    for (int64_t n : a.bands) banded += n;
    EXPECT_EQ(banded, a.rounds);
    EXPECT_EQ(a.rounds, 30000);
    EXPECT_GE(a.longestLosingStreak, 1);
}

// Free spins that award more free spins than they use (4/5 of positions are stars, three award
// 10): the expected round is endless; exact says so and simulate stops such a round.
TEST(Simulate, EndlessFreeSpinsAreStoppedAndReported) {
    Machine m = threeByOne();
    m.files.reelData["reelIcons"] =
        json::array({plainIcon(2), plainIcon(1), specialIcon(8, {{"scatter", true}})});
    m.rules.freeSpinsFromScatters = 10;
    const SpinModel model = buildOrFail(m.files);
    EXPECT_FALSE(std::isfinite(math::exactReturn(model, m.rules, 2, 0, 1).total.value));
    const auto sim = math::simulate(model, m.rules, 4, 1, 1);
    EXPECT_GE(sim.roundsCut, 1);
    EXPECT_EQ(sim.rounds, 4);
}

// Rounds played in two runs and added back tally as one run: the sums, and losing streaks that
// cross from one run into the next (as they do between threads).
TEST(Simulate, TalliesOfConsecutiveRunsAddUpToTheWholeRun) {
    const SpinModel model = buildOrFail(threeByOne().files);
    const math::RoundRules rules = threeByOne().rules;
    for (int64_t cut : {0, 1, 7000, 19999, 20000}) {
        engine::Random whole(8), parts(8);
        math::RoundTally all, first, second;
        math::playRounds(model, rules, whole, 20000, all);
        math::playRounds(model, rules, parts, cut, first);
        math::playRounds(model, rules, parts, 20000 - cut, second);
        first.add(second);
        EXPECT_EQ(first.rounds, all.rounds) << cut;
        EXPECT_EQ(first.longestStreak, all.longestStreak) << cut;
        EXPECT_EQ(first.prefixLosses, all.prefixLosses) << cut;
        EXPECT_EQ(first.suffixLosses, all.suffixLosses) << cut;
        EXPECT_DOUBLE_EQ(first.sum[0], all.sum[0]) << cut;
        EXPECT_EQ(first.bands, all.bands) << cut;
    }
}

}  // namespace
