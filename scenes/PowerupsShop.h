#pragma once
#include <optional>
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "machine/MachineIds.h"

namespace slots {

struct App;

// "scenes.powerups": the machine's powerups in a scrolling list. No prices: a tap on a row asks for
// a video advert, closes the shop at once and starts the powerup in the machine a second later,
// whatever the advert does. The close button grants nothing.
class PowerupsShop final : public engine::Scene {
  public:
    static constexpr double kListX = 50, kListY = 75;
    static constexpr double kListWidth = engine::kCanvasWidth - 100,
                            kListHeight = engine::kCanvasHeight - 300;
    static constexpr double kRowHeight = 150;
    static constexpr double kGrantAfterMs = 1000;
    static constexpr double kCloseX = kListX + kListWidth - 78;  // clear of the top bar's menu button
    static constexpr double kTitleScale = 0.8, kTitleY = 38;     // the plaque, above the list
    static constexpr double kBadgeGap = 12;                      // between a title and its video badge

    explicit PowerupsShop(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

    // An icon's path with "MACHINE_PATH" replaced by the machine's folder.
    static std::string iconPath(const std::string& image, const std::string& folder);

  private:
    static double lineWidth(engine::Group& parent, const std::string& text, const std::string& font,
                            double size);
    void rowItemTapped(std::optional<PowerupKind> kind, double timeToRun);
    void close();

    App& app_;
    bool closing_ = false;
};

}  // namespace slots
