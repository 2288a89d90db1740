/*
 * Registers a factory for the machine scene, then passes the same manager and app to each screen
 * group; the factory holds the app by reference, so the app must outlive its use.
 */
#include "game/AllScreens.h"

#include "app/Screens.h"
#include "machine/CoreScene.h"
#include "minigames/Minigames.h"
#include "scenes/AdPopups.h"
#include "scenes/Debugger.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"

namespace slots {

void registerAllScreens(engine::SceneManager& scenes, App& app) {
    scenes.registerScene(screens::kCore, [&app] { return std::make_unique<CoreScene>(app); });
    registerPopups(scenes, app);
    registerMinigames(scenes, app);
    registerPlayerScreens(scenes, app);
    registerAdPopups(scenes, app);
    registerDebugger(scenes, app);
}

}  // namespace slots
