/*
 * Ties each player screen's id to a factory that builds a new scene object per call, and supplies
 * helpers that give a screen its close controls. hidingCloseControls joins the other two helpers:
 * closeButton draws the disc and closeOnBack listens for the key, and both routes run one shared
 * closure that hides the overlay.
 */
#include "scenes/PlayerScreens.h"

#include <memory>

#include "app/App.h"
#include "app/Screens.h"
#include "scenes/AutoplayPanel.h"
#include "scenes/Menu.h"
#include "scenes/MyProfile.h"
#include "scenes/PayScreens.h"
#include "scenes/HistoryScreen.h"
#include "scenes/SettingsScreen.h"
#include "scenes/SplashWelcome.h"

namespace slots {

// The factories keep a reference to `app`, so it must outlive every later opening of these scenes.
void registerPlayerScreens(engine::SceneManager& scenes, App& app) {
    scenes.registerScene(screens::kMenu, [&app] { return std::make_unique<Menu>(app); });
    scenes.registerScene(screens::kSettings, [&app] { return std::make_unique<SettingsScreen>(app); });
    scenes.registerScene(screens::kHistory, [&app] { return std::make_unique<HistoryScreen>(app); });
    scenes.registerScene(screens::kAutoplay, [&app] { return std::make_unique<AutoplayPanel>(app); });
    scenes.registerScene(screens::kMyProfile, [&app] { return std::make_unique<MyProfile>(app); });
    scenes.registerScene(screens::kSplash, [&app] { return std::make_unique<SplashScene>(app); });
    scenes.registerScene(screens::kWelcome, [&app] { return std::make_unique<Welcome>(app); });
    scenes.registerScene(screens::kPayInfo, [&app] { return std::make_unique<PayInfo>(app); });
    scenes.registerScene(screens::kPaylines, [&app] { return std::make_unique<Paylines>(app); });
}

namespace screensui {

engine::Group& closeButton(engine::Group& parent, double x, double y, double radius, const std::string& font,
                           double fontSize, const std::string& id) {
    engine::Group& g = engine::newGroup(parent);
    g.x = x, g.y = y;
    g.id = id;
    engine::Circle& disc = engine::newCircle(g, 0, 0, radius);
    disc.fill = engine::Paint::radial({0.95f, 0.3f, 0.26f, 1}, {0.55f, 0.04f, 0.04f, 1});
    disc.strokeWidth = 2;
    disc.setStrokeColor(1, 0.86f, 0.8f, 0.9f);
    // The small downward offset grows with the font: at size 45 it is 1.8.
    engine::Text& x_ = engine::newText(g, "X", 0, fontSize * 0.04, font, fontSize);
    x_.setFillColor(1, 1, 1);
    return g;
}

void closeOnBack(engine::Scene& screen, engine::Runtime& rt, std::function<void()> close) {
    // The handler needs its own handle to cancel itself, but onKey returns that handle only after
    // taking the handler. The shared pointer lets the lambda hold the slot before it is filled.
    auto self = std::make_shared<engine::ListenerRef>();
    *self = rt.onKey(screen.scope(), [self, close = std::move(close)](const std::string& key) {
        if (key != "back") return false;
        self->cancel();
        close();
        return true;
    });
}

engine::Group& hidingCloseControls(engine::Scene& screen, engine::Runtime& rt, engine::Group& parent, double x,
                                   double y, const std::string& font, const std::string& id) {
    engine::Group& close = closeButton(parent, x, y, 40, font, 45, id);
    // On the heap because `shut` is copied into both the tap handler and the key listener and
    // outlives this call. Both copies see one flag, so a tap followed by the back key hides the
    // screen once.
    auto closing = std::make_shared<bool>(false);
    auto shut = [&screen, closing] {
        if (*closing) return;
        *closing = true;
        screen.manager().hideOverlay(screen, false);
    };
    close.onTap([shut](const engine::TapEvent&) {
        shut();
        return true;
    });
    closeOnBack(screen, rt, shut);
    return close;
}

}  // namespace screensui
}  // namespace slots
