#pragma once
#include <array>

#include "engine/display/Display.h"
#include "minigames/Minigame.h"
#include "minigames/select_card/Deck.h"

namespace slots {

// "minigames.select_card.select_card": six cards dealt face down; the player turns them one at a
// time. Credits add to the running win, a multiplier doubles or quadruples it, the shuffle card
// deals again from a deck with one more bomb, a bomb ends the game. The running win is the prize.
// The game hides the banner advert while it is up.
class SelectCard final : public Minigame {
  public:
    explicit SelectCard(App& app) : Minigame(app, "select_card") {}

    // A tap on the card at `position` (1 to 6); ignored while dealing, after the game is over, while
    // a card is being resolved, and on a card already turned.
    void flipCard(int position);

    const selectcard::Deck& deck() const { return deck_; }
    int dealCount() const { return dealCount_; }
    bool dealing() const { return dealing_; }
    bool gameOver() const { return gameOver_; }
    double runningWin() const { return runningWin_; }

    static constexpr std::array<double, 3> kSlotX{145, 365, 585};
    static constexpr double kUpperRowY = 675, kLowerRowY = 1000;

  private:
    struct Slot {
        engine::Ref<engine::Image> shown;  // the back, or the face once turned
        selectcard::Card kind = selectcard::Card::Credits;
        bool tappable = false;
    };
    void build() override;
    engine::Image& newBack(int position, double x, double y, double rotation);
    void shuffleCards();
    void land(int position);
    void turnOver(int position);
    void resolved(int position, engine::Image& face);
    void showWin();

    std::array<Slot, selectcard::kCards> slots_{};
    selectcard::Deck deck_;
    int dealCount_ = 0;
    bool dealing_ = false;
    bool gameOver_ = false;
    bool mayPick_ = true;
    double base_ = 3;
    double runningWin_ = 0;
    engine::Ref<engine::Image> winPanel_;
    engine::Ref<engine::Text> winText_;
    engine::Ref<engine::Text> status_;
};

}  // namespace slots
