#include "minigames/Minigames.h"

#include <memory>

#include "app/App.h"
#include "app/Screens.h"

namespace slots {

void registerMinigames(engine::SceneManager& scenes, App& app) {
    // The wheel, the select-card game and the pharaoh-chest game.
    (void)scenes;
    (void)app;

    // The cut-rope game comes with its own module; until then its name opens nothing and the spin
    // ends as if it had paid 0.
}

}  // namespace slots
