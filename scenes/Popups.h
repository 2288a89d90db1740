#pragma once
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Shapes.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace slots {

struct App;
class Machine;

// Registers the end-of-spin overlays the payout chain raises: "scenes.freespins", "scenes.fiveinrow",
// "scenes.coinexplode2", "scenes.levelup" and "scenes.giftpopup", and the powerups shop,
// "scenes.powerups".
void registerPopups(engine::SceneManager& scenes, App& app);

// What those overlays share.
namespace popups {

inline constexpr double kCanvasWidth = engine::kCanvasWidth, kCanvasHeight = engine::kCanvasHeight;

engine::Rect& dimLayer(engine::Group& parent, double opacity);  // black over the whole canvas
Machine* machineBelow(const engine::Scene& overlay);            // the machine beneath; null without one
// A list's row band centred at (x, y): dark grey for odd rows (counted from 1), dark brown for even
// ones, at half opacity, so the shop and the settings read alike.
engine::Rect& listRowBand(engine::Group& parent, double x, double y, double w, double h, size_t index);
// A running particle emitter from a description file at the canvas centre, its particles drawn with
// `texture`. Null (and a note in the debug log) when the description or its picture cannot be read:
// the popup then simply goes without it.
engine::DisplayObject* burst(App& app, engine::Group& parent, const std::string& description,
                             const std::string& texture, double scale, double opacity);

}  // namespace popups
}  // namespace slots
