// The machine's per-frame update while all five reels spin: the reels' movement and feeding, the
// badges' and particles' ticks, timers and tweens: one whole frame of the built-in machine.
#include <benchmark/benchmark.h>

#include "game/Startup.h"
#include "engine/render/SdlRenderer.h"
#include "machine/CoreScene.h"

// state.range(0): diamonds kept in flight to the level bar (15 is the most one payment flies).
static void BM_MachineFrameWhileAllReelsSpin(benchmark::State& state) {
    const int diamonds = static_cast<int>(state.range(0));
    engine::Backends b;
    b.files = std::make_unique<engine::ScratchFiles>(SLOTS_RESOURCES_DIR);
    engine::Runtime rt(engine::Runtime::Mode::Virtual, 1, std::move(b));
    slots::App app(rt);
    rt.scenes().registerScene("core", [&app] { return std::make_unique<slots::CoreScene>(app); });
    slots::ServiceFactory services;
    slots::runStartup(app, services);
    rt.advance(3100);
    auto* core = dynamic_cast<slots::CoreScene*>(rt.scenes().currentScene());
    if (!core || !core->isBuilt()) return state.SkipWithError("the machine did not build");
    for (auto _ : state) {
        state.PauseTiming();
        // Keep the reels turning: a new spin whenever the last one has ended.
        if (!core->boolean.areReelsSpinning) {
            app.storeTable.setCredits(1e9);
            core->spinButtonPressed();
            core->reels().reelStopTimer.cancel();  // no stops: every column keeps spinning
        }
        // And the diamonds flying: a payment of that many pictures whenever the last one has landed,
        // as a paid spin sends them (each payment counts, and saves, once).
        if (diamonds > 0 && core->topBar().diamondsInFlight() == 0)
            core->runDiamondPayout(590, 1150, 25.0 * diamonds);
        state.ResumeTiming();
        rt.stepFrame();
    }
}
BENCHMARK(BM_MachineFrameWhileAllReelsSpin)->Arg(0)->Arg(15)->Unit(benchmark::kMicrosecond);

// What an idle window costs per frame: the built-in machine at rest (after start-up, nothing moving),
// one frame step and the renderer's check that nothing changed, so nothing is drawn. The window's loop
// sleeps the rest of each 1/60 s. draws_per_frame must be 0.
static void BM_IdleWindowFrame(benchmark::State& state) {
    engine::Backends b;
    b.files = std::make_unique<engine::ScratchFiles>(SLOTS_RESOURCES_DIR);
    engine::Runtime rt(engine::Runtime::Mode::Virtual, 1, std::move(b));
    auto renderer = engine::SdlRenderer::offscreen(rt.assets());
    if (!renderer) return state.SkipWithError("no offscreen renderer");
    rt.stage().setTextMeasurer(&renderer->textMeasurer());
    slots::App app(rt);
    rt.scenes().registerScene("core", [&app] { return std::make_unique<slots::CoreScene>(app); });
    slots::ServiceFactory services;
    slots::runStartup(app, services);
    for (int i = 0; i < 600; ++i) {  // the splash goes and the machine comes to rest
        rt.stepFrame();
        renderer->drawIfChanged(rt.stage().root());
    }
    const uint64_t before = renderer->framesDrawn();
    for (auto _ : state) {
        rt.stepFrame();
        benchmark::DoNotOptimize(renderer->drawIfChanged(rt.stage().root()));
    }
    state.counters["draws_per_frame"] =
        static_cast<double>(renderer->framesDrawn() - before) / static_cast<double>(state.iterations());
    rt.stage().setTextMeasurer(nullptr);
}
BENCHMARK(BM_IdleWindowFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
