// The SDL2 renderer. State owns, in destruction-safe order: the offscreen surface (software mode),
// the SDL_Renderer drawing into it or into the window, the canvas texture (window mode: every frame
// is drawn at 720 x 1280 into it and then scaled, letterboxed, onto the window, so screenshots and
// layout are identical in both modes), the fonts and the texture caches, which die before the
// renderer that made their textures. frame counts draw() calls and ages the text cache. drawn holds
// the record of the last frame drawn through drawIfChanged(); a draw() made any other way (a
// screenshot) paints the same tree, so it leaves the record as it is. Offscreen,
// the caches keep pictures' pixels too, so the painter can copy plain pictures onto the surface.
// A window whose shape leaves a band below the canvas gets the band layer painted, alone and at the
// canvas's resolution, into a band texture of its own (made again when the band's height changes), so
// the canvas texture and every screenshot stay 720 x 1280; the window shows it under the canvas.
#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "engine/render/FontLibrary.h"
#include "engine/render/FrameSignature.h"
#include "engine/render/FreeTypeTextMeasurer.h"
#include "engine/render/Geometry.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/SdlPainter.h"
#include "engine/render/TextTextures.h"
#include "engine/render/TextureCache.h"

namespace engine {

struct SdlRenderer::State {
    SDL_Window* window = nullptr;
    SurfacePtr surface;  // offscreen canvas
    RendererPtr renderer;
    TexturePtr canvas;  // window mode canvas
    Group* bandLayer = nullptr;
    TexturePtr band;  // window mode: the band's rows below the canvas
    int bandRows = 0;
    std::shared_ptr<FontLibrary> fonts;
    std::unique_ptr<FreeTypeTextMeasurer> measurer;
    std::unique_ptr<TextureCache> pictures;
    std::unique_ptr<TextTextures> texts;
    std::unique_ptr<SdlPainter> painter;
    uint64_t frame = 0;
    FrameSignature drawn;

    void makeCaches(Assets& assets) {
        fonts = std::make_shared<FontLibrary>(assets);
        measurer = std::make_unique<FreeTypeTextMeasurer>(fonts);
        const bool direct = surface != nullptr;
        pictures = std::make_unique<TextureCache>(renderer.get(), assets, direct);
        texts = std::make_unique<TextTextures>(renderer.get(), fonts, direct);
        painter = std::make_unique<SdlPainter>(renderer.get(), *pictures, *texts, surface.get());
    }
};

SdlRenderer::SdlRenderer(std::unique_ptr<State> state) : s_(std::move(state)) {}
SdlRenderer::~SdlRenderer() = default;

std::unique_ptr<SdlRenderer> SdlRenderer::offscreen(Assets& assets) {
    auto s = std::make_unique<State>();
    s->surface.reset(
        SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s->surface) return nullptr;
    s->renderer.reset(SDL_CreateSoftwareRenderer(s->surface.get()));
    if (!s->renderer) return nullptr;
    s->makeCaches(assets);
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(s)));
}

namespace {

// Whether the OpenGL this display offers is a rasteriser running on the processor (Mesa's llvmpipe,
// softpipe or swrast: a virtual X server, a machine without a GPU driver). Asked through a hidden
// window of its own, so that no window of the game is made for OpenGL when it will not use it.
bool openGlIsSoftware() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    bool software = false;
    if (SDL_GLContext gl = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        if (auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* name = getString(kGlRenderer)) {
                std::string n(reinterpret_cast<const char*>(name));
                for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
                    software = software || n.find(soft) != std::string::npos;
            }
        SDL_GL_DeleteContext(gl);
    }
    SDL_DestroyWindow(probe);
    return software;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::forWindow(SDL_Window* window, Assets& assets) {
    if (!window) return nullptr;
    auto s = std::make_unique<State>();
    s->window = window;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // OpenGL rasterised on the processor costs several times the CPU of SDL's own software renderer
    // for the same frames, and its compiler's code and buffers (90 MB) on top; then SDL's renderer
    // draws, straight into the window's own pixels. A renderer named in SDL_RENDER_DRIVER is kept.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool softwareGl = !(named && *named) && openGlIsSoftware();
    if (softwareGl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    for (Uint32 flags :
         {Uint32(SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC),
          Uint32(SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE)}) {
        if (softwareGl && (flags & SDL_RENDERER_ACCELERATED)) continue;
        s->renderer.reset(SDL_CreateRenderer(window, -1, flags));
        if (!s->renderer) continue;
        s->canvas.reset(SDL_CreateTexture(s->renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, kCanvasWidth, kCanvasHeight));
        if (s->canvas) break;
        s->renderer.reset();
    }
    if (!s->renderer) return nullptr;
    SDL_SetTextureScaleMode(s->canvas.get(), SDL_ScaleModeLinear);
    s->makeCaches(assets);
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(s)));
}

namespace {

// A band taller than this (an output over 2.6 times as tall as it is wide) is black above its lowest
// rows, where the banner stands: a texture stays within what every renderer can make.
constexpr int kMaxBandRows = 2048;

// Paints the band layer into the band texture and sets the window as the target again; the stage
// point at the texture's top left, or nothing without a band. Rows run from the canvas's bottom edge; a band
// taller than kMaxBandRows keeps its foot.
std::optional<double> paintBand(SdlRenderer::State& s, const Letterbox& lb) {
    if (lb.band <= 0 || !s.bandLayer) return std::nullopt;
    const int rows = std::min(kMaxBandRows, static_cast<int>(std::ceil(lb.band)));
    if (!s.band || s.bandRows != rows) {
        s.band.reset(SDL_CreateTexture(s.renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       kCanvasWidth, rows));
        s.bandRows = s.band ? rows : 0;
        if (!s.band) return std::nullopt;
        SDL_SetTextureScaleMode(s.band.get(), SDL_ScaleModeLinear);
    }
    const double top = kCanvasHeight + std::max(0.0, lb.band - rows);
    SDL_SetRenderTarget(s.renderer.get(), s.band.get());
    s.painter->paintFrame(*s.bandLayer, kCanvasWidth, rows, s.frame, Transform::translate(0, -top));
    SDL_SetRenderTarget(s.renderer.get(), nullptr);
    return top;
}

}  // namespace

void SdlRenderer::setBandLayer(Group* layer) {
    s_->bandLayer = layer;
}

void SdlRenderer::draw(Group& root) {
    State& s = *s_;
    ++s.frame;
    if (!s.window) {
        s.painter->paintFrame(root, kCanvasWidth, kCanvasHeight, s.frame);
        return;
    }
    SDL_SetRenderTarget(s.renderer.get(), s.canvas.get());
    s.painter->paintFrame(root, kCanvasWidth, kCanvasHeight, s.frame);
    SDL_SetRenderTarget(s.renderer.get(), nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer.get(), &w, &h);  // the window's, with no target set
    const Letterbox lb = Letterbox::forOutput(w, h);
    const std::optional<double> bandTop = paintBand(s, lb);
    SDL_RenderSetClipRect(s.renderer.get(), nullptr);
    SDL_SetRenderDrawColor(s.renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(s.renderer.get());
    const SDL_FRect dst{float(lb.offsetX), float(lb.offsetY), float(kCanvasWidth * lb.scale),
                        float(kCanvasHeight * lb.scale)};
    SDL_RenderCopyF(s.renderer.get(), s.canvas.get(), nullptr, &dst);
    if (bandTop) {
        const SDL_FRect band{float(lb.offsetX), float(lb.offsetY + *bandTop * lb.scale),
                             float(kCanvasWidth * lb.scale), float(s.bandRows * lb.scale)};
        SDL_RenderCopyF(s.renderer.get(), s.band.get(), nullptr, &band);
    }
    SDL_RenderPresent(s.renderer.get());
}

bool SdlRenderer::drawIfChanged(Group& root) {
    if (!s_->drawn.update(root)) return false;
    draw(root);
    return true;
}

void SdlRenderer::invalidate() {
    s_->drawn.invalidate();
}

uint64_t SdlRenderer::framesDrawn() const {
    return s_->frame;
}

bool SdlRenderer::presentsWithVsync() const {
    SDL_RendererInfo info{};
    return s_->window && SDL_GetRendererInfo(s_->renderer.get(), &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

bool SdlRenderer::capturePng(const std::string& path) {
    State& s = *s_;
    if (!s.window) {
        SDL_RenderFlush(s.renderer.get());
        return IMG_SavePNG(s.surface.get(), path.c_str()) == 0;
    }
    std::vector<uint32_t> pixels = canvasPixels();
    if (pixels.empty()) return false;
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kCanvasWidth, kCanvasHeight, 32,
                                                       kCanvasWidth * 4, SDL_PIXELFORMAT_ARGB8888));
    return shot && IMG_SavePNG(shot.get(), path.c_str()) == 0;
}

std::vector<uint32_t> SdlRenderer::canvasPixels() {
    State& s = *s_;
    std::vector<uint32_t> pixels(static_cast<size_t>(kCanvasWidth) * kCanvasHeight);
    if (s.window) SDL_SetRenderTarget(s.renderer.get(), s.canvas.get());
    const int read = SDL_RenderReadPixels(s.renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                          kCanvasWidth * 4);
    if (s.window) SDL_SetRenderTarget(s.renderer.get(), nullptr);
    if (read != 0) pixels.clear();
    return pixels;
}

Point SdlRenderer::windowToCanvas(double px, double py) const {
    if (!s_->window) return {px, py};
    int w = 0, h = 0;
    SDL_GetWindowSize(s_->window, &w, &h);
    return Letterbox::forOutput(w, h).toCanvas(px, py);
}

TextMeasurer& SdlRenderer::textMeasurer() {
    return *s_->measurer;
}
std::shared_ptr<FontLibrary> SdlRenderer::fonts() const {
    return s_->fonts;
}
size_t SdlRenderer::cachedTextures() const {
    return s_->pictures->size() + s_->texts->size();
}

size_t SdlRenderer::cachedTextureBytes() const {
    return s_->pictures->bytes() + s_->texts->bytes();
}

void SdlRenderer::clearCaches() {
    s_->pictures->clear();
    s_->texts->clear();
    s_->drawn.invalidate();
}

}  // namespace engine
