// Whole rounds as the payout chain plays them: the paid spin, then every free spin it awards (free
// spins won during free spins are added to those left), the wins gathered and paid as one. The
// minigames' prizes and the diamonds are not credits the reels pay; they are counted apart.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "machine/math/Spin.h"
#include "tools/math/MachineMath.h"
#include "tools/math/Rounds.h"

namespace slots::math {

// Estimates a machine's figures by playing it at random. `simulate` divides the rounds over
// threads, `playRounds` fills one `RoundTally` of plain sums per thread, and `reportOf` turns the
// joined tally into means and shares with 95% half-widths. Dividing comes last, so tallies can be
// added without weighting. Only the losing streaks depend on order, which is why tallies are
// joined in thread order.
const char* const kBandNames[10] = {"0",        "under 1",  "1 to 2",    "2 to 5",     "5 to 10",
                                    "10 to 20", "20 to 50", "50 to 100", "100 to 500", "500 and more"};

// One band up for each edge reached, edges inclusive: 2 bets reaches the edges 1 and 2, so 1 + 2 =
// band 3, "2 to 5". A win of 500 reaches all eight and gives 9, the last index of both
// `kBandNames` and `RoundTally::bands`.
int bandOf(double bets) {
    static constexpr double kEdges[] = {1, 2, 5, 10, 20, 50, 100, 500};
    if (bets <= 0) return 0;
    int band = 1;
    for (double edge : kEdges) band += bets >= edge;
    return band;
}

namespace {

constexpr int64_t kMaxSpinsPerRound = 1'000'000;

uint64_t mix(uint64_t x) {  // splitmix64: independent seeds for the threads' generators
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Sample variance from running sums, then 1.96 standard errors. Wins 0, 0, 0, 4 give sum 4 and
// squares 16: mean 1, variance (16 - 4) / 3 = 4, half-width 1.96. The clamp at 0 keeps rounding
// from putting a negative number under the root.
Estimate mean(double sum, double squares, double n) {
    if (n <= 0) return {};
    const double m = sum / n;
    const double variance = n > 1 ? std::max(0.0, (squares - n * m * m) / (n - 1)) : 0;
    return {m, 1.96 * std::sqrt(variance / n)};
}

Estimate share(double count, double n) {
    if (n <= 0) return {};
    const double p = count / n;
    return {p, 1.96 * std::sqrt(std::max(0.0, p * (1 - p)) / n)};
}

}  // namespace

// Not symmetric: `o` must hold the rounds played after this tally's.
void RoundTally::add(const RoundTally& o) {
    rounds += o.rounds;
    spins += o.spins;
    freeSpins += o.freeSpins;
    for (int k = 0; k < 3; ++k) sum[k] += o.sum[k], squares[k] += o.squares[k];
    hits += o.hits;
    roundsCut += o.roundsCut;
    awards += o.awards;
    fives += o.fives;
    crystals += o.crystals;
    bigWins += o.bigWins;
    celebrations += o.celebrations;
    minigames += o.minigames;
    diamonds += o.diamonds;
    diamondSquares += o.diamondSquares;
    for (size_t b = 0; b < bands.size(); ++b) bands[b] += o.bands[b];
    // Streaks across the boundary of two runs played one after the other.
    const int64_t joined = suffixLosses + o.prefixLosses;
    longestStreak = std::max({longestStreak, o.longestStreak, joined});
    // `rounds` already includes `o`, so the subtraction recovers this tally's own count. An empty
    // tally passes the test too (0 == 0) and takes over `o`'s prefix.
    if (prefixLosses == rounds - o.rounds) prefixLosses += o.prefixLosses;  // this run lost throughout
    // If `o` lost throughout, its rounds extend the run that was open here; otherwise a win in `o`
    // broke that run and only `o`'s own tail counts.
    suffixLosses = o.suffixLosses == o.rounds ? suffixLosses + o.rounds : o.suffixLosses;
}

bool drewSpreadingWild(const SpinModel& model, const ReelCombos& combos) {
    for (int r = 1; r <= combos.rows(); ++r)
        for (int c = 1; c <= combos.columns(); ++c)
            if (model.spreadsById[static_cast<size_t>(combos.at(r, c))]) return true;
    return false;
}

// Expects a fresh tally: sums are added to `t`, but the streak count starts at 0 and the prefix
// and suffix are overwritten. Further runs are joined with `RoundTally::add`.
void playRounds(const SpinModel& model, const RoundRules& rules, engine::Random& random, int64_t rounds,
                RoundTally& t, std::atomic<int64_t>* done, std::vector<double>* wins, SpinStratum* ordinary) {
    SpinState spin;
    spin.layGrid = false;  // rounds are tallied from the results alone
    int64_t streak = 0;
    bool lostThroughout = true;
    for (int64_t r = 0; r < rounds; ++r) {
        double paid = 0, free = 0;
        int64_t freeLeft = 0;
        int64_t played = 0;
        for (bool first = true; first || freeLeft > 0; first = false) {
            // Used up before it is played, so its own award adds to what remains: 1 left, then 0,
            // then 10 after an award of 10.
            if (!first) --freeLeft;
            // The round is abandoned before spin 1,000,001; what it won so far still enters the
            // sums and bands.
            if (++played > kMaxSpinsPerRound) {  // free spins that award more than they use never end
                ++t.roundsCut;
                break;
            }
            playSpin(model, random, {}, 1, spin);
            ++t.spins;
            t.freeSpins += !first;
            (first ? paid : free) += spin.totalSpinWinnings;
            // Judged by the paid spin's paylines alone, so hits can be divided by rounds.
            if (first) t.hits += !spin.lines.winningPaylines.empty();
            t.fives += spin.isFiveInARow();
            t.crystals += spin.hadSpreadingWild;
            t.minigames += spin.minigameLanded;
            const double diamonds = spin.diamondIcons + spin.diamondChests;  // a chest pays twice
            t.diamonds += diamonds;
            t.diamondSquares += diamonds * diamonds;
            // Without the first test, a requirement of 0 would make every spin an award.
            const bool awards = rules.scatterIconsNeeded > 0 && spin.scatterIcons >= rules.scatterIconsNeeded;
            if (awards) {
                freeLeft += rules.freeSpinsFromScatters;
                ++t.awards;
            }
            // `exactMean` must be set before the call, as it is recorded as each spin's expected
            // win.
            if (ordinary && !drewSpreadingWild(model, spin.reelCombos)) ordinary->add(spin.totalSpinWinnings, awards, 1, ordinary->exactMean);
        }
        const double won = paid + free;
        const double parts[3] = {won, paid, free};
        // Squared per round, not per spin: the free spins of one round hang together and count as
        // one observation.
        for (int k = 0; k < 3; ++k) t.sum[k] += parts[k], t.squares[k] += parts[k] * parts[k];
        ++t.bands[static_cast<size_t>(bandOf(won))];
        if (wins && won != 0) wins->push_back(won);
        // The celebration is tested first, so a round counts in one class at most; `won > 0` keeps
        // a threshold of 0 from counting lost rounds.
        if (won > 0 && won >= rules.celebrationBets)
            ++t.celebrations;
        else if (won > 0 && won >= rules.bigWinBets)
            ++t.bigWins;
        if (won > 0) {
            if (lostThroughout) t.prefixLosses = streak;
            lostThroughout = false;
            streak = 0;
        } else {
            ++streak;
            t.longestStreak = std::max(t.longestStreak, streak);
        }
        ++t.rounds;
        // A last stretch shorter than 4096 goes unreported. Relaxed order is enough because the
        // counter only feeds the progress display.
        if (done && (r & 4095) == 4095) done->fetch_add(4096, std::memory_order_relaxed);
    }
    // With no win, prefix and suffix both equal the number of rounds, which is how `add`
    // recognises a run lost throughout.
    if (lostThroughout) t.prefixLosses = streak;
    t.suffixLosses = streak;
}

SimulationReport reportOf(const RoundTally& t, const RoundRules& rules) {
    SimulationReport out;
    const double rounds = static_cast<double>(t.rounds), spins = static_cast<double>(t.spins);
    out.rounds = t.rounds;
    out.spins = t.spins;
    out.freeSpins = t.freeSpins;
    out.returnToPlayer = mean(t.sum[0], t.squares[0], rounds);
    out.paidSpinReturn = mean(t.sum[1], t.squares[1], rounds);
    out.freeSpinReturn = mean(t.sum[2], t.squares[2], rounds);
    out.hitRate = share(static_cast<double>(t.hits), rounds);
    out.freeSpinAwards = share(static_cast<double>(t.awards), spins);
    out.fiveInARow = share(static_cast<double>(t.fives), spins);
    out.crystalSpins = share(static_cast<double>(t.crystals), spins);
    out.bigWin = share(static_cast<double>(t.bigWins), rounds);
    out.celebration = share(static_cast<double>(t.celebrations), rounds);
    out.minigameIcon = share(static_cast<double>(t.minigames), spins);
    // Expected per round, free spins included: 1.25 spins a round with one minigame every 50 spins
    // gives 0.025.
    out.periodicMinigames =
        rules.miniGameAfterXSpins > 0 && rounds > 0 ? spins / rounds / rules.miniGameAfterXSpins : 0;
    out.diamondPayments = mean(t.diamonds, t.diamondSquares, spins);
    out.bands.assign(t.bands.begin(), t.bands.end());
    out.longestLosingStreak = t.longestStreak;
    out.roundsCut = t.roundsCut;
    return out;
}

// `spins` counts paid spins, that is rounds; the report's own spin count also includes the free
// ones.
SimulationReport simulate(const SpinModel& model, const RoundRules& rules, int64_t spins, int threads,
                          uint64_t seed, const std::function<void(double)>& progress) {
    const auto start = std::chrono::steady_clock::now();
    threads = std::max(1, threads);
    spins = std::max<int64_t>(0, spins);
    std::vector<RoundTally> tallies(static_cast<size_t>(threads));
    std::atomic<int64_t> done{0};
    std::vector<std::thread> workers;
    for (int k = 0; k < threads; ++k) {
        // Thread k plays its own share of the rounds with a generator of its own: the same seed
        // and thread count give the same rounds, whatever the timing.
        const int64_t share = spins / threads + (k < spins % threads ? 1 : 0);
        // `k` and `share` are copied because they change or end while the thread runs. The rest is
        // shared by reference and outlives the join; each thread writes only its own element of
        // `tallies`.
        workers.emplace_back([&, k, share] {
            engine::Random random(mix(seed ^ mix(static_cast<uint64_t>(k) + 1)));
            RoundTally mine;  // on this thread's stack: no cache line shared with another thread
            playRounds(model, rules, random, share, mine, &done);
            tallies[static_cast<size_t>(k)] = mine;
        });
    }
    if (progress) {
        // Each thread may leave up to 4095 rounds uncounted, so waiting for `done` to reach
        // `spins` could go on forever.
        while (done.load(std::memory_order_relaxed) < spins - 4096 * threads) {
            progress(spins > 0 ? static_cast<double>(done.load()) / static_cast<double>(spins) : 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // The tallies may be read only after every join.
    for (auto& w : workers) w.join();
    if (progress) progress(1);
    RoundTally all;
    for (const RoundTally& t : tallies) all.add(t);
    SimulationReport out = reportOf(all, rules);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

}  // namespace slots::math
