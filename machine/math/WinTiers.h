#pragma once

namespace slots::math {

// How big a round's win must be, in bets, to be celebrated: a quarter of the machine's largest win
// starts the coin celebration, 20 bets shows the big-win picture. The game, slots-math and the
// machine's stated figures all read the tiers here.
struct WinTiers {
    double celebrationBets = 0;
    double bigWinBets = 20;
};

constexpr WinTiers winTiers(double maxWin) {
    return {0.25 * maxWin, 20};
}

}  // namespace slots::math
