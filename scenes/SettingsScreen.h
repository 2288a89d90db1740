#pragma once
#include <optional>
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Switch.h"
#include "engine/scene/Scene.h"
#include "machine/MachineIds.h"

namespace slots {

struct App;

// "scenes.settings": the machine's settings rows (machinedata.json "settings", in file order), each
// with its title and, for an on/off setting, a switch; for a sound level, a slider. The screen keeps
// nothing: every change is applied at once and saved (a slider's when the finger lifts), so closing
// it has nothing left to do.
class SettingsScreen final : public engine::Scene {
  public:
    static constexpr double kListX = 50, kListY = 75;
    static constexpr double kListWidth = engine::kCanvasWidth - 100,
                            kListHeight = engine::kCanvasHeight - 300;
    static constexpr double kRowHeight = 150;
    // The close button sits on the list's top edge, 78 in from its corner: on the corner itself it
    // would lie over the top bar's menu button (x 636..700, y 10..74); lower down, over the first
    // row's switch.
    static constexpr double kCloseX = kListX + kListWidth - 78;
    // The title plaque, at 0.8 of its picture, between the canvas's top and the list.
    static constexpr double kTitleScale = 0.8, kTitleY = 38;
    static constexpr double kEmblemHeight = 300, kEmblemMargin = 20;  // the crest under the rows

    explicit SettingsScreen(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

    // A switch was pressed: `id` is its row's name, `on` its new state.
    void rowItemTapped(std::optional<SettingId> kind, bool on);
    // A level's slider moved to `value` (0..1); `released` when the finger lifted.
    void levelMoved(SettingId kind, double value, bool released);

  private:
    App& app_;
};

}  // namespace slots
