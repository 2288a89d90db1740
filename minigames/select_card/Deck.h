#pragma once
#include <vector>

#include "engine/core/Random.h"

namespace slots::selectcard {

enum class Card { Credits, Multiplier, Shuffle, Bomb };
using Deck = std::vector<Card>;  // one card per dealt position, 1 to 6

inline constexpr int kCards = 6;
inline constexpr int kLastDeal = 6;  // the deal in which the shuffle card turns into credits

// One shuffle card, one multiplier and four credits, in that order (the game shuffles it at once).
Deck startingDeck();
// The deck's change at the start of deal `dealCount` (from 1), then three shuffles: from deal 2 one
// more bomb (the first card that is neither bomb nor shuffle), at the last deal the shuffle card
// becomes credits instead.
void shufflePrizes(Deck& deck, int dealCount, engine::Random& random);
int count(const Deck& deck, Card kind);

double base(double level);                                 // ceil(level / 5) * 3
double creditsPrize(double base, engine::Random& random);  // base * (3..10) * 25
double multiplierFactor(engine::Random& random);           // 2 or 4, even chance

}  // namespace slots::selectcard
