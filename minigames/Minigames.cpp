/*
 * Ties four bonus minigames to their screen names by handing the scene manager a factory for each,
 * so a game object is built when its factory is called, not at registration.
 */
#include "minigames/Minigames.h"

#include <memory>

#include "app/App.h"
#include "app/Screens.h"
#include "minigames/cut_rope/CutRope.h"
#include "minigames/pharaoh_chest/PharaohChest.h"
#include "minigames/select_card/SelectCard.h"
#include "minigames/wheel/Wheel.h"

namespace slots {

// The factories keep a reference to `app`, not a copy, so it must outlive every call the scene
// manager makes to them.
void registerMinigames(engine::SceneManager& scenes, App& app) {
    // Every minigame a machine's file may name, each under screens::minigame(its name).
    scenes.registerScene(screens::minigame("wheel"), [&app] { return std::make_unique<Wheel>(app); });
    scenes.registerScene(screens::minigame("select_card"),
                         [&app] { return std::make_unique<SelectCard>(app); });
    scenes.registerScene(screens::minigame("pharaoh_chest"),
                         [&app] { return std::make_unique<PharaohChest>(app); });
    scenes.registerScene(screens::minigame("cut_rope"), [&app] { return std::make_unique<CutRope>(app); });
}

}  // namespace slots
