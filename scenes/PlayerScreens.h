#pragma once
#include <functional>
#include <string>

#include "engine/display/Display.h"
#include "engine/scene/SceneManager.h"

namespace engine {
class Runtime;
}

namespace slots {

struct App;

// Registers the screens a player opens: "scenes.menu", "scenes.settings", "scenes.myprofile", "scenes.autoplay",
// "scenes.splashScene", "scenes.welcome", "scenes.payinfo" and "scenes.paylines".
void registerPlayerScreens(engine::SceneManager& scenes, App& app);

namespace screensui {

// The round red close button of the player screens, centred on (x, y): a disc with a radial
// gradient, a thin light rim and a white "X". The group carries `id`.
engine::Group& closeButton(engine::Group& parent, double x, double y, double radius, const std::string& font,
                           double fontSize, const std::string& id);

// The device's back key (Escape on the desktop) closes the screen as its X does: `close` is what the
// X runs. The listener ends with the screen, and at once when it has used the key, so that a second
// press while the screen leaves goes to whatever is below.
void closeOnBack(engine::Scene& screen, engine::Runtime& rt, std::function<void()> close);
// The close controls of a screen that only hides itself: the round close button (radius 40, the
// "X" at 45 in `font`) at (x, y) of `parent`, and the back key. Either hides the screen, once.
engine::Group& hidingCloseControls(engine::Scene& screen, engine::Runtime& rt, engine::Group& parent, double x,
                                   double y, const std::string& font, const std::string& id);

}  // namespace screensui
}  // namespace slots
