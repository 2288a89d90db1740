#pragma once
#include "app/App.h"
#include "engine/scene/SceneManager.h"

namespace slots {

// Every screen of the game under its name (app/Screens.h): the machine, its popups, the minigames,
// the player's screens, the advert popups and the developer console.
void registerAllScreens(engine::SceneManager& scenes, App& app);

}  // namespace slots
