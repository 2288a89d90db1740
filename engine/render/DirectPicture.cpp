// Pixels are ARGB8888 in pixels_ (the canvas's own format), one row after another with the surface's
// pitch. runs_ lists, row by row and left to right, the stretches of pixels that change the canvas:
// in Copy mode one run per row covering it all (alpha forced to 255, as SDL's copy of a texture
// without alpha gives); in Blend mode the opaque stretches and the partly transparent ones, never
// crossing each other, with fully transparent pixels left out. rowRuns_ has height + 1 entries.
//
// Blend reproduces SDL 2's software blend of a texture with per-pixel alpha onto ARGB8888: red and
// blue in one word, green in another, each moved towards the source by (source - canvas) * a >> 8,
// and the canvas's alpha becoming a + canvasAlpha * (255 - a) >> 8. An opaque pixel is copied. Only
// ABGR8888 textures (how pictures and texts are loaded) are known to take that path; SDL uses other
// arithmetic for other formats, so those keep going through the renderer.
#include "engine/render/DirectPicture.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

inline void blendPixels(const uint32_t* from, uint32_t* to, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t s = from[i], d = to[i], a = s >> 24;
        const uint32_t s1 = s & 0xff00ff, d1 = d & 0xff00ff;
        const uint32_t rb = (d1 + ((s1 - d1) * a >> 8)) & 0xff00ff;
        const uint32_t sg = s & 0xff00, dg = d & 0xff00;
        const uint32_t g = (dg + ((sg - dg) * a >> 8)) & 0xff00;
        const uint32_t da = a + ((d >> 24) * (a ^ 0xff) >> 8);
        to[i] = rb | g | (da << 24);
    }
}

uint32_t* rowOf(const SDL_Surface* s, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
}

}  // namespace

DirectPicture::DirectPicture(SurfacePtr pixels, Mode mode) : pixels_(std::move(pixels)), mode_(mode) {
    const int w = pixels_->w, h = pixels_->h;
    rowRuns_.reserve(static_cast<size_t>(h) + 1);
    for (int y = 0; y < h; ++y) {
        rowRuns_.push_back(static_cast<uint32_t>(runs_.size()));
        uint32_t* row = rowOf(pixels_.get(), y);
        if (mode_ == Mode::Copy) {
            for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
            runs_.push_back({0, static_cast<uint16_t>(w), true});
            continue;
        }
        for (int x = 0; x < w;) {
            const uint32_t a = row[x] >> 24;
            int end = x + 1;
            if (a == 0) {
                while (end < w && (row[end] >> 24) == 0) ++end;
            } else {
                const bool opaque = a == 255;
                while (end < w && (row[end] >> 24) != 0 && ((row[end] >> 24) == 255) == opaque) ++end;
                runs_.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(end - x), opaque});
            }
            x = end;
        }
    }
    rowRuns_.push_back(static_cast<uint32_t>(runs_.size()));
}

std::unique_ptr<DirectPicture> DirectPicture::make(SDL_Surface* source, SDL_Texture* texture) {
    if (!source || !texture) return nullptr;
    Uint32 format = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
    if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    if (SDL_GetTextureBlendMode(texture, &blend) != 0) return nullptr;
    Mode mode;
    if (format == SDL_PIXELFORMAT_ABGR8888 && blend == SDL_BLENDMODE_BLEND)
        mode = Mode::Blend;
    else if ((format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_BGR888) &&
             blend == SDL_BLENDMODE_NONE)
        mode = Mode::Copy;
    else
        return nullptr;
    if (source->w <= 0 || source->h <= 0 || source->w > 0xffff) return nullptr;
    // Through the texture's format first, so the colours are the ones the texture holds.
    SurfacePtr asTexture(SDL_ConvertSurfaceFormat(source, format, 0));
    if (!asTexture) return nullptr;
    SurfacePtr argb(SDL_ConvertSurfaceFormat(asTexture.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return nullptr;
    return std::unique_ptr<DirectPicture>(new DirectPicture(std::move(argb), mode));
}

bool DirectPicture::matches(SDL_Texture* texture) const {
    SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
    if (SDL_GetTextureBlendMode(texture, &blend) != 0) return false;
    return blend == (mode_ == Mode::Blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

bool DirectPicture::draw(SDL_Surface* canvas, const SDL_Rect& src, int dstX, int dstY,
                         const SDL_Rect& clip) const {
    if (!canvas || canvas->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > pixels_->w ||
        src.y + src.h > pixels_->h)
        return false;
    const SDL_Rect wanted{dstX, dstY, src.w, src.h}, whole{0, 0, canvas->w, canvas->h};
    SDL_Rect bounds, shown;
    if (!SDL_IntersectRect(&clip, &whole, &bounds) || !SDL_IntersectRect(&wanted, &bounds, &shown))
        return true;  // nothing of it shows
    if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return false;
    const int x0 = src.x + (shown.x - dstX), x1 = x0 + shown.w;
    for (int row = 0; row < shown.h; ++row) {
        const int sy = src.y + (shown.y - dstY) + row;
        const uint32_t* from = rowOf(pixels_.get(), sy);
        uint32_t* to = rowOf(canvas, shown.y + row) + shown.x;  // canvas pixel of picture column x0
        for (uint32_t r = rowRuns_[sy]; r < rowRuns_[sy + 1]; ++r) {
            const Run& run = runs_[r];
            if (run.x >= x1) break;
            const int a = std::max<int>(run.x, x0), b = std::min<int>(run.x + run.length, x1);
            if (a >= b) continue;
            if (run.opaque)
                std::memcpy(to + (a - x0), from + a, static_cast<size_t>(b - a) * sizeof(uint32_t));
            else
                blendPixels(from + a, to + (a - x0), b - a);
        }
    }
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    return true;
}

}  // namespace engine
