#pragma once
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Switch.h"
#include "engine/scene/Scene.h"

namespace slots {

struct App;

// "scenes.settings": the machine's settings rows (machinedata.json "settings", in file order), each
// with its title and, for an on/off setting, a switch. The screen keeps nothing: every switch change
// is applied and saved at once, so closing it has nothing left to do.
class SettingsScreen final : public engine::Scene {
  public:
    static constexpr double kListX = 50, kListY = 75;
    static constexpr double kListWidth = engine::kCanvasWidth - 100,
                            kListHeight = engine::kCanvasHeight - 300;
    static constexpr double kRowHeight = 150;

    explicit SettingsScreen(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

    // A switch was pressed: `id` is its row's name, `on` its new state.
    void rowItemTapped(const std::string& id, bool on);

  private:
    App& app_;
    bool closing_ = false;
};

}  // namespace slots
