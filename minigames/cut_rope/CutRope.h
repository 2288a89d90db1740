#pragma once
#include <array>
#include <memory>
#include <optional>

#include "engine/display/Display.h"
#include "minigames/Minigame.h"
#include "minigames/cut_rope/RopeWorld.h"

namespace slots {

// "minigames.cut_rope.cut_rope": a ball swings on a rope of 35 links; the player swipes across the
// rope to cut it and wins the value of the barrel the ball drops into, 250 on the floor (or when it
// comes to rest anywhere else), or level x 100 when it flies off the side. The physics is a
// cut_rope::RopeWorld stepped at 60 Hz; the pictures follow its bodies after every step.
class CutRope final : public Minigame {
  public:
    // The second push, 5000 ms after the first, counted in the world's steps so that it lands on
    // the same step at any frame rate.
    static constexpr int kSecondPushStep = 300;
    static constexpr double kLeftScreenDelayMs = 500;  // leaving the screen to game over
    static constexpr double kWinScreenDelayMs = 750;   // game over to the win screen
    static constexpr double kHideDelayMs = 3000;       // game over to the hide
    static constexpr double kStrokeMs = 300;           // a swipe's stroke fades, thins and goes

    explicit CutRope(App& app) : Minigame(app, "cut_rope") {}

    const cut_rope::RopeWorld* world() const { return world_.get(); }
    const std::array<double, 3>& barrelValues() const { return values_; }
    bool pushing() const { return pushing_; }
    bool won() const { return won_; }
    bool isGameOver() const { return over_; }
    int pushes() const { return pushes_; }

  protected:
    void build() override;
    void hidden() override;

  private:
    bool drawSwipeLine(const engine::TouchEvent& e);
    bool step();  // one world step and what it brought about; false once the game is hidden
    void push();
    void ropeCut();
    void sync();  // the pictures to their bodies
    void gameOver();
    void showWinScreen();

    std::unique_ptr<cut_rope::RopeWorld> world_;
    std::array<double, 3> values_{};
    engine::Ref<engine::Text> instruction_;
    engine::Ref<engine::Group> rope_;
    std::array<engine::Ref<engine::Image>, cut_rope::kLinks> links_{};
    engine::Ref<engine::Image> ball_;
    engine::Ref<engine::Group> strokes_;
    std::optional<engine::physics::Vec> swipeFrom_;
    bool swipes_ = true;
    bool pushing_ = true;
    bool won_ = false;
    bool left_ = false;
    bool over_ = false;
    bool stopped_ = false;
    int pushes_ = 0;
};

}  // namespace slots
