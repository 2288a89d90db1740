#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Canvas.h"
#include "engine/display/Text.h"
#include "engine/display/Transform.h"
#include "engine/render/Renderer.h"

struct SDL_Window;

namespace engine {

class Assets;
class FontLibrary;
class FreeTypeTextMeasurer;
struct Letterbox;

// Draws the display tree with SDL2 onto the 720 x 1280 canvas: either letterboxed into a window the
// caller created, or offscreen onto a software surface that needs no display (SDL_VIDEODRIVER=dummy
// or no video at all). Pictures and fonts come from the assets service, which must outlive the
// renderer. Pictures, texts and filtered variants are cached as textures. A window draws through
// drawIfChanged(), which skips a frame that would look the same as the last one drawn (see
// FrameSignature for how that is told).
class SdlRenderer final : public Renderer {
  public:
    // Offscreen canvas, 720 wide and `rows` tall; null when SDL cannot make even a software surface.
    static std::unique_ptr<SdlRenderer> offscreen(Assets& assets, int rows = kCanvasHeight);
    // Draws into the window (on the GPU when there is one, else with SDL's software renderer; see the
    // .cpp); null when no renderer can be made.
    static std::unique_ptr<SdlRenderer> forWindow(SDL_Window* window, Assets& assets);
    ~SdlRenderer() override;

    void draw(Group& root) override;  // renders the frame (and presents it in a window)
    // Draws the frame only when it would differ from the last one drawn (or after invalidate());
    // true when it drew.
    bool drawIfChanged(Group& root);
    void invalidate();                 // the next drawIfChanged() draws (window exposed or resized)
    uint64_t framesDrawn() const;      // draw() calls so far, however they came
    uint64_t pixelsRepainted() const;  // canvas pixels a window has repainted so far
    // Frames a window drawn in software painted over a kept copy of the draws beneath its changes.
    uint64_t framesOverKeptCanvas() const;
    bool presentsWithVsync() const;    // a window's present waits for the display's refresh
    bool capturePng(const std::string& path) override;  // the canvas as last drawn, 720 x 1280
    std::vector<uint32_t> canvasPixels();  // the same as ARGB8888, row after row; empty on failure
    Point windowToCanvas(double px, double py) const;  // window coordinates (mouse) to canvas units
    TextMeasurer& textMeasurer();                      // metrics from the fonts this renderer draws with
    std::shared_ptr<FontLibrary> fonts() const;
    size_t cachedTextures() const;      // pictures, variants and texts held
    size_t cachedTextureBytes() const;  // the pixels those textures hold
    uint64_t textureMemoryBytes() const override { return cachedTextureBytes(); }
    void clearCaches();  // e.g. after the resources change

    // What a window draws in its band below the canvas (Letterbox::forOutput), when its shape leaves
    // one: this group of the tree drawn through draw(), alone (the runtime's band layer); null: none.
    // windowToCanvas() maps the band's points on below the canvas, y > 1280.
    void setBandLayer(Group* layer);
    // Band pixels a window has repainted so far (the band is repainted only when its draws change).
    uint64_t bandPixelsRepainted() const;

    struct State;

  private:
    explicit SdlRenderer(std::unique_ptr<State> state);
    void presentCanvasTexture();  // a window's own renderer: the canvas scaled onto it, presented
    // A window drawn in software: the band layer painted on the band's own canvas and shown below
    // the canvas, each only when it changed or the window was just shown whole (`whole`).
    void presentSoftBand(const Letterbox& lb, bool whole);
    // Offscreen: `layer` alone, its stage row `top` at row 0, painted when its draws differ from
    // those last painted here (or nothing was); true when it painted.
    bool paintLayerIfChanged(Group& layer, double top);
    std::unique_ptr<State> s_;
};

}  // namespace engine
