// The cut-rope game's cost per frame. The world's step alone: the full scene (anchor, floor, 35
// links on 36 pivots, the ball, three barrels of four bodies each) with ten swipe strokes standing
// where the swing never reaches them, the rope swinging, and the same after the cut with the ball
// bouncing among the barrels. And the game's whole frame over the built-in machine: timers, tweens,
// the world's step, the pictures following their bodies, with a stroke drawn every other frame (about
// ten alive at once, each fading for 300 ms).
#include <benchmark/benchmark.h>

#include "app/Screens.h"
#include "game/Startup.h"
#include "machine/CoreScene.h"
#include "minigames/Minigames.h"
#include "minigames/cut_rope/CutRope.h"
#include "minigames/cut_rope/RopeWorld.h"

namespace {

using slots::cut_rope::kBallKinds;
using slots::cut_rope::RopeWorld;

void addStrokes(RopeWorld& w) {
    for (int i = 0; i < 10; ++i) {
        const double x = 40 + 64 * i;
        w.addCut({x, 700}, {x + 50, 760});  // below the swing, above the barrels
    }
}

// state.range(0): the ball kind.
void BM_RopeWorldStepSwinging(benchmark::State& state) {
    RopeWorld w(kBallKinds[static_cast<size_t>(state.range(0))], {750, 1500, 2250});
    addStrokes(w);
    w.push();
    for (int i = 0; i < 120; ++i) w.step();
    for (auto _ : state) benchmark::DoNotOptimize(w.step());
    state.SetLabel(kBallKinds[static_cast<size_t>(state.range(0))].name);
}
BENCHMARK(BM_RopeWorldStepSwinging)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// After the cut, until the game is over (then a new world, untimed): the ball's contacts with walls,
// sensors and floor.
void BM_RopeWorldStepFalling(benchmark::State& state) {
    auto fresh = [] {
        auto w = std::make_unique<RopeWorld>(kBallKinds[1], std::array<double, 3>{750, 1500, 2250});
        addStrokes(*w);
        w->push();
        for (int i = 0; i < 40; ++i) w->step();
        w->addCut({0, 150}, {720, 150});
        return w;
    };
    auto w = fresh();
    for (auto _ : state) {
        if (w->over() || w->steps() > 1200) {
            state.PauseTiming();
            w = fresh();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(w->step());
    }
}
BENCHMARK(BM_RopeWorldStepFalling)->Unit(benchmark::kMicrosecond);

// The whole frame of the open game over the built-in machine.
void BM_CutRopeFrame(benchmark::State& state) {
    engine::Backends b;
    b.files = std::make_unique<engine::ScratchFiles>(SLOTS_RESOURCES_DIR);
    engine::Runtime rt(engine::Runtime::Mode::Virtual, 1, std::move(b));
    slots::App app(rt);
    rt.scenes().registerScene("core", [&app] { return std::make_unique<slots::CoreScene>(app); });
    slots::registerMinigames(rt.scenes(), app);
    slots::ServiceFactory services;
    slots::runStartup(app, services);
    rt.advance(3100);
    if (!rt.scenes().showOverlay(slots::screens::minigame("cut_rope"), {.isModal = true, .fade = true}))
        return state.SkipWithError("no cut-rope game");
    rt.advance(1000);
    auto* game = dynamic_cast<slots::CutRope*>(rt.scenes().overlay());
    if (!game) return state.SkipWithError("the game did not open");
    rt.touch(engine::TouchPhase::Began, 40, 720);
    double x = 40;
    uint64_t frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++frame % 2 == 0) {
            x = x >= 660 ? 40 : x + 20;
            rt.touch(engine::TouchPhase::Moved, x, 720 + (frame % 4 == 0 ? 30 : 0));
        }
        state.ResumeTiming();
        rt.stepFrame();
    }
    state.counters["strokes"] = static_cast<double>(game->world()->cutCount());
    if (game->world()->cut()) state.SkipWithError("a stroke cut the rope");
}
BENCHMARK(BM_CutRopeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
