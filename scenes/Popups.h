#pragma once
#include <string>

#include "engine/scene/SceneManager.h"
#include "utilities/PopupKit.h"

namespace slots {

struct App;

// Registers the end-of-spin overlays the payout chain raises: "scenes.freespins", "scenes.fiveinrow",
// "scenes.coinexplode2", "scenes.levelup" and "scenes.giftpopup", and the powerups shop,
// "scenes.powerups".
void registerPopups(engine::SceneManager& scenes, App& app);
}  // namespace slots
