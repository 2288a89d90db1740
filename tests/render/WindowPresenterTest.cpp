// A window drawn in software shows the canvas through WindowPresenter. Every window pixel in the
// canvas's place must be the bilinear blend (8-bit weights, rows first) of the canvas pixels around
// the point it maps to, with the bars black, at window sizes that scale down, up and not at all, and
// shown area by area it must end as shown whole.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Geometry.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/WindowPresenter.h"

namespace {

using namespace engine;

struct Size {
    int window_w, window_h, canvas_w, canvas_h;
};

// One axis of the reference: the canvas pixel before the point a window pixel's centre maps to, and
// the weight (of 256) of the one after it, held at the edges.
void tap(int at, double offset, double scale, int size, int& first, uint32_t& next) {
    const double p = (at + 0.5 - offset) / scale - 0.5, floor = std::floor(p);
    first = 0, next = 0;
    if (p <= 0 || size < 2) return;
    if (floor >= size - 1) {
        first = size - 1;
        return;
    }
    first = static_cast<int>(floor);
    next = static_cast<uint32_t>(std::lround((p - floor) * 256));
    if (next >= 256) first += 1, next = 0;
}

uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 0xFF) * (256 - w) + ((b >> shift) & 0xFF) * w) >> 8) << shift;
    return out;
}

uint32_t& at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch)[x];
}

class WindowPresenterScaling : public ::testing::TestWithParam<Size> {
  protected:
    void SetUp() override {
        ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_P(WindowPresenterScaling, ShowsTheBilinearBlendOfTheCanvas) {
    const Size size = GetParam();
    SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, size.window_w, size.window_h, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, size.canvas_w, size.canvas_h, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_NE(canvas, nullptr);
    Random random(11);
    auto paint = [&](const PixelRect& area) {
        for (int y = area.y; y < area.bottom(); ++y)
            for (int x = area.x; x < area.right(); ++x)
                at(canvas.get(), x, y) = static_cast<uint32_t>(random.next());
    };
    const PixelRect whole{0, 0, size.canvas_w, size.canvas_h};
    paint(whole);
    const Letterbox place = Letterbox::fit(size.window_w, size.window_h, size.canvas_w, size.canvas_h);
    WindowPresenter presenter;
    ASSERT_TRUE(presenter.present(window, canvas.get(), {}, true, place));

    SDL_Surface* shown = SDL_GetWindowSurface(window);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->format->BytesPerPixel, 4);
    const int x0 = static_cast<int>(std::lround(place.offsetX)), y0 = static_cast<int>(std::lround(place.offsetY));
    const int x1 = static_cast<int>(std::lround(place.offsetX + size.canvas_w * place.scale));
    const int y1 = static_cast<int>(std::lround(place.offsetY + size.canvas_h * place.scale));
    auto expected = [&](int x, int y) -> uint32_t {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return 0;
        int r = 0, c = 0;
        uint32_t rw = 0, cw = 0;
        tap(y, place.offsetY, place.scale, size.canvas_h, r, rw);
        tap(x, place.offsetX, place.scale, size.canvas_w, c, cw);
        const int below = std::min(r + 1, size.canvas_h - 1), right = std::min(c + 1, size.canvas_w - 1);
        const uint32_t left = blend(at(canvas.get(), c, r), at(canvas.get(), c, below), rw);
        const uint32_t after = blend(at(canvas.get(), right, r), at(canvas.get(), right, below), rw);
        return blend(left, after, cw) & 0xFFFFFF;
    };
    size_t wrong = 0;
    for (int y = 0; y < shown->h; ++y)
        for (int x = 0; x < shown->w; ++x) wrong += (at(shown, x, y) & 0xFFFFFF) != expected(x, y);
    EXPECT_EQ(wrong, 0u) << "window pixels not the blend of the canvas";

    // Areas changed and shown one by one, odd sizes, at the edges too, then all of it again whole:
    // the same window.
    const std::vector<PixelRect> areas = {{0, 0, 3, 5},
                                          {size.canvas_w - 7, 2, 7, 9},
                                          {size.canvas_w / 3, size.canvas_h / 2, 10, 1},
                                          {1, size.canvas_h - 4, size.canvas_w - 2, 4}};
    for (const PixelRect& a : areas) {
        const PixelRect area = a.intersect(whole);
        paint(area);
        ASSERT_TRUE(presenter.present(window, canvas.get(), {area}, false, place));
    }
    std::vector<uint32_t> part;
    for (int y = 0; y < shown->h; ++y)
        for (int x = 0; x < shown->w; ++x) part.push_back(at(shown, x, y) & 0xFFFFFF);
    ASSERT_TRUE(presenter.present(window, canvas.get(), {}, true, place));
    wrong = 0;
    for (int y = 0; y < shown->h; ++y)
        for (int x = 0; x < shown->w; ++x) {
            wrong += part[static_cast<size_t>(y) * shown->w + x] != (at(shown, x, y) & 0xFFFFFF);
            wrong += (at(shown, x, y) & 0xFFFFFF) != expected(x, y);
        }
    EXPECT_EQ(wrong, 0u) << "shown area by area is not shown whole";
    SDL_DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowPresenterScaling,
                         ::testing::Values(Size{613, 1000, 720, 1280}, Size{620, 1190, 720, 1280},
                                           Size{1001, 1700, 720, 1280}, Size{720, 1280, 720, 1280},
                                           Size{37, 50, 720, 1280}, Size{90, 200, 61, 97}, Size{9, 6, 2, 3},
                                           Size{5, 8, 1, 1}),
                         [](const auto& info) {
                             const Size& s = info.param;
                             return std::to_string(s.canvas_w) + "x" + std::to_string(s.canvas_h) + "Into" +
                                    std::to_string(s.window_w) + "x" + std::to_string(s.window_h);
                         });

}  // namespace
