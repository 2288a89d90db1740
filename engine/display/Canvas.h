#pragma once

namespace engine {

// The game's one logical canvas, portrait, in canvas units: every position and size on screen is
// given in these, whatever the window or the device's pixels.
inline constexpr int kCanvasWidth = 720;
inline constexpr int kCanvasHeight = 1280;

// The banner advert: AdMob's 320 x 50 points on a phone of the canvas's width. An output (a window, a
// page) taller than 9:16 by at least the banner's height keeps that room below the canvas as its band,
// where the banner stands instead of over the canvas's bottom edge (Letterbox::forOutput).
inline constexpr int kBannerWidth = 640;
inline constexpr int kBannerHeight = 100;

}  // namespace engine
