#pragma once
#include <optional>

#include "engine/display/Display.h"
#include "minigames/Minigame.h"
#include "minigames/wheel/WheelSpin.h"

namespace slots {

// "minigames.wheel.wheel": the prize wheel. Fourteen wedges worth their base value times the level;
// the wheel starts at a random angle, spins by itself 750 ms after the overlay is shown, slows down
// and stops on a wedge start, so the pointer sits in the middle of a wedge, which is the prize. The
// win screen follows 1500 ms after the stop and the overlay fades out 5500 ms after it.
class Wheel final : public Minigame {
  public:
    explicit Wheel(App& app) : Minigame(app, "wheel") {}
    void show(engine::ScenePhase phase, const engine::SceneParams& params) override;

    // Starts a spin (the hold time drawn from 1000 to 1500 ms unless given); ignored while one runs.
    void spinWheel(std::optional<int> holdMs = std::nullopt);
    bool isWheelSpinning() const { return isWheelSpinning_; }
    const std::optional<wheel::WheelSpin>& spin() const { return spin_; }
    int startRotation() const { return startRotation_; }

  private:
    void build() override;
    void buildLabels(engine::Group& wheelGroup, double radius);
    void stop();
    void showWin();

    engine::Ref<engine::Group> wheel_;
    engine::Ref<engine::Image> arrow_;
    std::optional<wheel::WheelSpin> spin_;
    int startRotation_ = 0;
    bool isWheelSpinning_ = false;
    bool built_ = false;
};

}  // namespace slots
