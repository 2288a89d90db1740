// Offscreen software render of a busy frame: a full-screen background, 300 pictures (96 x 96 icons
// with transparent corners) and 50 texts (some with gradients and emboss), all textures cached after
// the first frame. "Upright" draws every picture unturned at full opacity, as reel icons are;
// "Mixed" also turns 10 % of them, fades 14 % and enlarges 8 %, which takes SDL's slower paths;
// "Scaled" enlarges every one, by 2 to 30 %, and fades a third, as throbbing win icons are.
// "WindowArea" shows a 424 x 424 canvas area (four throbbing icons of a winning line) in the
// default window (620 x 1190, the dummy video driver's surface), as a window drawn in software does
// every frame.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/display/Display.h"
#include "engine/display/Stage.h"
#include "engine/platform/Files.h"
#include "engine/render/FreeTypeTextMeasurer.h"
#include "engine/render/Geometry.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/WindowPresenter.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Writes the pictures the frame uses: an opaque background and ten icons with transparent corners.
void writePictures(const fs::path& dir) {
    SDL_Surface* bg = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < 1280; ++y) {
        auto* row = static_cast<uint8_t*>(bg->pixels) + y * bg->pitch;
        for (int x = 0; x < 720; ++x) row[3 * x] = x / 3, row[3 * x + 1] = y / 5, row[3 * x + 2] = 90;
    }
    IMG_SaveJPG(bg, (dir / "bg.jpg").c_str(), 90);
    SDL_FreeSurface(bg);
    for (int i = 0; i < 10; ++i) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, 96, 96, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 96; ++y) {
            auto* row = static_cast<uint8_t*>(icon->pixels) + y * icon->pitch;
            for (int x = 0; x < 96; ++x) {
                const int dx = x - 48, dy = y - 48;
                const bool inside = dx * dx + dy * dy < 46 * 46;
                row[4 * x] = 25 * i, row[4 * x + 1] = 255 - 20 * i, row[4 * x + 2] = x * 2,
                        row[4 * x + 3] = inside ? 255 : 0;
            }
        }
        IMG_SavePNG(icon, (dir / ("icon" + std::to_string(i) + ".png")).c_str());
        SDL_FreeSurface(icon);
    }
}

enum class Kind { Upright, Mixed, Scaled };

void busyFrame(benchmark::State& state, Kind kind) {
    const bool mixed = kind == Kind::Mixed;
    const fs::path dir = fs::temp_directory_path() / ("render-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    writePictures(dir);
    std::error_code ec;
    fs::create_directory_symlink(fs::path(SLOTS_RESOURCES_DIR) / "fonts", dir / "fonts",
                                 ec);  // the game's fonts
    ScratchFiles files(dir);
    Assets assets(files);
    auto renderer = SdlRenderer::offscreen(assets);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    FreeTypeTextMeasurer measurer(renderer->fonts());
    {
        Stage stage;
        stage.setTextMeasurer(&measurer);
        Group& root = stage.root();
        auto& bg = newImageRect(root, "bg.jpg", 720, 1280);
        bg.x = 360, bg.y = 640;
        for (int i = 0; i < 300; ++i) {
            auto& icon = newImageRect(root, "icon" + std::to_string(i % 10) + ".png", 96, 96);
            icon.x = 48 + (i * 37) % 640, icon.y = 48 + (i * 53) % 1190;
            if (mixed && i % 10 == 0) icon.rotation = i % 360;
            if (mixed && i % 7 == 0) icon.alpha = 0.6;
            if (mixed && i % 13 == 0) icon.xScale = icon.yScale = 1.3;
            if (kind == Kind::Scaled) {
                icon.xScale = icon.yScale = 1.02 + 0.01 * (i % 29);
                if (i % 3 == 0) icon.alpha = 0.8;
            }
        }
        for (int i = 0; i < 50; ++i) {
            auto& t = newText(root, "Balance " + std::to_string(1000 * i), 40 + (i % 5) * 140, 40 + i * 24,
                              i % 2 ? "Bebas Neue" : "ChunkFive Ex", 18 + i % 10, 0, TextAlign::Left);
            t.anchorX = 0;
            if (i % 3 == 0) t.fill = Paint::vertical({1, 1, 1, 1}, {1, 0.8f, 0.2f, 1});
            t.emboss = i % 4 == 0;
        }
        renderer->draw(root);  // fills the caches
        for (auto _ : state) renderer->draw(root);
    }
    renderer.reset();
    fs::remove_all(dir);
}
void BM_BusyFrameUpright(benchmark::State& state) {
    busyFrame(state, Kind::Upright);
}
void BM_BusyFrameMixed(benchmark::State& state) {
    busyFrame(state, Kind::Mixed);
}
void BM_BusyFrameScaled(benchmark::State& state) {
    busyFrame(state, Kind::Scaled);
}
BENCHMARK(BM_BusyFrameUpright)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BusyFrameMixed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
void BM_WindowArea(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 620, 1190, 0);
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!window || !canvas) {
        state.SkipWithError("no window");
        return;
    }
    auto* pixels = static_cast<uint32_t*>(canvas->pixels);
    for (int i = 0; i < 720 * 1280; ++i) pixels[i] = 0xff000000u | static_cast<uint32_t>(i * 2654435761u);
    const Letterbox place = Letterbox::fit(620, 1190, 720, 1280);
    WindowPresenter presenter;
    presenter.present(window, canvas, {}, true, place);
    for (auto _ : state) presenter.present(window, canvas, {PixelRect{16, 328, 424, 424}}, false, place);
    SDL_FreeSurface(canvas);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_BusyFrameScaled)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WindowArea)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
