#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/SdlHandles.h"

namespace engine {

// A picture's pixels kept beside its texture so that an upright, unscaled, untinted copy can go
// straight onto the offscreen canvas (an ARGB8888 software surface) without SDL's renderer. Each
// row is stored as runs of opaque and partly transparent pixels; fully transparent ones are skipped,
// opaque runs are plain memory copies, and the rest blend exactly as SDL's own software copy of the
// texture does, so a frame looks the same pixel for pixel whichever way a picture was drawn.
class DirectPicture {
  public:
    // How SDL's software renderer would copy the texture; only these two are reproduced.
    enum class Mode { Copy, Blend };

    // For a texture just made from `source`; null when SDL would copy that texture some other way
    // (another pixel format, or a surface that cannot be converted).
    static std::unique_ptr<DirectPicture> make(SDL_Surface* source, SDL_Texture* texture);

    // True when a copy of the texture, as it is set up now, may be drawn with draw().
    bool matches(SDL_Texture* texture) const;
    // Copies `src` (within the picture) to (dstX, dstY) on `canvas`, clipped to `clip`; false, with
    // nothing drawn, when the canvas is not an ARGB8888 surface or `src` leaves the picture.
    bool draw(SDL_Surface* canvas, const SDL_Rect& src, int dstX, int dstY, const SDL_Rect& clip) const;
    // A copy of `src` to `dst` (scaled with the linear filter where the sizes differ), clipped to
    // `clip` and tinted by the colour and alpha mods r, g, b, a, giving what SDL 2's software renderer
    // gives for SDL_RenderCopyF of the texture with its blend mode: the same rectangles, the same
    // stretch arithmetic, the same blend, but straight onto the canvas with no surface in between.
    // Blend mode pictures only; false, with nothing drawn, for any other or a copy past the sizes
    // reproduced here (SDL's own path then draws it). Given `area`, only the pixels of that copy
    // inside it are drawn: the copy is placed by `clip` alone, so a frame painted area by area puts
    // every pixel where a whole paint puts it.
    bool drawScaled(SDL_Surface* canvas, const SDL_Rect& src, const SDL_FRect& dst, const SDL_Rect& clip,
                    Uint8 r, Uint8 g, Uint8 b, Uint8 a, const SDL_Rect* area = nullptr) const;
    // Whether drawScaled() draws this copy itself (true) rather than leaving it to SDL.
    bool scalesItself(const SDL_Surface* canvas, const SDL_Rect& src, const SDL_FRect& dst) const;
    Mode mode() const { return mode_; }

  private:
    struct Run {
        uint16_t x = 0, length = 0;
        bool opaque = false;
    };
    DirectPicture(SurfacePtr pixels, Mode mode);

    SurfacePtr pixels_;  // ARGB8888, the texture's colours
    Mode mode_;
    std::vector<Run> runs_;          // row after row
    std::vector<uint32_t> rowRuns_;  // runs_ of row y: [rowRuns_[y], rowRuns_[y + 1])
};

}  // namespace engine
