#include "minigames/Minigames.h"

#include <memory>

#include "app/App.h"
#include "app/Screens.h"
#include "minigames/cut_rope/CutRope.h"

namespace slots {

void registerMinigames(engine::SceneManager& scenes, App& app) {
    // The wheel, the select-card game and the pharaoh-chest game.
    (void)scenes;
    (void)app;

    scenes.registerScene(screens::minigame("cut_rope"), [&app] { return std::make_unique<CutRope>(app); });
}

}  // namespace slots
