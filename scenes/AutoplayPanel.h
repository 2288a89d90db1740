#pragma once
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "machine/Autoplay.h"

namespace slots {

struct App;

// "scenes.autoplay", opened by a long press on SPIN: how many spins (10, 25, 50, 100 or until
// stopped) and the rules that stop a run sooner, the last choices shown again; START saves them and
// hands them to the machine, the close button and the back key leave without a run.
class AutoplayPanel final : public engine::Scene {
  public:
    static constexpr double kPanelY = 615;  // the machine's panel, 1000 tall, centred here
    static constexpr double kTitleY = 120, kTitleScale = 0.8;
    static constexpr double kCloseX = engine::kCanvasWidth - 128, kCloseY = 130;
    static constexpr double kRowWidth = 580, kRowHeight = 116, kFirstRowY = 440;

    explicit AutoplayPanel(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

    const AutoplayRules& rules() const { return rules_; }
    // A stepper's value as its row shows it: "OFF", "25× BET", "10,000".
    static std::string betsText(double bets);
    static std::string creditsText(double credits);

  private:
    void showSpins();
    void start();

    App& app_;
    AutoplayRules rules_;
    engine::Ref<engine::Group> chips_;
};

}  // namespace slots
