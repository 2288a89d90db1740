#pragma once
#include <cstddef>
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Shapes.h"

namespace engine {
class Runtime;
}

namespace slots {

class GameLog;

// What the popups, the minigames and the screens around the machine draw alike.
namespace popups {

inline constexpr double kCanvasWidth = engine::kCanvasWidth, kCanvasHeight = engine::kCanvasHeight;

engine::Rect& dimLayer(engine::Group& parent, double opacity);  // black over the whole canvas
// A list's row band centred at (x, y): dark grey for odd rows (counted from 1), dark brown for even
// ones, at half opacity, so the shop and the settings read alike.
engine::Rect& listRowBand(engine::Group& parent, double x, double y, double w, double h, size_t index);
// A running particle emitter from a description file at the canvas centre, its particles drawn with
// `texture`. Null when the description or its picture cannot be read (a line in `errors`, when
// given): the screen then simply goes without it.
engine::DisplayObject* burst(engine::Runtime& rt, GameLog* errors, engine::Group& parent,
                             const std::string& description, const std::string& texture, double scale,
                             double opacity);

}  // namespace popups
}  // namespace slots
