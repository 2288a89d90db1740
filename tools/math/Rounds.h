#pragma once
// The round loop shared by `simulate` and the sampled part of `exact`.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/core/Random.h"
#include "tools/math/MachineMath.h"

namespace slots::math {

// Sums over rounds played one after another; two tallies add up as if their rounds were played
// in that order.
struct RoundTally {
    int64_t rounds = 0, spins = 0, freeSpins = 0;
    double sum[3] = {}, squares[3] = {};  // round win, the paid spin's win, the free spins' wins
    int64_t roundsCut = 0;                // rounds stopped after a million spins
    int64_t hits = 0, awards = 0, fives = 0, crystals = 0, bigWins = 0, celebrations = 0, minigames = 0;
    double diamonds = 0, diamondSquares = 0;
    std::array<int64_t, 10> bands{};
    int64_t longestStreak = 0, prefixLosses = 0, suffixLosses = 0;  // rounds that won nothing
    void add(const RoundTally& later);
};

// Plays `rounds` rounds into `t`; `done` counts them in steps of 4096 when given, and `wins`, when
// given, gets every round's win that is not 0, in bets. `ordinary`, when given, gets every spin
// (paid or free: they are alike) that drew no spreading wild, with its win and award.
void playRounds(const SpinModel& model, const RoundRules& rules, engine::Random& random, int64_t rounds,
                RoundTally& t, std::atomic<int64_t>* done = nullptr, std::vector<double>* wins = nullptr,
                SpinStratum* ordinary = nullptr);

// Whether a spin's draw holds a spreading wild.
bool drewSpreadingWild(const SpinModel& model, const ReelCombos& combos);
SimulationReport reportOf(const RoundTally& t, const RoundRules& rules);

}  // namespace slots::math
