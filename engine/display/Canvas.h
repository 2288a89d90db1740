#pragma once

namespace engine {

// The game's one logical canvas, portrait, in canvas units: every position and size on screen is
// given in these, whatever the window or the device's pixels.
inline constexpr int kCanvasWidth = 720;
inline constexpr int kCanvasHeight = 1280;

}  // namespace engine
