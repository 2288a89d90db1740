// One long session of the shipped machine in this process, as the headless driver plays it (recorded
// sound and toasts, the scripted network): 20,000 spins with every minigame, level-up and gift they
// bring, answered at once. The process's resident memory (VmRSS) and the heap in use (mallinfo2) are
// read after 1,000, 5,000, 10,000 and 20,000 spins; a session that keeps nothing it should not levels
// off after the first few thousand spins, when the game's capped records are full.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"
#include "app/Screens.h"
#include "game/ServiceFactory.h"
#include "game/Startup.h"
#include "engine/audio/RecordingAudio.h"
#include "machine/CoreScene.h"
#include "minigames/Minigame.h"
#include "minigames/Minigames.h"
#include "scenes/Popups.h"

namespace {

double residentMb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
double heapMb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

struct Session {
    engine::Runtime rt;
    slots::App app{rt};
    slots::ServiceFactory services;
    slots::CoreScene* core = nullptr;
    long frame = 0;

    static engine::Backends backends() {
        engine::Backends b;
        b.files = std::make_unique<engine::ScratchFiles>(SLOTS_RESOURCES_DIR);
        b.audio = std::make_unique<engine::RecordingAudio>(true);
        return b;
    }
    Session() : rt(engine::Runtime::Mode::Virtual, 1, backends()) {
        rt.wallClock().set(1767225600);
        app.settings.machineName = "tarkel";
        rt.scenes().registerScene(slots::screens::kCore, [this] { return std::make_unique<slots::CoreScene>(app); });
        slots::registerPopups(rt.scenes(), app);
        slots::registerMinigames(rt.scenes(), app);
        slots::runStartup(app, services);
        rt.advance(3100);
        core = dynamic_cast<slots::CoreScene*>(rt.scenes().currentScene());
        rt.random().seed(7);
    }
    double spins() const { return app.storeTable.get(slots::store::spins); }
    bool tapId(const std::string& id) {
        engine::DisplayObject* o = rt.stage().root().findById(id);
        if (!o || !o->visibleOnCanvas()) return false;
        const engine::Bounds b = o->contentBounds();
        rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        return true;
    }
    void answer() {
        ++frame;
        const std::string up = rt.scenes().overlayName();
        if (dynamic_cast<slots::Minigame*>(rt.scenes().overlay())) {
            if (frame % 5 != 0) return;
            for (const char* id : {"wheel", "card1", "card2", "card3", "card4", "card5", "card6", "chest1",
                                   "chest2", "chest3", "chest4", "chest5", "chest6", "chest7", "chest8", "chest9"})
                tapId(id);
            if (up == slots::screens::minigame("cut_rope") && frame % 30 == 0) rt.drag(0, 150, 720, 180, 100);
        } else if (up == slots::screens::kLevelUp) {
            if (rt.scenes().overlayShown()) tapId("levelUpOk");
        } else if (up == slots::screens::kGiftPopup) {
            if (rt.scenes().overlayShown() && !tapId("giftClosed")) tapId("giftOpened");
        } else if (!up.empty()) {
            if (frame % 60 == 0) rt.key("back");
        } else if (!core->boolean.areReelsSpinning) {
            tapId("spinButton");
        }
    }
    bool playTo(double total) {
        for (long f = 0; f < 100L * 60 * 60 * 20000 && spins() < total; ++f) {
            if (app.storeTable.credits() < 1e6) app.storeTable.setCredits(1e9);
            answer();
            rt.stepFrame();
        }
        return spins() >= total;
    }
};

void BM_LongSessionMemory(benchmark::State& state) {
    // The session's saves go to a folder in memory where there is one: the disk's flushes are not
    // what this measures.
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) ::setenv("TMPDIR", "/dev/shm", 1);
    for (auto _ : state) {
        Session s;
        if (!s.core) return state.SkipWithError("the machine was not built");
        const double start = s.spins();
        for (int at : {1000, 5000, 10000, 20000}) {
            if (!s.playTo(start + at)) return state.SkipWithError("the machine stopped spinning");
            const std::string k = std::to_string(at / 1000) + "k";
            state.counters["rss_" + k + "_MB"] = residentMb();
            state.counters["heap_" + k + "_MB"] = heapMb();
        }
    }
}
BENCHMARK(BM_LongSessionMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
