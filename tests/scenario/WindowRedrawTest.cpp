// The window draws only frames that would look different: the whole game, counted through the
// renderer (the offscreen software canvas, as a window's frames are painted the same way).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "app/Screens.h"
#include "engine/render/FrameSignature.h"
#include "engine/render/SdlRenderer.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;

struct WindowedGame {
    Game g{[](Game& game) { slots::registerPopups(game.rt.scenes(), game.app); }};
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::offscreen(g.rt.assets());

    WindowedGame() {
        if (renderer) g.rt.stage().setTextMeasurer(&renderer->textMeasurer());
    }
    ~WindowedGame() { g.rt.stage().setTextMeasurer(nullptr); }
    // Runs `n` frames as the window does (a frame, then a draw if anything changed); the draws made.
    int frames(int n) {
        const uint64_t before = renderer->framesDrawn();
        for (int i = 0; i < n; ++i) {
            g.rt.stepFrame();
            renderer->drawIfChanged(g.rt.stage().root());
        }
        return static_cast<int>(renderer->framesDrawn() - before);
    }
    void tapId(const std::string& id) {
        g.tapId(id);
        g.rt.settle();
    }
};

TEST(WindowRedraw, AnIdleMachineDrawsNothingAndASpinningOneDrawsEveryFrame) {
    WindowedGame w;
    ASSERT_NE(w.renderer, nullptr);
    w.frames(600);  // whatever start-up left moving comes to rest
    EXPECT_EQ(w.frames(300), 0) << "five idle seconds";
    w.g.nextResult({1, 1, 1});  // a losing spin: nothing is left cycling after it
    w.tapId("spinButton");
    EXPECT_EQ(w.frames(60), 60) << "the first second of the spin";
    while (w.g.core->boolean.areReelsSpinning) w.frames(1);
    w.frames(600);
    EXPECT_EQ(w.frames(300), 0) << "idle again after the spin";
}

// Every frame is painted, and each one the window would have skipped must look exactly like the last
// one it drew: a spin with a win, the celebration and a toast, and the idle time after them.
TEST(WindowRedraw, AFrameLeftUndrawnLooksLikeTheLastOneDrawn) {
    WindowedGame w;
    ASSERT_NE(w.renderer, nullptr);
    engine::FrameSignature sig;
    std::vector<uint32_t> lastDrawn;
    int skipped = 0, drawn = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            w.g.rt.stepFrame();
            const bool changed = sig.update(w.g.rt.stage().root());
            w.renderer->draw(w.g.rt.stage().root());
            std::vector<uint32_t> now = w.renderer->canvasPixels();
            ASSERT_FALSE(now.empty());
            if (changed) {
                lastDrawn.swap(now), ++drawn;
                continue;
            }
            ++skipped;
            ASSERT_TRUE(now == lastDrawn) << "frame " << w.g.rt.frameCount() << " changed unseen";
        }
    };
    frames(120);
    w.g.nextResult({1, 3, 2});  // wins on two lines, counted into the credits
    w.tapId("spinButton");
    while (w.g.core->boolean.areReelsSpinning) frames(10);
    frames(120);
    w.tapId("optionsButton");  // a toast and the coin celebration
    frames(60);
    EXPECT_EQ(w.g.rt.scenes().overlayName(), slots::screens::kCoinExplode);
    EXPECT_EQ(w.g.toasts->texts().size(), 1u);
    frames(540);
    EXPECT_GT(drawn, 300);
    EXPECT_GT(skipped, 100);
}

// A window repaints and shows only the areas whose draws changed. Through a spin with a win, the
// winning lines, the celebration, its coins and toast, every frame of such a window holds the same
// canvas as a window made to repaint everything at every frame (both on SDL's dummy video driver).
TEST(WindowRedraw, AWindowRepaintingWhatChangedShowsWhatAWholeRepaintShows) {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* partWindow = SDL_CreateWindow("part", 0, 0, 540, 960, 0);
    SDL_Window* wholeWindow = SDL_CreateWindow("whole", 0, 0, 540, 960, 0);
    ASSERT_NE(partWindow, nullptr);
    ASSERT_NE(wholeWindow, nullptr);
    {
        WindowedGame w;
        auto part = engine::SdlRenderer::forWindow(partWindow, w.g.rt.assets());
        auto whole = engine::SdlRenderer::forWindow(wholeWindow, w.g.rt.assets());
        ASSERT_NE(part, nullptr);
        ASSERT_NE(whole, nullptr);
        int compared = 0, mismatched = 0;
        auto frames = [&](int n, int every) {
            for (int i = 0; i < n; ++i) {
                w.g.rt.stepFrame();
                if (!part->drawIfChanged(w.g.rt.stage().root())) continue;
                if (i % every) continue;
                whole->invalidate();
                whole->draw(w.g.rt.stage().root());
                ++compared;
                if (part->canvasPixels() != whole->canvasPixels()) {
                    ADD_FAILURE() << "frame " << w.g.rt.frameCount() << " differs from a whole repaint";
                    if (++mismatched > 3) return;
                }
            }
        };
        frames(60, 10);
        w.g.nextResult({1, 3, 2});  // wins on two lines
        w.tapId("spinButton");
        while (w.g.core->boolean.areReelsSpinning && mismatched <= 3) frames(10, 3);
        frames(240, 2);  // the winning lines cycle
        w.tapId("optionsButton");  // a toast and the coin celebration
        frames(240, 2);
        EXPECT_GT(compared, 100);
        EXPECT_GT(part->pixelsRepainted(), 0u);
    }
    SDL_DestroyWindow(partWindow);
    SDL_DestroyWindow(wholeWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
