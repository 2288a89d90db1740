// The canvas sits in the window where Letterbox puts it, rounded to whole window pixels (box_). A
// window pixel's centre maps to a canvas point; the two canvas rows either side of it are blended by
// distance, then the two columns (bilinear, 8-bit weights), edges held at the canvas's border. The taps
// for every column and row of the box are worked out once per window size. A canvas area maps to
// the window pixels that read any of its pixels (by their taps), so an area shown again leaves
// nothing stale.
#include "engine/render/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// a + (b - a) * w / 256 per 8-bit channel, two channels at a time.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// out[i] = lerp(a[i], b[i], w) for a row; four pixels at a time where SSE2 is there, with the same
// arithmetic (a * (256 - w) + b * w) >> 8 per channel, so every path gives the same pixels.
void lerpRows(const uint32_t* a, const uint32_t* b, uint32_t* out, int n, uint32_t w) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i wv = _mm_set1_epi16(static_cast<short>(w)),
                  iw = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), iw),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wv)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), iw),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wv)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = lerp(a[i], b[i], w);
}

bool isXrgb(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
           f->Bmask == 0x000000FFu;
}

}  // namespace

void WindowPresenter::fit(int windowW, int windowH, int canvasW, int canvasH, const Letterbox& lb) {
    if (windowW == windowW_ && windowH == windowH_ && canvasW == canvasW_ && canvasH == canvasH_ &&
        lb.scale == scale_ && lb.offsetX == offsetX_ && lb.offsetY == offsetY_)
        return;
    windowW_ = windowW, windowH_ = windowH, canvasW_ = canvasW, canvasH_ = canvasH;
    scale_ = lb.scale, offsetX_ = lb.offsetX, offsetY_ = lb.offsetY;
    const int x0 = static_cast<int>(std::lround(lb.offsetX)), y0 = static_cast<int>(std::lround(lb.offsetY));
    const int x1 = static_cast<int>(std::lround(lb.offsetX + canvasW * lb.scale));
    const int y1 = static_cast<int>(std::lround(lb.offsetY + canvasH * lb.scale));
    box_ = PixelRect{x0, y0, x1 - x0, y1 - y0}.intersect({0, 0, windowW, windowH});
    auto taps = [this](int from, int count, double offset, int size) {
        std::vector<Tap> out(static_cast<size_t>(std::max(0, count)));
        for (int i = 0; i < count; ++i) {
            const double at = (from + i + 0.5 - offset) / scale_ - 0.5;
            const double floor = std::floor(at);
            Tap t;
            if (at <= 0 || size < 2) {
                t.first = 0;
            } else if (floor >= size - 1) {
                t.first = size - 1;
            } else {
                t.first = static_cast<int>(floor);
                t.next = static_cast<uint32_t>(std::lround((at - floor) * 256));
                if (t.next >= 256) t.first += 1, t.next = 0;
            }
            out[static_cast<size_t>(i)] = t;
        }
        return out;
    };
    columns_ = taps(box_.x, box_.w, offsetX_, canvasW);
    rows_ = taps(box_.y, box_.h, offsetY_, canvasH);
    // A column held at the right edge reads the pixel before it at weight 0 and its own at 256 (the
    // same value), so that every column reads two pixels side by side within the canvas.
    for (Tap& t : columns_)
        if (canvasW >= 2 && t.first == canvasW - 1) t.first = canvasW - 2, t.next = 256;
    weights_.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        for (int k = 0; k < 8; ++k)
            weights_[i][static_cast<size_t>(k)] = static_cast<uint16_t>(k < 4 ? 256 - columns_[i].next : columns_[i].next);
}

PixelRect WindowPresenter::windowArea(const PixelRect& a) const {
    // The window pixels whose taps read a pixel of the area: from the first whose right (lower) tap
    // reaches it to the last whose left (upper) tap is inside it; the taps only grow along the box.
    auto span = [](const std::vector<Tap>& taps, int from, int to) -> std::pair<int, int> {
        const auto first =
            std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.first + 1 < from; });
        const auto last = std::partition_point(first, taps.end(), [&](const Tap& t) { return t.first < to; });
        return {static_cast<int>(first - taps.begin()), static_cast<int>(last - taps.begin())};
    };
    const auto [x0, x1] = span(columns_, a.x, a.right());
    const auto [y0, y1] = span(rows_, a.y, a.bottom());
    return PixelRect{box_.x + x0, box_.y + y0, x1 - x0, y1 - y0};
}

void WindowPresenter::scale(SDL_Surface* canvas, SDL_Surface* window, const PixelRect& target) {
    // Rows first (the two canvas rows around a window row blended, across the columns the target
    // reads), then along the row.
    const int c0 = columns_[static_cast<size_t>(target.x - box_.x)].first;
    const int c1 =
        std::min(columns_[static_cast<size_t>(target.right() - 1 - box_.x)].first + 1, canvasW_ - 1);
    mixed_.resize(static_cast<size_t>(c1 - c0 + 1));
    const auto* src = static_cast<const uint8_t*>(canvas->pixels);
    auto* dst = static_cast<uint8_t*>(window->pixels);
    const uint32_t opaque = window->format->Amask;
    for (int y = target.y; y < target.bottom(); ++y) {
        const Tap& r = rows_[static_cast<size_t>(y - box_.y)];
        const int below = std::min(r.first + 1, canvasH_ - 1);
        const auto* row0 =
            reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(r.first) * canvas->pitch);
        const auto* row1 =
            reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(below) * canvas->pitch);
        const uint32_t* mixed = row0 + c0;
        if (r.next != 0) {
            lerpRows(row0 + c0, row1 + c0, mixed_.data(), c1 - c0 + 1, r.next);
            mixed = mixed_.data();
        }
        auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * window->pitch);
        int x = target.x;
#if defined(__SSE2__)
        // Two window pixels at a time, each its two canvas pixels (side by side: one 8-byte load)
        // weighted by (256 - w, w) and summed, with the arithmetic lerp() uses.
        if (canvasW_ >= 2) {
            const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(static_cast<int>(opaque));
            auto weighed = [&](size_t i) {
                return _mm_mullo_epi16(
                    _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + (columns_[i].first - c0))), zero),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights_[i].data())));
            };
            auto summed = [](__m128i p0, __m128i p1) {
                return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(p0, p1), _mm_unpackhi_epi64(p0, p1)), 8);
            };
            for (; x + 4 <= target.right(); x += 4) {  // four at a time, stored at once
                const size_t i = static_cast<size_t>(x - box_.x);
                const __m128i a = summed(weighed(i), weighed(i + 1)), b = summed(weighed(i + 2), weighed(i + 3));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(a, b), alpha));
            }
            for (; x + 2 <= target.right(); x += 2) {
                const size_t i = static_cast<size_t>(x - box_.x);
                const __m128i p0 = _mm_mullo_epi16(
                    _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + (columns_[i].first - c0))), zero),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights_[i].data())));
                const __m128i p1 = _mm_mullo_epi16(
                    _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + (columns_[i + 1].first - c0))),
                        zero),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights_[i + 1].data())));
                const __m128i sum =
                    _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(p0, p1), _mm_unpackhi_epi64(p0, p1)), 8);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x),
                                 _mm_or_si128(_mm_packus_epi16(sum, sum), alpha));
            }
        }
#endif
        for (; x < target.right(); ++x) {
            const Tap& c = columns_[static_cast<size_t>(x - box_.x)];
            const int right = std::min(c.first + 1, canvasW_ - 1);
            out[x] = lerp(mixed[c.first - c0], mixed[right - c0], c.next) | opaque;
        }
    }
}

bool WindowPresenter::present(SDL_Window* window, SDL_Surface* canvas, const std::vector<PixelRect>& areas,
                              bool whole, const Letterbox& place) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target || !canvas) return false;
    fit(target->w, target->h, canvas->w, canvas->h, place);
    if (box_.empty()) return SDL_UpdateWindowSurface(window) == 0;
    if (!isXrgb(target->format) || canvas->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // A window surface of another layout: SDL converts while it scales, the whole canvas each time.
        if (whole) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_Rect box{box_.x, box_.y, box_.w, box_.h};
        SDL_BlitScaled(canvas, nullptr, target, &box);
        return SDL_UpdateWindowSurface(window) == 0;
    }
    const bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    if (SDL_MUSTLOCK(target) && !locked) return false;
    std::vector<SDL_Rect> update;
    if (whole) {
        scale(canvas, target, box_);
    } else {
        for (const PixelRect& a : areas) {
            const PixelRect w = windowArea(a);
            if (w.empty()) continue;
            scale(canvas, target, w);
            update.push_back({w.x, w.y, w.w, w.h});
        }
    }
    if (locked) SDL_UnlockSurface(target);
    if (whole) {
        // The bars around the canvas: black, as the window is cleared before the canvas goes on.
        const SDL_Rect bars[] = {{0, 0, target->w, box_.y},
                                 {0, box_.bottom(), target->w, target->h - box_.bottom()},
                                 {0, box_.y, box_.x, box_.h},
                                 {box_.right(), box_.y, target->w - box_.right(), box_.h}};
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_FillRect(target, &b, SDL_MapRGB(target->format, 0, 0, 0));
        return SDL_UpdateWindowSurface(window) == 0;
    }
    if (update.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window, update.data(), static_cast<int>(update.size())) == 0;
}

}  // namespace engine
