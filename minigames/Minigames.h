#pragma once
#include "engine/scene/SceneManager.h"

namespace slots {

struct App;

// Registers the minigames this build has, each as screens::minigame("<name>"). A name the machine
// draws that is not registered opens nothing, and the machine goes on as if it had paid 0.
void registerMinigames(engine::SceneManager& scenes, App& app);

}  // namespace slots
