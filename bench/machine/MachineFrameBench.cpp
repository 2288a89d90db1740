// The machine's per-frame update while all five reels spin: the reels' movement and feeding, the
// badges' and particles' ticks, timers and tweens: one whole frame of the built-in machine.
#include <benchmark/benchmark.h>

#include "app/Startup.h"
#include "machine/CoreScene.h"

static void BM_MachineFrameWhileAllReelsSpin(benchmark::State& state) {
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
        state.ResumeTiming();
        rt.stepFrame();
    }
}
BENCHMARK(BM_MachineFrameWhileAllReelsSpin)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
