// The SDL2 renderer. State owns, in destruction-safe order: the canvas surface (offscreen, and a
// window drawn in software), the SDL_Renderer drawing into it or into the window, the canvas texture
// (a window drawn on the GPU), the fonts and the texture caches, which die before the renderer that
// made their textures. Every frame is drawn at 720 x 1280 onto the canvas and then scaled,
// letterboxed, onto the window, so screenshots and layout are identical in every mode. frame counts
// draw() calls and ages the text cache. drawn holds the record of the last frame drawn through
// drawIfChanged(); a draw() made any other way (a screenshot) paints the same tree, so it leaves the
// record as it is. With a canvas surface the caches keep pictures' pixels too, so the painter can
// copy plain pictures onto it.
//
// A window keeps the canvas between frames: shown holds the draws of the frame on it, and a new
// frame repaints and shows only the areas where its draws differ from those (see DrawList), unless
// the window's pixels were lost (invalidate()), when all of it is drawn and shown.
//
// A window whose shape leaves a band below the canvas (Letterbox::forOutput) gets the band layer
// painted, alone and at the canvas's resolution: into a band texture of its own on a window's
// renderer, or onto a small surface of its own shown by a second presenter when the window is drawn
// in software. The band's draws are recorded on every drawn frame, but it is painted (and, in
// software, shown) again only when they differ from those last painted, or when its pixels were lost
// (a whole present of the window, invalidate(), a new band size or place). The canvas and every
// screenshot stay 720 x 1280.
#include "engine/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/render/FontLibrary.h"
#include "engine/render/FrameSignature.h"
#include "engine/render/FreeTypeTextMeasurer.h"
#include "engine/render/Geometry.h"
#include "engine/render/OpenGlProbe.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/SdlPainter.h"
#include "engine/render/TextTextures.h"
#include "engine/render/TextureCache.h"
#include "engine/render/WindowPresenter.h"

namespace engine {

struct SdlRenderer::State {
    SDL_Window* window = nullptr;
    SurfacePtr surface;  // the canvas: offscreen, or a window drawn in software
    RendererPtr renderer;
    TexturePtr canvas;  // the canvas of a window drawn by its own renderer
    Group* bandLayer = nullptr;
    TexturePtr band;                        // a window's renderer: the band's rows below the canvas
    std::unique_ptr<SdlRenderer> softBand;  // a window drawn in software: the band's own canvas
    int bandRows = 0;
    WindowPresenter bandPresenter;
    DrawList bandShown, bandNext;  // a renderer's band texture: the draws on it; the band being made
    bool bandShownValid = false;   // false: the band is to be painted (renderer) or shown (software)
    Letterbox bandPlace;           // where a window drawn in software last showed its band
    uint64_t bandRepainted = 0;
    Assets* assets = nullptr;
    std::shared_ptr<FontLibrary> fonts;
    std::unique_ptr<FreeTypeTextMeasurer> measurer;
    std::unique_ptr<TextureCache> pictures;
    std::unique_ptr<TextTextures> texts;
    std::unique_ptr<SdlPainter> painter;
    uint64_t frame = 0;
    FrameSignature drawn;
    DrawList shown, next;       // the draws on the window's canvas; the frame being made
    bool shownValid = false;    // false: the window's canvas and pixels are to be drawn whole
    WindowPresenter presenter;  // a window drawn in software
    std::vector<PixelRect> areas;
    std::vector<PixelRect> changed;  // the areas before widening: only there can pixels differ
    uint64_t repainted = 0;
    // A window drawn in software: the canvas as the first keptCount draws alone leave it (their
    // draws: keptDraws), where keptTiles says it holds them (tiles of kKeptTile pixels).
    SurfacePtr kept;
    DrawList keptDraws, keptNext;
    size_t keptCount = 0;
    std::vector<uint8_t> keptTiles;
    std::array<size_t, 8> heads{};  // how many first draws the last changed frames shared
    size_t headsSeen = 0;
    int idle = 0;  // frames skipped in a row
    uint64_t overKept = 0;
    long long keptBuilt = 0, keptHeld = 0;  // area pixels painted into the kept canvas, taken from it

    void dropKept() {
        kept.reset();
        keptCount = 0;
        headsSeen = 0;
        keptTiles.clear();
        keptBuilt = keptHeld = 0;
    }
    void paintAreas(bool all, const PixelRect& whole);
    void paintOverKept();
    bool makeKept(size_t under);
    size_t steadyHead() const;  // where most of the last changed frames began to differ; 0: nowhere
    void markKept(const PixelRect& area, bool holds);
    bool keptHolds(const PixelRect& area) const;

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

std::unique_ptr<SdlRenderer> SdlRenderer::offscreen(Assets& assets, int rows) {
    auto s = std::make_unique<State>();
    s->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, rows, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s->surface) return nullptr;
    s->renderer.reset(SDL_CreateSoftwareRenderer(s->surface.get()));
    if (!s->renderer) return nullptr;
    s->makeCaches(assets);
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(s)));
}

namespace {

// A window drawn by SDL's renderer: the accelerated one (a GPU), or the driver SDL_RENDER_DRIVER
// names; the canvas is a target texture on it. False, with nothing made, when none can be made.
bool makeWindowRenderer(SdlRenderer::State& s, SDL_Window* window, bool accelerated, bool software) {
    for (Uint32 flags :
         {Uint32(SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC),
          Uint32(SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE)}) {
        if (!((flags & SDL_RENDERER_ACCELERATED) ? accelerated : software)) continue;
        s.renderer.reset(SDL_CreateRenderer(window, -1, flags));
        if (!s.renderer) continue;
        s.canvas.reset(SDL_CreateTexture(s.renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         kCanvasWidth, kCanvasHeight));
        if (s.canvas) break;
        s.renderer.reset();
    }
    if (!s.renderer) return false;
    SDL_SetTextureScaleMode(s.canvas.get(), SDL_ScaleModeLinear);
    return true;
}

// A window drawn in software: the canvas is a surface of our own, drawn by SDL's software renderer,
// and shown through the window's surface by WindowPresenter.
bool makeSurfaceCanvas(SdlRenderer::State& s, SDL_Window* window) {
    // The window's surface straight on the system's (X11: shared memory), never through an OpenGL
    // texture, which would load the GL driver this path exists to do without.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window)) return false;
    s.surface.reset(
        SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s.surface) return false;
    s.renderer.reset(SDL_CreateSoftwareRenderer(s.surface.get()));
    if (!s.renderer) {
        s.surface.reset();
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::forWindow(SDL_Window* window, Assets& assets) {
    if (!window) return nullptr;
    auto s = std::make_unique<State>();
    s->window = window;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // OpenGL rasterised on the processor costs several times the CPU of SDL's own software renderer
    // for the same frames, and its compiler's code and buffers (90 MB) on top; then the canvas is
    // drawn in software and only its changed areas are scaled into the window's own pixels. A
    // renderer named in SDL_RENDER_DRIVER is kept.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool madeOne =
        named && *named ? makeWindowRenderer(*s, window, true, true)
                        : (!openGlIsSoftware() && makeWindowRenderer(*s, window, true, false)) ||
                              makeSurfaceCanvas(*s, window) || makeWindowRenderer(*s, window, false, true);
    if (!madeOne) return nullptr;
    s->assets = &assets;
    s->makeCaches(assets);
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(s)));
}

void SdlRenderer::draw(Group& root) {
    State& s = *s_;
    ++s.frame;
    if (!s.window) {
        s.painter->paintFrame(root, kCanvasWidth, kCanvasHeight, s.frame);
        return;
    }
    const PixelRect whole{0, 0, kCanvasWidth, kCanvasHeight};
    s.painter->record(root, kCanvasWidth, kCanvasHeight, s.frame, s.next);
    const bool all = !s.shownValid;
    if (all)
        s.areas.assign(1, whole);
    else
        s.areas = damageBetween(s.shown, s.next, whole);
    s.changed = s.areas;
    if (s.canvas) SDL_SetRenderTarget(s.renderer.get(), s.canvas.get());
    s.paintAreas(all, whole);
    SDL_RenderFlush(s.renderer.get());
    bool shownOk = true;
    if (s.canvas) {
        SDL_SetRenderTarget(s.renderer.get(), nullptr);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(s.renderer.get(), &w, &h);  // the window's, with no target set
        const bool band = Letterbox::forOutput(w, h).band > 0 && s.bandLayer;
        if (!s.areas.empty() || band) presentCanvasTexture();
    } else {
        // No window surface now (being resized, minimised): shown whole when there is one again.
        SDL_Surface* target = SDL_GetWindowSurface(s.window);
        const Letterbox lb = target ? Letterbox::forOutput(target->w, target->h) : Letterbox{};
        // The areas were widened only to paint them as a whole paint would: outside the changed
        // ones the canvas holds what it held, so the window's pixels there stand.
        shownOk = s.presenter.present(s.window, s.surface.get(), s.changed, all, lb);
        if (shownOk) presentSoftBand(lb, all);
    }
    std::swap(s.shown, s.next);
    s.shownValid = shownOk;
}

namespace {

void copyArea(const SDL_Surface& from, SDL_Surface& to, const PixelRect& a) {
    for (int y = a.y; y < a.bottom(); ++y)
        std::memcpy(static_cast<uint8_t*>(to.pixels) + static_cast<size_t>(y) * to.pitch + a.x * 4,
                    static_cast<const uint8_t*>(from.pixels) + static_cast<size_t>(y) * from.pitch + a.x * 4,
                    static_cast<size_t>(a.w) * 4);
}

constexpr int kIdleFramesKept = 120;  // skipped frames after which the kept canvas is given back
constexpr size_t kBoundaryReach = 64;  // how far the last kept draw is looked for in a new frame
constexpr int kKeptTile = 8;           // the damage's own grid
constexpr uint64_t kKeptReview = 16;   // frames over the kept canvas between looks at its use

size_t diff(size_t a, size_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

// Something moving over a screen that stays (confetti over a dimmed machine) changes the same last
// draws frame after frame: each of its areas would be cleared and every draw beneath replayed. Once
// the changed frames have mostly shared their first draws for a while, the canvas as those alone
// leave it is kept, tile by tile as areas are painted: an area the kept canvas holds starts from its
// pixels, and only the draws above are replayed. Where those first draws change, the kept tiles are
// let go, to be painted again when an area needs them. Given back when the window is drawn whole,
// when it is painted far more than it is used, or when nothing has moved for a while.
void SdlRenderer::State::paintAreas(bool all, const PixelRect& whole) {
    const size_t count = next.commands().size();
    if (all || !surface || !window) {
        dropKept();
    } else if (!areas.empty()) {
        heads[headsSeen++ % heads.size()] = sameStart(shown, next);
    }
    if (kept && !areas.empty()) {
        // Draws come and go beneath (a burst under the overlay): the kept draws end where their last
        // one is now, when it is still there.
        const size_t last = keptCount - 1, from = last > kBoundaryReach ? last - kBoundaryReach : 0;
        size_t found = SIZE_MAX;
        for (size_t j = from; j < std::min(count, last + kBoundaryReach + 1); ++j)
            if (keptDraws.same(last, next, j) && (found == SIZE_MAX || diff(j, last) < diff(found, last)))
                found = j;
        if (found != SIZE_MAX) keptCount = found + 1;
        if (keptCount > count) {
            dropKept();
        } else {
            keptNext.assignFirst(next, keptCount);
            for (const PixelRect& r : damageBetween(keptDraws, keptNext, whole)) markKept(r, false);
            std::swap(keptDraws, keptNext);
        }
    }
    if (!areas.empty()) {
        // Changes that now start higher up (the burst goes on after what moved beneath it stopped):
        // kept again with more beneath.
        const size_t steady = steadyHead();
        if (steady > keptCount && steady < count) makeKept(steady);
    }
    if (kept && !areas.empty()) return paintOverKept();
    painter->settleAreas(next, areas);
    for (const PixelRect& a : areas) {
        painter->replay(next, a);
        repainted += static_cast<uint64_t>(a.area());
    }
}

size_t SdlRenderer::State::steadyHead() const {
    if (headsSeen < heads.size()) return 0;
    for (size_t h : heads)
        if (std::count(heads.begin(), heads.end(), h) >= 6) return h;
    return 0;
}

bool SdlRenderer::State::makeKept(size_t under) {
    if (!kept) kept.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, surface->format->format));
    if (!kept) return false;
    keptTiles.assign(static_cast<size_t>((surface->w + kKeptTile - 1) / kKeptTile) *
                         static_cast<size_t>((surface->h + kKeptTile - 1) / kKeptTile),
                     0);
    keptDraws.assignFirst(next, under);
    keptCount = under;
    return true;
}

// holds: the tiles wholly inside `area` now hold the kept draws; else every tile it touches is let go.
void SdlRenderer::State::markKept(const PixelRect& area, bool holds) {
    const int cols = (surface->w + kKeptTile - 1) / kKeptTile;
    const PixelRect a = area.intersect({0, 0, surface->w, surface->h});
    if (a.empty()) return;
    int c0 = a.x / kKeptTile, r0 = a.y / kKeptTile;
    int c1 = (a.right() - 1) / kKeptTile, r1 = (a.bottom() - 1) / kKeptTile;
    if (holds) {
        // A tile cut by the canvas's edge counts as whole when the area reaches that edge.
        c0 = (a.x + kKeptTile - 1) / kKeptTile, r0 = (a.y + kKeptTile - 1) / kKeptTile;
        c1 = (a.right() == surface->w ? cols : a.right() / kKeptTile) - 1;
        r1 = (a.bottom() == surface->h ? (surface->h + kKeptTile - 1) / kKeptTile : a.bottom() / kKeptTile) - 1;
    }
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) keptTiles[static_cast<size_t>(r) * cols + c] = holds ? 1 : 0;
}

bool SdlRenderer::State::keptHolds(const PixelRect& area) const {
    const int cols = (surface->w + kKeptTile - 1) / kKeptTile;
    const PixelRect a = area.intersect({0, 0, surface->w, surface->h});
    if (a.empty()) return true;
    for (int r = a.y / kKeptTile; r <= (a.bottom() - 1) / kKeptTile; ++r)
        for (int c = a.x / kKeptTile; c <= (a.right() - 1) / kKeptTile; ++c)
            if (!keptTiles[static_cast<size_t>(r) * cols + c]) return false;
    return true;
}

void SdlRenderer::State::paintOverKept() {
    painter->settleAreas(next, areas, keptCount);
    for (PixelRect& a : areas) {
        SDL_RenderFlush(renderer.get());
        if (keptHolds(a)) {
            copyArea(*kept, *surface, a);
            keptHeld += a.area();
        } else {
            // The kept draws painted here first (the area kept whole around every scaled draw, theirs
            // too) and copied into the kept canvas.
            std::vector<PixelRect> one{a};
            painter->settleAreas(next, one);
            a = one.front();
            painter->replay(next, a, 0, keptCount);
            SDL_RenderFlush(renderer.get());
            copyArea(*surface, *kept, a);
            markKept(a, true);
            keptBuilt += a.area();
        }
        painter->replay(next, a, keptCount);
        repainted += static_cast<uint64_t>(a.area());
    }
    // What keeps changing lies beneath the kept draws (the reels' icons under a line over them):
    // the kept canvas is painted far more than it is used, and given back. (Something moving to new
    // places over it, confetti, paints it about as much as it uses it until it has filled.)
    if (++overKept % kKeptReview == 0) {
        if (keptBuilt > 4 * keptHeld) dropKept();
        keptBuilt = keptHeld = 0;
    }
}

namespace {

// A band taller than this (an output over 2.6 times as tall as it is wide) is black above its lowest
// rows, where the banner stands: a texture or surface stays within what every renderer can make.
constexpr int kMaxBandRows = 2048;

// The band's rows (from the canvas's bottom edge, keeping the band's foot when it is taller than
// kMaxBandRows) and the stage point at their top.
struct BandRows {
    int rows = 0;
    double top = 0;
};
BandRows bandRows(const Letterbox& lb) {
    const int rows = std::min(kMaxBandRows, static_cast<int>(std::ceil(lb.band)));
    return {rows, kCanvasHeight + std::max(0.0, lb.band - rows)};
}

}  // namespace

bool SdlRenderer::paintLayerIfChanged(Group& layer, double top) {
    State& s = *s_;
    ++s.frame;
    const PixelRect whole{0, 0, kCanvasWidth, s.surface->h};
    s.painter->record(layer, whole.w, whole.h, s.frame, s.next, Transform::translate(0, -top));
    if (s.shownValid && damageBetween(s.shown, s.next, whole).empty()) return false;
    s.painter->replay(s.next, whole);
    SDL_RenderFlush(s.renderer.get());
    std::swap(s.shown, s.next);
    s.shownValid = true;
    s.repainted += static_cast<uint64_t>(whole.area());
    return true;
}

void SdlRenderer::presentSoftBand(const Letterbox& lb, bool whole) {
    State& s = *s_;
    if (lb.band <= 0 || !s.bandLayer || !s.assets) return;
    const BandRows b = bandRows(lb);
    if (b.rows <= 0) return;
    if (!s.softBand || s.bandRows != b.rows) {
        s.softBand = offscreen(*s.assets, b.rows);
        s.bandRows = s.softBand ? b.rows : 0;
        if (!s.softBand) return;
    }
    Letterbox place = lb;
    place.offsetY = lb.offsetY + b.top * lb.scale;
    const bool moved = place.scale != s.bandPlace.scale || place.offsetX != s.bandPlace.offsetX ||
                       place.offsetY != s.bandPlace.offsetY;
    const uint64_t before = s.softBand->s_->repainted;
    const bool painted = s.softBand->paintLayerIfChanged(*s.bandLayer, b.top);
    s.bandRepainted += s.softBand->s_->repainted - before;
    // After a whole present the window's band is black: shown again though its pixels are the same.
    if (!painted && !whole && !moved && s.bandShownValid) return;
    const PixelRect all{0, 0, kCanvasWidth, b.rows};
    s.bandShownValid = s.bandPresenter.present(s.window, s.softBand->s_->surface.get(), {all}, false, place);
    s.bandPlace = place;
}

void SdlRenderer::setBandLayer(Group* layer) {
    s_->bandLayer = layer;
    s_->shownValid = false;
    s_->bandShownValid = false;
}

void SdlRenderer::presentCanvasTexture() {
    State& s = *s_;
    SDL_RenderSetClipRect(s.renderer.get(), nullptr);
    SDL_SetRenderDrawColor(s.renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(s.renderer.get());
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer.get(), &w, &h);
    const Letterbox lb = Letterbox::forOutput(w, h);
    const SDL_FRect dst{float(lb.offsetX), float(lb.offsetY), float(kCanvasWidth * lb.scale),
                        float(kCanvasHeight * lb.scale)};
    SDL_RenderCopyF(s.renderer.get(), s.canvas.get(), nullptr, &dst);
    if (lb.band > 0 && s.bandLayer) {
        const BandRows b = bandRows(lb);
        if (!s.band || s.bandRows != b.rows) {
            s.band.reset(SDL_CreateTexture(s.renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, kCanvasWidth, b.rows));
            s.bandRows = s.band ? b.rows : 0;
            s.bandShownValid = false;
            if (s.band) SDL_SetTextureScaleMode(s.band.get(), SDL_ScaleModeLinear);
        }
        if (s.band) {
            const PixelRect all{0, 0, kCanvasWidth, b.rows};
            s.painter->record(*s.bandLayer, all.w, all.h, s.frame, s.bandNext,
                              Transform::translate(0, -b.top));
            if (!s.bandShownValid || !damageBetween(s.bandShown, s.bandNext, all).empty()) {
                SDL_SetRenderTarget(s.renderer.get(), s.band.get());
                s.painter->replay(s.bandNext, all);
                SDL_SetRenderTarget(s.renderer.get(), nullptr);
                std::swap(s.bandShown, s.bandNext);
                s.bandShownValid = true;
                s.bandRepainted += static_cast<uint64_t>(all.area());
            }
            const SDL_FRect band{float(lb.offsetX), float(lb.offsetY + b.top * lb.scale),
                                 float(kCanvasWidth * lb.scale), float(b.rows * lb.scale)};
            SDL_RenderCopyF(s.renderer.get(), s.band.get(), nullptr, &band);
        }
    }
    SDL_RenderPresent(s.renderer.get());
}

bool SdlRenderer::drawIfChanged(Group& root) {
    if (!s_->drawn.update(root)) {
        if (++s_->idle == kIdleFramesKept) s_->dropKept();
        return false;
    }
    s_->idle = 0;
    draw(root);
    return true;
}

void SdlRenderer::invalidate() {
    s_->drawn.invalidate();
    s_->shownValid = false;
    s_->bandShownValid = false;  // a renderer's band texture may be lost with the canvas (targets reset)
}

uint64_t SdlRenderer::framesDrawn() const {
    return s_->frame;
}

uint64_t SdlRenderer::pixelsRepainted() const {
    return s_->repainted;
}

uint64_t SdlRenderer::framesOverKeptCanvas() const {
    return s_->overKept;
}

uint64_t SdlRenderer::bandPixelsRepainted() const {
    return s_->bandRepainted;
}

bool SdlRenderer::presentsWithVsync() const {
    SDL_RendererInfo info{};
    return s_->window && s_->canvas && SDL_GetRendererInfo(s_->renderer.get(), &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

bool SdlRenderer::capturePng(const std::string& path) {
    State& s = *s_;
    if (!s.canvas) {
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
    if (s.canvas) SDL_SetRenderTarget(s.renderer.get(), s.canvas.get());
    const int read = SDL_RenderReadPixels(s.renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                          kCanvasWidth * 4);
    if (s.canvas) SDL_SetRenderTarget(s.renderer.get(), nullptr);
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
    invalidate();
}

}  // namespace engine
