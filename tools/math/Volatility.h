#pragma once
// How a machine's wins spread: the player's view of the round-win distribution over many spins.
#include <cstdint>
#include <vector>

namespace slots::math {

// A distribution of round wins, in bets, on a lattice: chance[k] of winning k × step.
struct WinLattice {
    double step = 1;
    std::vector<double> chance;
    bool rounded = false;  // some wins were not multiples of the step and were rounded to it
};

// The lattice of `wins` (round wins in bets, zeros among them or not) out of `rounds` rounds, the
// ones not listed winning nothing: the coarsest step among whole bets, halves, quarters, fifths,
// tenths, twentieths and hundredths that holds every win, else hundredths with rounding.
WinLattice latticeOf(const std::vector<double>& wins, int64_t rounds);

// The distribution of the sum of `n` independent rounds, by convolution (repeated squaring over
// FFTs). Chances below 1e-15 at either end are dropped; a lattice longer than 2^21 points is
// coarsened by merging neighbours, which sets `rounded`. The sum's k-th point is offset + k steps.
struct SumOfRounds {
    WinLattice lattice;
    int64_t offset = 0;
};
SumOfRounds sumOfRounds(const WinLattice& one, int64_t n);
SumOfRounds sumOfRounds(SumOfRounds some, int64_t n);  // n times the sum `some`

struct Volatility {
    double mean = 0;              // of a paid round's win, in bets
    double deviation = 0;         // its standard deviation
    double deviationHalfWidth = 0;  // 95 % interval of the deviation (from the fourth moment)
    int64_t spins[3] = {100, 1000, 10000};
    double ahead[3] = {};         // chance the balance is above the start after that many paid spins
    double balance5 = 0, balance95 = 0;  // 5th and 95th percentiles of the balance change after
                                         // 1,000 paid spins, in bets
    bool rounded = false;
};

// From a lattice distribution of a paid round's win (its free spins included); `samples` is the
// number of rounds it was counted from (0: an exact distribution, no interval).
Volatility volatilityOf(const WinLattice& round, int64_t samples);

// The smallest balance change b (in bets) after `sum` with P(change <= b) >= q.
double quantile(const SumOfRounds& sum, int64_t spins, double q);
// P(change > 0): the rounds' wins beat the bets.
double chanceAhead(const SumOfRounds& sum, int64_t spins);

}  // namespace slots::math
