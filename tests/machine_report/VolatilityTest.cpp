// The spread of many rounds from the distribution of one, against binomial figures worked out by
// hand (with exact fractions): a round that wins k × W or nothing is a binomial count of wins.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/machine_math/MachineFixtures.h"
#include "tools/math/MachineMath.h"
#include "tools/math/Rounds.h"
#include "tools/math/Volatility.h"

using namespace slots;
using namespace slots::testing;

namespace {

struct Spread {
    const char* name;
    std::vector<double> wins;  // the rounds that win, out of `rounds`
    int64_t rounds;
    double deviation;
    double ahead[3];  // after 100, 1,000 and 10,000 rounds
    double balance5, balance95;
};

class VolatilityOf : public ::testing::TestWithParam<Spread> {};

TEST_P(VolatilityOf, MatchesTheBinomialCount) {
    const Spread& s = GetParam();
    const math::WinLattice lattice = math::latticeOf(s.wins, s.rounds);
    EXPECT_FALSE(lattice.rounded);
    const math::Volatility v = math::volatilityOf(lattice, 0);
    EXPECT_NEAR(v.deviation, s.deviation, 1e-12);
    EXPECT_EQ(v.deviationHalfWidth, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v.ahead[i], s.ahead[i], 1e-9) << v.spins[i] << " rounds";
    EXPECT_EQ(v.balance5, s.balance5);
    EXPECT_EQ(v.balance95, s.balance95);
    EXPECT_FALSE(v.rounded);
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, VolatilityOf,
    ::testing::Values(
        // Half the rounds win 2: mean 1, deviation 1; ahead means more than half the rounds won,
        // (1 - C(n, n/2) / 2^n) / 2; after 1,000 rounds 474 and 526 wins are the percentiles.
        Spread{"EvenMoney", {2}, 2, 1, {0.46020538130641064, 0.4873874909108196, 0.4960106769303089}, -52, 52},
        // One round in ten wins 10: deviation sqrt(0.1 × 0.9) × 10 = 3; ahead means more than
        // n / 10 wins; after 1,000 rounds 85 and 116 wins are the percentiles.
        Spread{"OneInTenWinsTen",
               {10},
               10,
               3,
               {0.4168444877335082, 0.47340091870483486, 0.49157896073473417},
               -150,
               160}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinLattice, TheCoarsestStepHoldingEveryWin) {
    struct Case {
        std::vector<double> wins;
        double step;
        bool rounded;
    };
    const Case cases[] = {
        {{1, 3, 40}, 1, false}, {{0.5, 1.5}, 0.5, false}, {{0.75, 2}, 0.25, false},
        {{0.3, 7}, 0.1, false}, {{1.0 / 3}, 0.01, true},  {{}, 1, false},
    };
    for (const Case& c : cases) {
        const math::WinLattice l = math::latticeOf(c.wins, 10);
        EXPECT_EQ(l.step, c.step) << c.wins.size();
        EXPECT_EQ(l.rounded, c.rounded) << c.step;
        double total = 0;
        for (double p : l.chance) total += p;
        EXPECT_NEAR(total, 1, 1e-12);
    }
}

// 3 columns, 1 row, one payline: A (1/4 a position) pays 8 for three, B (1/2) pays 2, three stars
// (1/64) award 2 free spins. A spin's win W has E[W²] = 8²/64 + 2²/8 = 1.5 and never comes with an
// award, so a round T = W + [award](T1 + T2) has E[T] = 0.375 / (1 - 2/64) and
// E[T²] = (1.5 + 2/64 × 2 E[T]²) / (1 - 2/64): deviation 1.18464. Its 27 grids are few enough to
// count every one, so the figure is found exactly, and so is the distribution: P(T = k) against
// the equation T = W + [award](T1 + T2) iterated by direct convolution.
TEST(Volatility, TheDeviationWorkedOutByHandIsFoundExactly) {
    json icons =
        json::array({plainIcon(2), plainIcon(2), specialIcon(1, {{"scatter", true}, {"showIcon", true}})});
    const SpinModel model = buildOrFail({reelDataJson(1, {3, 3, 3}, icons),
                                         {{"forcedResultPercentage", 0}, {"forcedCombos", json::array()}},
                                         {{"paylines", {{1, 2, 3}}},
                                          {"paylineColors", {"red"}},
                                          {"winAmounts", {{0, 0, 8}, {0, 0, 2}, {0, 0, 0}}}}});
    const math::ExactReport r = math::exactReturn(model, {3, 2, 0, 2, 20}, 2, 400000, 7);
    const double deviation = 1.1846420804541995;
    EXPECT_TRUE(r.ordinaryEnumerated);
    EXPECT_NEAR(r.volatility.deviation, deviation, 1e-9);
    EXPECT_EQ(r.volatility.deviationHalfWidth, 0);
    EXPECT_EQ(r.volatility.meanHalfWidth, 0);
    EXPECT_NEAR(r.volatility.mean, r.total.value, 1e-12);
    EXPECT_EQ(r.roundWins.step, 1);
    EXPECT_LT(r.volatility.balance5, r.volatility.balance95);
    // W: 8 with 1/64, 2 with 1/8, 0 otherwise, 0 with an award (1/64).
    const std::vector<double> noAward = {1 - 1.0 / 64 - 1.0 / 8 - 1.0 / 64, 0, 1.0 / 8, 0, 0, 0, 0, 0, 1.0 / 64};
    std::vector<double> round = {1};
    for (int i = 0; i < 60; ++i) {
        std::vector<double> next = math::directConvolution(round, round);
        next.resize(200);
        for (double& p : next) p /= 64;
        for (size_t k = 0; k < noAward.size(); ++k) next[k] += noAward[k];
        round = next;
    }
    ASSERT_GE(r.roundWins.chance.size(), 20u);
    for (size_t k = 0; k < 60; ++k)  // beyond the lattice's end, chances below the transform's noise
        EXPECT_NEAR(k < r.roundWins.chance.size() ? r.roundWins.chance[k] : 0, round[k], 1e-13) << k << " bets";
}

// The transform's product against the schoolbook one, on lengths either side of the switch
// between them and of powers of two, with chances spread over many magnitudes.
TEST(Volatility, TheTransformConvolvesAsTheDirectSumDoes) {
    const std::pair<size_t, size_t> sizes[] = {{1, 1}, {3, 40}, {33, 33}, {64, 65}, {500, 1000}, {4097, 3}};
    engine::Random random(3);
    for (const auto& [m, n] : sizes) {
        std::vector<double> a(m), b(n);
        for (double& x : a) x = random.uniformReal() * std::pow(10.0, -6 * random.uniformReal());
        for (double& x : b) x = random.uniformReal() * std::pow(10.0, -6 * random.uniformReal());
        const auto direct = math::directConvolution(a, b), transform = math::transformConvolution(a, b);
        ASSERT_EQ(direct.size(), m + n - 1);
        ASSERT_EQ(transform.size(), direct.size());
        double largest = 0;
        for (size_t k = 0; k < direct.size(); ++k) largest = std::max(largest, std::abs(direct[k] - transform[k]));
        EXPECT_LT(largest, 1e-12) << m << " by " << n;
    }
}

// A free-spin award solved in transforms, against the equation iterated directly: awards of 1 to
// 4 free spins at chances up to 1/5 of a spin (n·p up to 0.8, slow to settle).
TEST(Volatility, RoundsOfFreeSpinsSolveTheirEquation) {
    struct Case {
        int freeSpins;
        double award;  // the chance of a spin that awards; it wins 1 bet
    };
    for (const Case c : {Case{1, 0.5}, Case{2, 0.1}, Case{3, 0.2}, Case{4, 0.2}}) {
        math::WinLattice noAward{1, {0.5 - c.award / 2, 0.2, 0, 0.3 - c.award / 2}, false};
        math::WinLattice award{1, {0, c.award}, false};
        const math::WinLattice solved = math::roundOfSpins(noAward, award, c.freeSpins);
        std::vector<double> round = {1};
        for (int i = 0; i < 400; ++i) {
            std::vector<double> many = {1};
            for (int k = 0; k < c.freeSpins; ++k) {
                many = math::directConvolution(many, round);
                many.resize(std::min<size_t>(many.size(), 300));
            }
            std::vector<double> next = math::directConvolution(award.chance, many);
            next.resize(300, 0);
            for (size_t k = 0; k < noAward.chance.size(); ++k) next[k] += noAward.chance[k];
            round = next;
        }
        double mean = 0;
        for (size_t k = 0; k < solved.chance.size(); ++k) mean += static_cast<double>(k) * solved.chance[k];
        // E[T] = E[W] / (1 - n·p)
        const double spin = 0.2 + 0.9 - 1.5 * c.award + c.award;
        EXPECT_NEAR(mean, spin / (1 - c.freeSpins * c.award), 1e-9) << c.freeSpins;
        for (size_t k = 0; k < 60; ++k)
            EXPECT_NEAR(k < solved.chance.size() ? solved.chance[k] : 0, round[k], 1e-12) << c.freeSpins << ": " << k;
    }
}

// 1 row of 3 columns, one payline; the first column holds A or, one spin in a million, the
// spreading wild X; the others hold A alone. A A A pays 1; X A A pays 1 too unless the orbs turn
// both As, when the line of wilds pays X's row, 1000. By the orbs' rule (an orb finds a target in
// three tries at a uniform position, else ends the spreading; each orb ends it with 1/3), both are
// turned with r = 26/27 × 2/3 × 19/27. So W = 1 + 999·[X, both turned], deviation
// 999·sqrt(qr(1 - qr)) with q = 10^-6; and the balance after n spins is ahead exactly when some
// spin hit: 1 - (1 - qr)^n. Rounds sampled as they come almost never meet it (and then find a
// deviation of 0); the spreading-wild spins sampled apart, at their exact chance, do, and as
// every such grid is the same, holding its orbs to their exact expectation leaves nothing sampled.
TEST(Volatility, ARareBigWinIsCoveredByItsWeight) {
    json icons = json::array({plainIcon(1000000), specialIcon(1, {{"wild", true},
                                                                   {"wildSpread", true},
                                                                   {"multiplier", 1},
                                                                   {"showIcon", true}})});
    const SpinModel model = buildOrFail({reelDataJson(1, {2, 1, 1}, icons),
                                         {{"forcedResultPercentage", 0}, {"forcedCombos", json::array()}},
                                         {{"paylines", {{1, 2, 3}}},
                                          {"paylineColors", {"red"}},
                                          {"winAmounts", {{0, 0, 1}, {0, 0, 1000}}}}});
    const math::RoundRules rules{0, 0, 0, 50, 20};
    const double q = 1e-6, r = 26.0 / 27 * 2 / 3 * 19 / 27, hit = q * r;
    const double deviation = 999 * std::sqrt(hit * (1 - hit));
    const math::ExactReport e = math::exactReturn(model, rules, 100000, 200000, 5);
    // 1 - (1 - q) in doubles: the spreading wild's chance is good to about 1e-10 of itself.
    EXPECT_NEAR(e.crystalReturn.value, q * (1 + 999 * r), 1e-9 * q * (1 + 999 * r));  // every such grid is X A A
    EXPECT_EQ(e.crystalReturn.halfWidth, 0);
    const math::Volatility& v = e.volatility;
    EXPECT_NEAR(v.mean, 1 + 999 * hit, 1e-12);
    EXPECT_NEAR(v.deviation, deviation, 1e-9 * deviation);
    EXPECT_EQ(v.deviationHalfWidth, 0);
    for (int i = 0; i < 3; ++i) {  // the sums' ends are trimmed at 1e-12 a convolution
        const double ahead = 1 - std::pow(1 - hit, static_cast<double>(v.spins[i]));
        EXPECT_NEAR(v.ahead[i], ahead, 1e-5 * ahead) << v.spins[i];
    }
    EXPECT_EQ(v.balance5, 0);
    EXPECT_EQ(v.balance95, 0);
    EXPECT_NEAR(e.roundWins.chance[1000], hit, 1e-9 * hit);
    // The rounds as they come: with this seed not one of them hits.
    engine::Random random(5);
    math::RoundTally tally;
    std::vector<double> wins;
    math::playRounds(model, rules, random, 200000, tally, nullptr, &wins);
    const math::Volatility sampled = math::volatilityOf(math::latticeOf(wins, 200000), 200000);
    EXPECT_LT(sampled.deviation, 0.1 * deviation);
}

// A precise run's distribution (its spreading-wild grids over threads, with their orbs) is the
// same for a seed whatever the thread count.
TEST(Volatility, ThePreciseDistributionIsTheSameOnAnyThreads) {
    json icons = json::array({
        plainIcon(40),                                                                                  // A
        plainIcon(40),                                                                                  // B
        specialIcon(1, {{"wild", true}, {"wildSpread", true}, {"multiplier", 1}, {"showIcon", true}}),  // X
        specialIcon(1, {{"bonus", true}, {"showIcon", true}}),                                          // Bo
        specialIcon(2, {{"scatter", true}, {"showIcon", true}}),                                        // S
    });
    const SpinModel model = buildOrFail({reelDataJson(3, {5, 5, 5}, icons),
                                         {{"forcedResultPercentage", 0}, {"forcedCombos", json::array()}},
                                         {{"paylines", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 5, 9}, {7, 5, 3}}},
                                          {"paylineColors", {"red", "red", "red", "red", "red"}},
                                          {"winAmounts", {{0, 0, 5}, {0, 2, 8}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}}});
    math::PreciseOptions options;
    options.precision = 0.01;
    options.rounds = 20000;
    options.seed = 6;
    std::vector<math::ExactReport> runs;
    for (int threads : {1, 3}) {
        options.threads = threads;
        runs.push_back(math::preciseReturn(model, {3, 2, 0, 50, 20}, options));
    }
    const math::Volatility &a = runs[0].volatility, &b = runs[1].volatility;
    EXPECT_GT(runs[0].crystalSamples, 0);
    EXPECT_EQ(a.deviation, b.deviation);
    EXPECT_EQ(a.deviationHalfWidth, b.deviationHalfWidth);
    EXPECT_EQ(a.mean, b.mean);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.ahead[i], b.ahead[i]);
    EXPECT_EQ(runs[0].roundWins.chance, runs[1].roundWins.chance);
    EXPECT_NEAR(a.mean, runs[0].total.value, a.meanHalfWidth + runs[0].total.halfWidth);
}

// Wins in hundredths of a bet beside one of 12,000 bets, which awards a free spin: the rounds'
// lattice would pass 4 million points, so the spin's is merged by neighbours first, and says it
// was rounded; the mean moves by less than the merged step.
TEST(Volatility, AFineLatticeUnderLargeWinsIsMerged) {
    math::WinLattice noAward{0.01, std::vector<double>(1200002, 0), false}, award = noAward;
    noAward.chance[0] = 0.5;
    noAward.chance[1] = 0.49;
    award.chance[1200001] = 0.01;
    const math::WinLattice round = math::roundOfSpins(noAward, award, 1);
    EXPECT_TRUE(round.rounded);
    EXPECT_GT(round.step, 0.01);
    double mean = 0, total = 0;
    for (size_t k = 0; k < round.chance.size(); ++k) {
        mean += static_cast<double>(k) * round.step * round.chance[k];
        total += round.chance[k];
    }
    EXPECT_NEAR(total, 1, 1e-12);
    EXPECT_NEAR(mean, (0.49 * 0.01 + 0.01 * 12000.01) / (1 - 0.01), round.step);
}

}  // namespace
