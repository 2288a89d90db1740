#pragma once
#include <array>

#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "minigames/Minigame.h"

namespace slots {

// "minigames.pharaoh_chest.pharaoh_chest": nine closed chests; the player taps three. Each shakes,
// opens 375 ms after its tap and shows a prize of level x (3..10) x 25; the total of the three is
// the game's prize. The game closes, with no fade, 1500 ms after the third prize shows.
class PharaohChest final : public Minigame {
  public:
    explicit PharaohChest(App& app) : Minigame(app, "pharaoh_chest") {}

    static constexpr int kChests = 9, kPicks = 3;
    static double chestPrize(double level, engine::Random& random);

    void tapChest(int chest);  // 1..9, row by row from the top left
    double total() const { return total_; }
    int opened() const { return opened_; }  // taps accepted, those past the third included
    int shown() const { return shown_; }    // prizes shown

  private:
    enum class State { Closed, Shaking, Open, Untouched };  // Untouched: tapped after the third
    void build() override;
    void open(int chest);
    void hidden() override;

    std::array<engine::Ref<engine::Image>, kChests> chests_{};
    std::array<State, kChests> states_{};
    engine::Ref<engine::Text> totalText_;
    double total_ = 0;
    int opened_ = 0;
    int shown_ = 0;
};

}  // namespace slots
