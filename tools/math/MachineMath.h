#pragma once
// The figures a machine designer needs before shipping: the exact return by enumeration and the
// Monte Carlo of whole rounds. Both play by machine/math, the functions the scene plays by.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/MachineDescription.h"
#include "machine/math/SpinModel.h"
#include "machine/math/WinTiers.h"
#include "tools/math/Volatility.h"

namespace slots::math {

// The machine values the rounds need beyond the spin model.
struct RoundRules {
    int scatterIconsNeeded = 0;  // 0: no free spins from scatters
    int freeSpinsFromScatters = 0;
    double miniGameAfterXSpins = 0;
    double celebrationBets = 0;  // a round win of at least this many bets starts the coin celebration
    double bigWinBets = 20;      // and of at least this many, the big-win picture
};

// The rules as the game plays a machine: its reels' settings and its model's win tiers.
inline RoundRules roundRules(const MachineDescription::Reels& reels, const SpinModel& model) {
    const WinTiers tiers = winTiers(model.maxWin);
    return {reels.scatterIconsNeeded, reels.freeSpinsFromScatters, reels.miniGameAfterXSpins,
            tiers.celebrationBets, tiers.bigWinBets};
}

// A figure with its 95 % confidence half-width (0 when exact).
struct Estimate {
    double value = 0;
    double halfWidth = 0;
};

// One pay of the table as the ordinary spins (without a spreading wild) hit it, exactly.
struct PayRow {
    int icon = 0, count = 0;  // `count` of icon `icon` on a line (a line of wilds: the icon it pays as)
    double pay = 0;           // the table's pay, in bets
    double linesPerSpin = 0;  // such lines per paid spin
    double contribution = 0;  // their return per paid spin, the wilds' multipliers included
};

struct ExactReport {
    // Return to player per paid spin, in bets (1 = 100 %), by source.
    double lineReturn = 0;    // paid spins without a spreading wild: exact
    Estimate crystalReturn;   // paid spins with one: importance-sampled
    Estimate crystalBonus;    // the part of crystalReturn that the bonus factor adds
    Estimate freeSpinReturn;  // the free spins those spins award, retriggers included
    Estimate total;
    // Frequencies: exact where marked, else from the sampled rounds.
    double freeSpinChance = 0;     // exact: a spin awards free spins
    double freeSpinsPerAward = 0;  // exact: free spins one award plays, retriggers included
    double crystalDrawn = 0;       // exact: a spreading wild drawn (or forced) in a spin
    Estimate crystalSpins;         // a spreading wild on the landed grid, sending orbs
    Estimate hitRate;              // a paid spin with at least one winning line
    Estimate fiveInARow;           // a spin with a line of exactly five
    Estimate minigameIcon;         // a spin that lands the minigame icon
    Estimate bigWin;               // a round whose win reaches the big-win picture (not the celebration)
    Estimate celebration;          // a round whose win starts the coin celebration
    Estimate diamondPayments;      // diamond payments per spin, chests counting twice
    // The spread of a paid round's win (free spins included), from the sampled rounds' distribution
    // convolved over 100, 1,000 and 10,000 rounds; and that distribution itself.
    Volatility volatility;
    std::vector<PayRow> pays;                     // of the ordinary line wins, in table order
    std::vector<std::vector<double>> reelWeights;  // [column - 1][id - 1]: the draw's weight
    WinLattice roundWins;         // a paid round's win, free spins included
    WinLattice spinWins;          // one spin's win (the distribution roundWins is worked out from)
    int64_t ordinarySpins = 0;    // spins without a spreading wild sampled for it (0: enumerated)
    bool ordinaryEnumerated = false;
    int64_t crystalSamples = 0;
    int64_t sampledRounds = 0;
    double seconds = 0;
};

// `crystalSamples` grids with a spreading wild for its return; `rounds` whole rounds for the
// frequencies that are not exact. Deterministic for the seed.
ExactReport exactReturn(const SpinModel& model, const RoundRules& rules, int64_t crystalSamples = 100000,
                        int64_t rounds = 1000000, uint64_t seed = 1);

// The return to a precision: the spreading-wild grids sampled in blocks over threads, importance-
// sampled (bonus icons drawn `bonusTilt` times as often, multiplying wilds `wildTilt` times, tall
// icons `tallTilt` times, each grid weighted back), until the return's 95 % interval is at most
// `precision` (a share: 0.0001 is 0.01 points). The same seed gives the same report whatever the
// thread count. The tilts were chosen on tarkel: they cut the variance about tenfold.
struct PreciseOptions {
    double precision = 0;  // 0: the fixed sample count of exactReturn
    int threads = 1;
    int64_t bonusTilt = 8, wildTilt = 3, tallTilt = 2;
    int64_t rounds = 1000000;
    uint64_t seed = 1;
};
ExactReport preciseReturn(const SpinModel& model, const RoundRules& rules, const PreciseOptions& options);
ExactReport exactReport(const SpinModel& model, const RoundRules& rules, const PreciseOptions& options,
                        int64_t crystalSamples);

struct SimulationReport {
    int64_t rounds = 0;  // paid spins, each with the free spins it awards
    int64_t spins = 0;   // paid and free
    int64_t freeSpins = 0;
    Estimate returnToPlayer;  // round wins over bets
    Estimate paidSpinReturn;  // the paid spins' own line wins
    Estimate freeSpinReturn;
    Estimate hitRate;              // paid spins with a winning line
    Estimate freeSpinAwards;       // per paid spin
    Estimate fiveInARow;           // per spin
    Estimate crystalSpins;         // per spin
    Estimate bigWin, celebration;  // per round
    // Apart from the line wins, per spin: minigames and diamonds.
    Estimate minigameIcon;
    double periodicMinigames = 0;  // minigames started by the spin count, per round
    Estimate diamondPayments;
    // Round wins in bands of the bet: [0], (0, 1), [1, 2), [2, 5), [5, 10), [10, 20), [20, 50),
    // [50, 100), [100, 500), [500, ...).
    std::vector<int64_t> bands;
    int64_t longestLosingStreak = 0;  // paid rounds in a row that won nothing
    int64_t roundsCut = 0;            // rounds stopped after a million spins: free spins that never run out
    double seconds = 0;
};
extern const char* const kBandNames[10];
int bandOf(double bets);  // the band of a round win of `bets`

// `spins` paid rounds over `threads` threads; the same seed and thread count give the same report.
// `progress`, when given, is called now and then with the share done (0 to 1), from the caller's thread.
SimulationReport simulate(const SpinModel& model, const RoundRules& rules, int64_t spins, int threads,
                          uint64_t seed, const std::function<void(double)>& progress = {});

}  // namespace slots::math
