#pragma once
#include <string>
#include "engine/display/Canvas.h"

#include "engine/core/Timers.h"
#include "engine/scene/Scene.h"

namespace slots {

struct App;

// "scenes.freespins": tells the player how many free spins were just awarded (parameter
// `freeSpins`), closes itself and hands back to the machine's payout chain. No controls.
class FreeSpinsPopup final : public engine::Scene {
  public:
    static constexpr double kShownMs = 2500;     // on screen once fully shown, then it fades
    static constexpr double kPanelX = 360 + 15;  // the panel's centre
    static constexpr double kPanelY = engine::kCanvasHeight * 0.4;
    static constexpr double kLastDigitX = 320;  // the rightmost digit's centre
    static constexpr double kDigitStep = 190;   // each further digit this much to the left
    static constexpr double kDigitTopAbovePanel = 130;

    explicit FreeSpinsPopup(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;  // dim, starburst, panel, digits
    void show(engine::ScenePhase phase, const engine::SceneParams&) override;  // starts the close timer
    void hide(engine::ScenePhase phase) override;  // once fully hidden: runPayout(0), the free-spin backdrop

    static std::string countText(const engine::SceneParams& params);  // the digits shown; empty for no count

  private:
    App& app_;
};

}  // namespace slots
