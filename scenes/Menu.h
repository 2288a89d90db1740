#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace slots {

struct App;

// "scenes.menu": the panel that slides in from the right over the machine, with the player's avatar
// and name, the menu items and the device's identifier and version at the bottom. Every item closes
// the menu and opens its screen; the panel follows the finger to the right and closes when let go far
// enough; a tap beside it closes it. Built afresh each time, so it shows the store as it is now.
class Menu final : public engine::Scene {
  public:
    static constexpr double kPanelWidth = engine::kCanvasWidth * 0.6;  // 432
    static constexpr double kItemHeight = 100;
    static constexpr double kHeaderHeight = kItemHeight * 1.3;
    static constexpr double kOpenX = engine::kCanvasWidth - kPanelWidth + 4;  // reaches 4 past the edge
    static constexpr double kClosedX = engine::kCanvasWidth;
    static constexpr double kCloseBeyond = kOpenX / 4;  // 73: how far right a release must leave it
    static constexpr double kSlideInMs = 450, kSlideOutMs = 200, kSpringBackMs = 225;

    struct Item {
        std::string icon, label, action;
    };

    explicit Menu(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

    // The items this menu shows, in order (the house-ad entry and "Debugger" only when they apply).
    const std::vector<Item>& items() const { return items_; }
    double panelX() const;  // the panel's left edge now
    const std::string& direction() const { return direction_; }

    // The menu's actions, by the names the items call them.
    void newestApp();
    void launchPowerups();
    void launchLeaderboards();
    void launchMyProfile();
    void showPaylines();
    void showSettings();
    void showDebug();
    void closeMenu();

  private:
    void buildItems();
    void run(const std::string& action);
    bool onDrag(const engine::TouchEvent& e);
    void restore();
    void hideNow();
    void replaceWith(const std::string& screen, engine::OverlayOptions options);
    void slideTo(double x, double ms, engine::Easing easing, std::function<void()> then = {});

    App& app_;
    std::vector<Item> items_;
    engine::Ref<engine::Group> panel_;
    double lastX_ = 0;
    std::string direction_ = "close";
    bool leaving_ = false;
};

}  // namespace slots
