// The spread of many rounds from the distribution of one, against binomial figures worked out by
// hand (with exact fractions): a round that wins k × W or nothing is a binomial count of wins.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/machine_math/MachineFixtures.h"
#include "tools/math/MachineMath.h"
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
// E[T²] = (1.5 + 2/64 × 2 E[T]²) / (1 - 2/64): deviation 1.18464. The sampled rounds find it.
TEST(Volatility, TheSampledRoundsFindTheDeviationWorkedOutByHand) {
    json icons =
        json::array({plainIcon(2), plainIcon(2), specialIcon(1, {{"scatter", true}, {"showIcon", true}})});
    const SpinModel model = buildOrFail({reelDataJson(1, {3, 3, 3}, icons),
                                         {{"forcedResultPercentage", 0}, {"forcedCombos", json::array()}},
                                         {{"paylines", {{1, 2, 3}}},
                                          {"paylineColors", {"red"}},
                                          {"winAmounts", {{0, 0, 8}, {0, 0, 2}, {0, 0, 0}}}}});
    const math::ExactReport r = math::exactReturn(model, {3, 2, 0, 2, 20}, 2, 400000, 7);
    const double deviation = 1.1846420804541995;
    EXPECT_NEAR(r.volatility.deviation, deviation, r.volatility.deviationHalfWidth);
    EXPECT_GT(r.volatility.deviationHalfWidth, 0);
    EXPECT_LT(r.volatility.deviationHalfWidth, 0.02);
    EXPECT_NEAR(r.volatility.mean, r.total.value, 0.01);
    EXPECT_EQ(r.roundWins.step, 1);
    EXPECT_LT(r.volatility.balance5, r.volatility.balance95);
}

}  // namespace
