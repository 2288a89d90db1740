/*
 * Keeps the card game's rules apart from its view: what the deck holds, how each deal changes it,
 * and how large the payouts are. Deals 2 to 5 each turn one more card into a bomb, so the last
 * deal has four bombs and no shuffle card that could start another.
 */
#include "minigames/select_card/Deck.h"

#include <algorithm>
#include <cmath>

#include "utilities/Shuffle.h"

namespace slots::selectcard {

Deck startingDeck() {
    return {Card::Shuffle, Card::Multiplier, Card::Credits, Card::Credits, Card::Credits, Card::Credits};
}

void shufflePrizes(Deck& deck, int dealCount, engine::Random& random) {
    if (dealCount == kLastDeal) {
        std::replace(deck.begin(), deck.end(), Card::Shuffle, Card::Credits);
    } else if (dealCount > 1) {
        auto it = std::find_if(deck.begin(), deck.end(),
                               [](Card c) { return c != Card::Bomb && c != Card::Shuffle; });
        if (it != deck.end()) *it = Card::Bomb;
    }
    for (int i = 0; i < 3; ++i) shuffle(deck, random);
}

int count(const Deck& deck, Card kind) {
    return static_cast<int>(std::count(deck.begin(), deck.end(), kind));
}

double base(double level) {
    // Level 7 gives ceil(1.4) * 3 = 6, so the base rises once every five levels.
    return std::ceil(level / 5) * 3;
}

double creditsPrize(double base, engine::Random& random) {
    return base * static_cast<double>(random.uniformInt(3, 10)) * 25;
}

double multiplierFactor(engine::Random& random) {
    return random.uniformInt(1, 2) == 1 ? 2 : 4;
}

}  // namespace slots::selectcard
