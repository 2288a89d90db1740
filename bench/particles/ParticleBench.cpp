// Cost of one frame of particles: the simulation step of the shipped emitters with full pools, and
// drawing them offscreen. "allocs/step" counts heap allocations per update(): the pool is made once, so
// all it shows is the benchmark library's own few per run, spread over the iterations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/assets/Assets.h"
#include "engine/display/Display.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/platform/Files.h"
#include "engine/render/SdlRenderer.h"

// GCC takes the malloc inside our operator new for a mismatch with every delete it then inlines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

ScratchFiles& shippedFiles() {
    static ScratchFiles files(SLOTS_RESOURCES_DIR);
    return files;
}

ParticleDescription shipped(const char* path) {
    auto r = loadParticleDescription(shippedFiles(), path);
    if (!r) std::abort();
    return *r.description;
}

const char* const kShipped[] = {"images/particles/level-up.json", "images/particles/rain.json",
                                "images/particles/dollar-particle.json"};

void BM_UpdateFullPool(benchmark::State& state) {
    Random random(1);
    ParticleEmitter e(shipped(kShipped[state.range(0)]), random);
    for (int i = 0; i < 600; ++i) e.update(1.0 / 60);  // settled: the pool as full as it gets
    const long before = allocations.load();
    for (auto _ : state) {
        e.update(1.0 / 60);
        benchmark::DoNotOptimize(e.particleCount());
    }
    state.counters["particles"] = double(e.particleCount());
    state.counters["allocs/step"] = double(allocations.load() - before) / double(state.iterations());
    state.SetLabel(kShipped[state.range(0)]);
}
BENCHMARK(BM_UpdateFullPool)->DenseRange(0, 2);

void BM_DrawLevelUpOffscreen(benchmark::State& state) {
    Assets assets(shippedFiles(), {}, "no-fonts");  // nothing here draws text
    auto renderer = SdlRenderer::offscreen(assets);
    if (!renderer) return state.SkipWithError("no offscreen renderer");
    Random random(1);
    Group root;
    auto& e = root.insert(std::make_unique<ParticleEmitter>(shipped(kShipped[0]), random));
    e.x = 360, e.y = 640, e.xScale = e.yScale = 1.4;
    for (int i = 0; i < 600; ++i) e.update(1.0 / 60);
    for (auto _ : state) {
        e.update(1.0 / 60);
        renderer->draw(root);
    }
    state.counters["particles"] = double(e.particleCount());
}
BENCHMARK(BM_DrawLevelUpOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
