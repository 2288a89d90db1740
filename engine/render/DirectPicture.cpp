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
//
// drawScaled() reproduces the rest of SDL 2.26's software copy of such a texture (SDL_render_sw.c,
// SDL_surface.c, SDL_stretch.c, SDL_blit_A.c, SDL_blit_auto.c): the corner and size cut to integers;
// a copy reaching past the canvas scaled whole and then clipped, one within it clipped first (the
// source cut to match, in doubles, and rounded); the stretch's 16.16 positions and 7-bit weights,
// rows then columns with one shift at the end as SDL's SSE2 path does it; then the blend, the one
// above without mods and SDL's generic one with them (mods, then the colour times alpha, each / 255).
#include "engine/render/DirectPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// SDL's blend of one pixel without mods (red and blue in one word, green in another).
inline uint32_t blendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    const uint32_t s1 = s & 0xff00ff, d1 = d & 0xff00ff;
    const uint32_t rb = (d1 + ((s1 - d1) * a >> 8)) & 0xff00ff;
    const uint32_t sg = s & 0xff00, dg = d & 0xff00;
    const uint32_t g = (dg + ((sg - dg) * a >> 8)) & 0xff00;
    const uint32_t da = a + ((d >> 24) * (a ^ 0xff) >> 8);
    return rb | g | (da << 24);
}

// Mods for SDL's generic blend: colour and alpha, 255 for none.
struct Mods {
    uint32_t r = 255, g = 255, b = 255, a = 255;
    bool any() const { return (r & g & b & a) != 255; }
};

// SDL's generic blend with colour and alpha mods (each product / 255, then the colour times alpha).
inline uint32_t blendModulated(uint32_t s, uint32_t d, const Mods& m) {
    const uint32_t sa = (s >> 24) * m.a / 255;
    uint32_t sr = ((s >> 16) & 0xff) * m.r / 255, sg = ((s >> 8) & 0xff) * m.g / 255, sb = (s & 0xff) * m.b / 255;
    if (sa < 255) sr = sr * sa / 255, sg = sg * sa / 255, sb = sb * sa / 255;
    const uint32_t keep = 255 - sa;
    const uint32_t dr = sr + keep * ((d >> 16) & 0xff) / 255, dg = sg + keep * ((d >> 8) & 0xff) / 255,
                   db = sb + keep * (d & 0xff) / 255, da = sa + keep * (d >> 24) / 255;
    return (da << 24) | (dr << 16) | (dg << 8) | db;
}

#if defined(__SSE2__)
// x * a modulo 2^32 in each 32-bit lane, a (under 256) in both 16-bit halves of the lane.
inline __m128i timesAlpha(__m128i x, __m128i a) {
    return _mm_add_epi32(_mm_mullo_epi16(x, a), _mm_slli_epi32(_mm_mulhi_epu16(x, a), 16));
}

// blendPixel() on four pixels, the same 32-bit arithmetic lane by lane; clear pixels leave the
// canvas as it was and opaque ones are copied, as SDL's blit does.
inline __m128i blendFour(__m128i s, __m128i d) {
    const __m128i rbMask = _mm_set1_epi32(0xff00ff), gMask = _mm_set1_epi32(0xff00),
                  full = _mm_set1_epi32(0xff);
    const __m128i a = _mm_srli_epi32(s, 24), a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i s1 = _mm_and_si128(s, rbMask), d1 = _mm_and_si128(d, rbMask);
    const __m128i rb = _mm_and_si128(
        _mm_add_epi32(d1, _mm_srli_epi32(timesAlpha(_mm_sub_epi32(s1, d1), a2), 8)), rbMask);
    const __m128i sg = _mm_and_si128(s, gMask), dg = _mm_and_si128(d, gMask);
    const __m128i g =
        _mm_and_si128(_mm_add_epi32(dg, _mm_srli_epi32(timesAlpha(_mm_sub_epi32(sg, dg), a2), 8)), gMask);
    const __m128i da =
        _mm_add_epi32(a, _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(d, 24), _mm_xor_si128(a, full)), 8));
    __m128i out = _mm_or_si128(_mm_or_si128(rb, g), _mm_slli_epi32(da, 24));
    const __m128i clear = _mm_cmpeq_epi32(a, _mm_setzero_si128()), opaque = _mm_cmpeq_epi32(a, full);
    out = _mm_or_si128(_mm_andnot_si128(clear, out), _mm_and_si128(clear, d));
    return _mm_or_si128(_mm_andnot_si128(opaque, out), _mm_and_si128(opaque, s));
}

// x / 255 for x up to 255 * 255, in 16-bit lanes.
inline __m128i by255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// blendModulated() on two pixels widened to 16-bit lanes (mods: b, g, r, a twice).
inline __m128i blendModulatedTwo(__m128i s, __m128i d, __m128i mods) {
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    s = by255(_mm_mullo_epi16(s, mods));
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    __m128i premultiplied = by255(_mm_mullo_epi16(s, sa));
    premultiplied = _mm_or_si128(_mm_andnot_si128(alphaLanes, premultiplied), _mm_and_si128(alphaLanes, s));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), sa);
    return _mm_add_epi16(premultiplied, by255(_mm_mullo_epi16(keep, d)));
}
#endif

// Blends n pixels of `from` onto `to` as SDL blits them: with mods SDL's generic blend, else
// blendPixel(), clear pixels skipped and opaque ones copied.
void blendRow(const uint32_t* from, uint32_t* to, int n, const Mods& mods) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    if (mods.any()) {
        const __m128i m = _mm_set_epi16(short(mods.a), short(mods.r), short(mods.g), short(mods.b), short(mods.a),
                                        short(mods.r), short(mods.g), short(mods.b));
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
            const __m128i low = blendModulatedTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), m);
            const __m128i high = blendModulatedTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), m);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(low, high));
        }
    } else {
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), blendFour(s, d));
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t s = from[i], a = s >> 24;
        if (mods.any())
            to[i] = blendModulated(s, to[i], mods);
        else if (a == 255)
            to[i] = s;
        else if (a != 0)
            to[i] = blendPixel(s, to[i]);
    }
}

uint32_t* rowOf(const SDL_Surface* s, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
}

// Past this the stretch's fixed point could overflow; SDL's own path draws such copies.
constexpr int kLongestSide = 8192;

// One output column's (or row's) sampling: the two source pixels it mixes and the second's weight
// in 128ths. Output pixels whose centre falls before the first source centre take the first pixel,
// those past the last but one take the last, as SDL lays out its stretch.
struct Tap {
    int first = 0, second = 0, weight = 0;
};

void tapsOf(int srcN, int dstN, int from, int to, std::vector<Tap>& out) {
    const int step = static_cast<int>((static_cast<uint32_t>(srcN) << 16) / static_cast<uint32_t>(dstN));
    const int start = static_cast<int>((int64_t{step} * 0x8000 + 0x8000) >> 16) - 0x8000;
    out.clear();
    for (int i = from; i < to; ++i) {
        const int fp = start + i * step;
        if (fp < 0) {
            out.push_back({0, 0, 0});
            continue;
        }
        const int index = static_cast<int>(static_cast<uint32_t>(fp) >> 16);
        if (index > srcN - 2)
            out.push_back({srcN - 1, srcN - 1, 128});
        else
            out.push_back({index, index + 1, static_cast<int>((static_cast<uint32_t>(fp) >> 9) & 127)});
    }
}

// One output row of the stretch from source rows `upper` and `lower` (the lower weighing h0 in
// 128ths): per channel (w1 (h1 a + h0 c) + w0 (h1 b + h0 d)) >> 14, a and b from the upper row, c and
// d from the lower, the sums in brackets 16-bit (they stay under 2^15). `mixed` holds, for every
// source column the taps reach, its two rows mixed.
void stretchRow(const uint32_t* upper, const uint32_t* lower, int h0, const std::vector<Tap>& columns,
                std::vector<uint64_t>& mixed, uint32_t* out) {
    const int first = columns.front().first, last = columns.back().second;
    mixed.resize(static_cast<size_t>(last - first + 2));
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), h0v = _mm_set1_epi16(static_cast<short>(h0)),
                  h1v = _mm_set1_epi16(static_cast<short>(128 - h0));
    auto* m = reinterpret_cast<__m128i*>(mixed.data());
    for (int c = first; c <= last; c += 2, ++m) {
        // A lone last column is read with its neighbour (inside the row or the mixed buffer's spare).
        const __m128i top = c < last ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + c))
                                     : _mm_cvtsi32_si128(static_cast<int>(upper[c]));
        const __m128i bottom = c < last ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + c))
                                        : _mm_cvtsi32_si128(static_cast<int>(lower[c]));
        _mm_storeu_si128(m, _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), h1v),
                                          _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), h0v)));
    }
    const uint64_t* k = mixed.data();
    auto one = [k, first](const Tap& t) {
        const __m128i pairs =
            _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + (t.first - first))),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + (t.second - first))));
        return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32((128 - t.weight) | (t.weight << 16))), 14);
    };
    const size_t n = columns.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_packs_epi32(one(columns[i]), one(columns[i + 1]));
        const __m128i b = _mm_packs_epi32(one(columns[i + 2]), one(columns[i + 3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
    for (; i < n; ++i) {
        const __m128i a = _mm_packs_epi32(one(columns[i]), zero);
        out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
    }
#else
    for (int c = first; c <= last; ++c) {
        uint64_t v = 0;
        for (int shift = 0; shift < 32; shift += 8)
            v |= uint64_t((128 - h0) * ((upper[c] >> shift) & 0xff) + h0 * ((lower[c] >> shift) & 0xff))
                 << (2 * shift);
        mixed[size_t(c - first)] = v;
    }
    const uint64_t* k = mixed.data();
    for (size_t i = 0; i < columns.size(); ++i) {
        const Tap& t = columns[i];
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t left = (k[t.first - first] >> (2 * shift)) & 0xffff,
                           right = (k[t.second - first] >> (2 * shift)) & 0xffff;
            v |= (((128 - t.weight) * left + t.weight * right) >> 14) << shift;
        }
        out[i] = v;
    }
#endif
}

// `src` of `pixels` stretched to outW x outH with its top left corner at (ox, oy) on the canvas,
// and of that the part `shown` (canvas coordinates, inside it) blended on.
void stretchOnto(const SDL_Surface* pixels, const SDL_Rect& src, int outW, int outH, int ox, int oy,
                 const SDL_Rect& shown, SDL_Surface* canvas, const Mods& mods) {
    if (outW == src.w && outH == src.h) {
        // At its own size every pixel is its source pixel (each weight is 0 or whole).
        for (int j = 0; j < shown.h; ++j)
            blendRow(rowOf(pixels, src.y + shown.y - oy + j) + src.x + (shown.x - ox),
                     rowOf(canvas, shown.y + j) + shown.x, shown.w, mods);
        return;
    }
    std::vector<Tap> columns, rows;
    tapsOf(src.w, outW, shown.x - ox, shown.x - ox + shown.w, columns);
    tapsOf(src.h, outH, shown.y - oy, shown.y - oy + shown.h, rows);
    std::vector<uint64_t> mixed;
    std::vector<uint32_t> line(static_cast<size_t>(shown.w));
    for (int j = 0; j < shown.h; ++j) {
        const Tap& y = rows[static_cast<size_t>(j)];
        stretchRow(rowOf(pixels, src.y + y.first) + src.x, rowOf(pixels, src.y + y.second) + src.x, y.weight,
                   columns, mixed, line.data());
        blendRow(line.data(), rowOf(canvas, shown.y + j) + shown.x, shown.w, mods);
    }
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
                blendRow(from + a, to + (a - x0), b - a, Mods{});
        }
    }
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    return true;
}

bool DirectPicture::scalesItself(const SDL_Surface* canvas, const SDL_Rect& src, const SDL_FRect& dst) const {
    if (mode_ != Mode::Blend || !canvas || canvas->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > pixels_->w ||
        src.y + src.h > pixels_->h || src.w > kLongestSide || src.h > kLongestSide)
        return false;
    return std::abs(dst.x) < kLongestSide * 4 && std::abs(dst.y) < kLongestSide * 4 && dst.w > 0 &&
           dst.h > 0 && dst.w < kLongestSide && dst.h < kLongestSide;
}

bool DirectPicture::drawScaled(SDL_Surface* canvas, const SDL_Rect& src, const SDL_FRect& dst,
                               const SDL_Rect& clip, Uint8 r, Uint8 g, Uint8 b, Uint8 a,
                               const SDL_Rect* area) const {
    if (!scalesItself(canvas, src, dst)) return false;
    if (clip.w <= 0 || clip.h <= 0) return false;  // SDL takes an empty clip for none
    const Mods mods{r, g, b, a};
    const SDL_Rect d{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                     static_cast<int>(dst.h)},
        whole{0, 0, canvas->w, canvas->h};
    SDL_Rect limit = whole;  // where pixels may be written
    if (area && !SDL_IntersectRect(area, &whole, &limit)) return true;
    if (d.w == src.w && d.h == src.h && !mods.any()) {
        // At its own size a copy's pixels do not depend on where the clip cuts it.
        SDL_Rect cut;
        return !SDL_IntersectRect(&clip, &limit, &cut) || draw(canvas, src, d.x, d.y, cut);
    }
    const SDL_FRect view{0, 0, static_cast<float>(canvas->w), static_cast<float>(canvas->h)};
    SDL_Rect bounds;  // the clip SDL sets on the canvas
    if (!SDL_HasIntersectionF(&dst, &view) || !SDL_IntersectRect(&clip, &whole, &bounds) || d.w <= 0 ||
        d.h <= 0)
        return true;  // nothing of it shows
    if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return false;
    SDL_Rect shown;
    if (d.w == src.w && d.h == src.h) {
        // Blitted as it is, clipped as a blit is.
        if (SDL_IntersectRect(&d, &bounds, &shown) && SDL_IntersectRect(&shown, &limit, &shown))
            stretchOnto(pixels_.get(), src, d.w, d.h, d.x, d.y, shown, canvas, mods);
    } else if (d.x < 0 || d.y < 0 || d.x + d.w > canvas->w || d.y + d.h > canvas->h) {
        // Past the canvas: scaled whole, then clipped as a blit is.
        if (SDL_IntersectRect(&d, &bounds, &shown) && SDL_IntersectRect(&shown, &limit, &shown))
            stretchOnto(pixels_.get(), src, d.w, d.h, d.x, d.y, shown, canvas, mods);
    } else {
        // Within it: the clip cuts the destination first and the source with it, then the two are
        // rounded, and what remains is stretched whole.
        const double scaleW = double(d.w) / src.w, scaleH = double(d.h) / src.h;
        double dx0 = d.x - bounds.x, dy0 = d.y - bounds.y, dx1 = dx0 + d.w, dy1 = dy0 + d.h;
        double sx0 = src.x, sy0 = src.y, sx1 = src.x + src.w, sy1 = src.y + src.h;
        if (dx0 < 0) sx0 -= dx0 / scaleW, dx0 = 0;
        if (dx1 > bounds.w) sx1 -= (dx1 - bounds.w) / scaleW, dx1 = bounds.w;
        if (dy0 < 0) sy0 -= dy0 / scaleH, dy0 = 0;
        if (dy1 > bounds.h) sy1 -= (dy1 - bounds.h) / scaleH, dy1 = bounds.h;
        dx0 += bounds.x, dx1 += bounds.x, dy0 += bounds.y, dy1 += bounds.y;
        auto round = [](double v) { return static_cast<int>(std::round(v)); };
        SDL_Rect from{round(sx0), round(sy0), round(sx1 - sx0), round(sy1 - sy0)},
            to{round(dx0), round(dy0), round(dx1 - dx0), round(dy1 - dy0)};
        const SDL_Rect picture{0, 0, pixels_->w, pixels_->h};
        SDL_IntersectRect(&picture, &from, &from);
        SDL_IntersectRect(&bounds, &to, &to);
        if (to.w > 0 && to.h > 0 && from.w > 0 && from.h > 0 && SDL_IntersectRect(&to, &limit, &shown))
            stretchOnto(pixels_.get(), from, to.w, to.h, to.x, to.y, shown, canvas, mods);
    }
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    return true;
}

}  // namespace engine
