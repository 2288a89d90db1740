#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Geometry.h"

struct SDL_Surface;
struct SDL_Window;

namespace engine {

// Shows a canvas surface in a window without a renderer: scales areas of the canvas onto the
// window's own surface, letterboxed, and hands the system just those rectangles
// (SDL_UpdateWindowSurfaceRects). Each window pixel is the same blend of the same four canvas pixels
// whichever area it is drawn for (the mapping is the window's, not the area's), so a frame shown
// area by area is the frame shown whole, pixel for pixel.
class WindowPresenter {
  public:
    // Shows `areas` (canvas pixels) of `canvas`, an ARGB8888 surface, placed in the window as `place`
    // puts it; the whole window, bars included, when `whole`. False when the window has no surface
    // to draw on.
    bool present(SDL_Window* window, SDL_Surface* canvas, const std::vector<PixelRect>& areas, bool whole,
                 const Letterbox& place);

  private:
    struct Tap {
        int first = 0;      // the left (upper) source pixel
        uint32_t next = 0;  // weight of the one after it, 0..256
    };
    void fit(int windowW, int windowH, int canvasW, int canvasH, const Letterbox& place);
    void scale(SDL_Surface* canvas, SDL_Surface* window, const PixelRect& target);
    PixelRect windowArea(const PixelRect& canvasArea) const;

    int windowW_ = -1, windowH_ = -1, canvasW_ = -1, canvasH_ = -1;
    PixelRect box_;                    // the canvas's place in the window
    std::vector<Tap> columns_, rows_;  // per window pixel of box_
    std::vector<std::array<uint16_t, 8>> weights_;  // per column: 256 - next four times, next four times
    double scale_ = 1, offsetX_ = 0, offsetY_ = 0;
    std::vector<uint32_t> mixed_;  // a window row's two canvas rows blended
};

}  // namespace engine
