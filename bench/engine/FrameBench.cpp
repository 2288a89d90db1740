// One frame's update with 2,000 running tweens over a tree of 500 objects, plus a frame listener
// that touches every object (as the reels' per-frame step does).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/display/Display.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

static void BM_FrameWith2000TweensAnd500Objects(benchmark::State& state) {
    Runtime rt;
    std::vector<DisplayObject*> objects;
    for (int g = 0; g < 10; ++g) {
        Group& group = newGroup(rt.sceneLayer());
        for (int i = 0; i < 50; ++i) {
            if (i % 5 == 0)
                objects.push_back(&newText(group, "1,250,000", i * 10.0, g * 100.0, "Bebas Neue", 30));
            else
                objects.push_back(&newRect(group, i * 10.0, g * 100.0, 50, 50));
        }
    }
    // Endless there-and-back tweens so the count stays at 2,000 however long the benchmark runs.
    for (int i = 0; i < 2000; ++i) {
        DisplayObject& o = *objects[i % objects.size()];
        TweenProps p;
        switch (i % 4) {
            case 0:
                p.x = o.x + 100;
                break;
            case 1:
                p.alpha = 0.2;
                break;
            case 2:
                p.rotation = 360;
                break;
            default:
                p.xScale = 1.5, p.yScale = 1.5;
                break;
        }
        rt.tween(o, p, {.time = 1e12, .easing = Easing::ContinuousLoop});
    }
    auto ticking = rt.frames().add([&](const FrameEvent& e) {
        for (auto* o : objects) o->y += 0.001 * e.multiplier;
    });
    for (auto _ : state) {
        rt.stepFrame();
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = static_cast<double>(rt.tweens().size());
}
BENCHMARK(BM_FrameWith2000TweensAnd500Objects)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
