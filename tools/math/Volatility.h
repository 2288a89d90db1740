#pragma once
// How a machine's wins spread: the player's view of the round-win distribution over many spins.
#include <cstdint>
#include <map>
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
    double meanHalfWidth = 0;     // its 95 % interval (0: every spin enumerated)
    double deviation = 0;         // its standard deviation
    double deviationHalfWidth = 0;  // 95 % interval of the deviation (from the fourth moment)
    int64_t spins[3] = {100, 1000, 10000};
    double ahead[3] = {};         // chance the balance is above the start after that many paid spins
    double balance5 = 0, balance95 = 0;  // 5th and 95th percentiles of the balance change after
                                         // 1,000 paid spins, in bets
    // 95 % intervals of those, carried from the mean's and the deviation's (0 when both are exact).
    double aheadHalfWidth[3] = {};
    double balanceHalfWidth = 0;
    bool rounded = false;
};

// The wins of single spins, and whether each awards free spins, for one stratum of the spins (those
// without a spreading wild, say): the stratum's chance is known exactly; its spins are either all
// enumerated, each with its own chance as the weight, or sampled, each with the weight its draw
// gives it (1 when drawn as the reels draw). Weighted figures are normalised by the weights' sum,
// so an importance-sampled stratum keeps exactly its chance. A sampled spin may come with what its
// win is expected to be, exactly, given what was drawn before its chance parts (the stratum's
// exact mean; a grid's orbs worked out): the sampled wins are then tilted (weights times
// e^(λ·win + κ·[award])) until they meet those expectations and the award chance when that is known
// exactly, which takes that part of the noise out of every figure.
struct SpinStratum {
    struct Wins {
        double weight = 0, expected = 0;  // summed weights, and weights times expected wins
    };
    double chance = 0;
    double exactMean = 0;     // the mean win of its spins, when known exactly: what each is expected to win
    double awardChance = -1;  // the chance that one of its spins awards free spins, when known exactly
    bool enumerated = false;
    int64_t samples = 0;
    std::map<double, Wins> wins[2];  // [awards free spins]: win in bets -> its spins
    // For the intervals: sums of w, w², w·g and w²·g·gᵀ over the spins, with
    // g = (W, W², W·[award], [award], W - expected).
    static constexpr int kFigures = 5;
    double weights = 0, squaredWeights = 0, sum[kFigures] = {}, squaredSum[kFigures] = {},
           products[kFigures][kFigures] = {};
    void add(double win, bool awards, double weight, double expected);
    void add(const SpinStratum& later);
};

// A paid round's win from its spins' strata when a spin that awards gives `freeSpins` more spins,
// each like a paid one (so a round is T = W + [award](T1 + ... + Tn)): the lattice of the strata's
// wins, the round's distribution solved from that equation by repeated convolution, and its
// figures, with intervals from the sampled strata by the delta method. `round` and `spin`, when
// given, get the round's and the spin's distributions. Needs n·P(award) < 1.
Volatility volatilityOfSpins(const std::vector<SpinStratum>& strata, int freeSpins, WinLattice* round = nullptr,
                             WinLattice* spin = nullptr);

// The distribution of T = W + [award](T1 + ... + Tn) from W's chances on a shared lattice, split by
// whether the spin awards (`noAward` and `award` together sum to 1).
WinLattice roundOfSpins(const WinLattice& noAward, const WinLattice& award, int freeSpins);

// The direct convolution of two lattices' chances, for checking the transform on small cases.
std::vector<double> directConvolution(const std::vector<double>& a, const std::vector<double>& b);
std::vector<double> transformConvolution(const std::vector<double>& a, const std::vector<double>& b);

// From a lattice distribution of a paid round's win (its free spins included); `samples` is the
// number of rounds it was counted from (0: an exact distribution, no interval).
Volatility volatilityOf(const WinLattice& round, int64_t samples);

// The smallest balance change b (in bets) after `sum` with P(change <= b) >= q.
double quantile(const SumOfRounds& sum, int64_t spins, double q);
// P(change > 0): the rounds' wins beat the bets.
double chanceAhead(const SumOfRounds& sum, int64_t spins);

}  // namespace slots::math
