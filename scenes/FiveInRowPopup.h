#pragma once
#include "engine/core/Timers.h"
#include "engine/display/Canvas.h"
#include "engine/scene/Scene.h"

namespace slots {

struct App;

// "scenes.fiveinrow": celebrates a payline of five matching icons, closes itself and hands back to
// the machine's payout chain. No parameters, no controls.
class FiveInRowPopup final : public engine::Scene {
  public:
    static constexpr double kShownMs = 3000;  // on screen once fully shown, then it fades
    static constexpr double kPanelY = engine::kCanvasHeight * 0.4;

    explicit FiveInRowPopup(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;                   // dims, dollar burst, panel
    void show(engine::ScenePhase phase, const engine::SceneParams&) override;  // starts the close timer
    void hide(engine::ScenePhase phase) override;  // once fully hidden: runPayout(0)

  private:
    App& app_;
};

}  // namespace slots
