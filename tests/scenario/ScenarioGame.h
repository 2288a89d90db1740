#pragma once
// A whole game, headless on the virtual clock, over the scenario machine: start-up as on the phone,
// then a test plays it through taps and reads what a player would see.
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/Startup.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/display/Text.h"
#include "machine/CoreScene.h"

namespace scenario {

namespace fs = std::filesystem;

// The scenario machine's JSON files with the built-in machine's pictures, in a resource folder of
// its own (links to the real bundle for everything else).
struct Resources {
    fs::path dir = fs::temp_directory_path() / ("slots-scenario-" + std::to_string(::getpid()));
    Resources() {
        const fs::path real = SLOTS_RESOURCES_DIR, fixture = fs::path(SLOTS_FIXTURES_DIR) / "scenario";
        fs::remove_all(dir);
        fs::create_directories(dir / "machines/scenario");
        for (auto name : {"images", "sounds", "fonts", "minigames"})
            if (fs::exists(real / name)) fs::create_directory_symlink(real / name, dir / name);
        fs::create_directory_symlink(real / "machines/tarkel/images", dir / "machines/scenario/images");
        for (auto& f : fs::directory_iterator(fixture))
            if (f.path().extension() == ".json")
                fs::copy_file(f.path(), dir / "machines/scenario" / f.path().filename());
    }
    ~Resources() { fs::remove_all(dir); }
};

struct Game {
    Resources res;
    engine::RecordingAudio* audio = nullptr;
    engine::RecordingToasts* toasts = nullptr;  // owned by the runtime
    engine::Runtime rt;
    slots::App app{rt};
    slots::ServiceFactory services;
    slots::CoreScene* core = nullptr;

    explicit Game(std::function<void(Game&)> beforeStart = {})
        : rt(engine::Runtime::Mode::Virtual, 1, backends(res.dir, audio, &toasts)) {
        rt.wallClock().set(1767225600);
        app.settings.machineName = "scenario";
        rt.scenes().registerScene("core", [this] { return std::make_unique<slots::CoreScene>(app); });
        if (beforeStart) beforeStart(*this);
        slots::runStartup(app, services);
        rt.advance(3100);  // the splash's time passes
        core = dynamic_cast<slots::CoreScene*>(rt.scenes().currentScene());
    }
    // `toasts`, when given, is pointed at the recording toasts the runtime makes.
    static engine::Backends backends(const fs::path& resources, engine::RecordingAudio*& audio,
                                     engine::RecordingToasts** toasts = nullptr) {
        engine::Backends b;
        b.files = std::make_unique<engine::ScratchFiles>(resources);
        auto a = std::make_unique<engine::RecordingAudio>(true);
        audio = a.get();
        b.audio = std::move(a);
        if (toasts) {
            b.toasts = [toasts](const engine::PlatformTime& t) {
                auto made = std::make_unique<engine::RecordingToasts>(t.nowMs);
                *toasts = made.get();
                return made;
            };
        }
        return b;
    }

    // The next spin's result, one forced combination per result row, bottom row first.
    void nextResult(std::initializer_list<int> combos) {
        for (int k : combos) {
            rt.random().script(0.0);  // the row is forced
            rt.random().script(k);    // by this combination
        }
    }
    // Changes machinedata.json as the machine has read it, and lets the machine read it again.
    void editMachine(const std::function<void(slots::Json&)>& edit) {
        slots::Json data = core->machineData;
        edit(data);
        core->setMachineData(std::move(data));
    }
    engine::DisplayObject* find(const std::string& id) { return rt.stage().root().findById(id); }
    void tapId(const std::string& id) {
        engine::DisplayObject* o = find(id);
        ASSERT_NE(o, nullptr) << id;
        const engine::Bounds b = o->contentBounds();
        rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    std::string text(const std::string& id) {
        auto* t = dynamic_cast<engine::Text*>(find(id));
        return t ? t->text() : "<no text " + id + ">";
    }
    // Plays until the machine unlocks again (or the time runs out).
    void playOut(double maxMs = 60000) {
        for (double t = 0; t < maxMs && core->boolean.areReelsSpinning; t += 100) rt.advance(100);
    }
    void spin(std::initializer_list<int> combos) {
        nextResult(combos);
        tapId("spinButton");
        playOut();
    }
    double credits() const { return app.storeTable.credits(); }
    int plays(const std::string& file) const {
        int n = 0;
        for (auto& e : audio->events())
            if (e.type == engine::AudioEvent::Type::Play && e.path.find(file) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace scenario
