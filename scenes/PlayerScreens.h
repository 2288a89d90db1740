#pragma once
#include <string>

#include "engine/display/Display.h"
#include "engine/scene/SceneManager.h"

namespace slots {

struct App;

// Registers the screens a player opens: "scenes.menu", "scenes.settings", "scenes.myprofile",
// "scenes.splashScene", "scenes.welcome", "scenes.payinfo" and "scenes.paylines".
void registerPlayerScreens(engine::SceneManager& scenes, App& app);

namespace screensui {

// The round red close button of the player screens, centred on (x, y): a disc with a radial
// gradient, a thin light rim and a white "X". The group carries `id`.
engine::Group& closeButton(engine::Group& parent, double x, double y, double radius, const std::string& font,
                           double fontSize, const std::string& id);

}  // namespace screensui
}  // namespace slots
