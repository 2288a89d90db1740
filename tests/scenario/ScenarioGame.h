#pragma once
// A whole game, headless on the virtual clock, over the scenario machine: start-up as on the phone,
// then a test plays it through taps and reads what a player would see.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "game/Startup.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/display/Text.h"
#include "machine/CoreScene.h"

namespace scenario {

namespace fs = std::filesystem;

// A machine's JSON files copied into a resource folder of the test's own (links to the real bundle
// for everything else), so that a test may edit them before start-up. "scenario" is the scenario
// fixture's files over the built-in machine's pictures; any other name is a shipped machine.
struct MachineSetup {
    std::string name = "scenario";
    std::function<void(const fs::path& machineDir)> edit = {};  // runs on the copied files
};

struct Resources {
    fs::path dir = fs::temp_directory_path() /
                   ("slots-scenario-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    explicit Resources(const MachineSetup& setup = {}) {
        const fs::path real = SLOTS_RESOURCES_DIR;
        const bool fixture = setup.name == "scenario";
        const fs::path from =
            fixture ? fs::path(SLOTS_FIXTURES_DIR) / "scenario" : real / "machines" / setup.name;
        const fs::path machine = dir / "machines" / setup.name;
        fs::remove_all(dir);
        fs::create_directories(machine);
        for (auto name : {"images", "sounds", "fonts", "minigames"})
            if (fs::exists(real / name)) fs::create_directory_symlink(real / name, dir / name);
        fs::create_directory_symlink(real / "machines/tarkel/images", machine / "images");
        if (!fixture && fs::exists(from / "sounds"))
            fs::create_directory_symlink(from / "sounds", machine / "sounds");
        for (auto& f : fs::directory_iterator(from))
            if (f.path().extension() == ".json") fs::copy_file(f.path(), machine / f.path().filename());
        if (setup.edit) setup.edit(machine);
    }
    ~Resources() { fs::remove_all(dir); }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// Reads, changes and writes back one JSON file of a machine folder (for MachineSetup::edit).
inline void editJson(const fs::path& file, const std::function<void(nlohmann::ordered_json&)>& edit) {
    std::ifstream in(file);
    auto j = nlohmann::ordered_json::parse(in);
    edit(j);
    std::ofstream(file) << j.dump();
}

// The game saves its record a few times a spin, each save flushed to disk; thousands of spins of
// that are minutes of waiting for the disk. Where the system has a folder in memory, the session's
// files go there (real files all the same) for this test's life.
struct FilesInMemory {
    std::optional<std::string> before;
    FilesInMemory() {
        if (const char* t = std::getenv("TMPDIR")) before = t;
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) ::setenv("TMPDIR", "/dev/shm", 1);
    }
    ~FilesInMemory() {
        if (before)
            ::setenv("TMPDIR", before->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
};

struct Game {
    Resources res;
    engine::RecordingAudio* audio = nullptr;
    engine::RecordingToasts* toasts = nullptr;  // owned by the runtime
    engine::Runtime rt;
    slots::App app{rt};
    slots::ServiceFactory services;
    slots::CoreScene* core = nullptr;

    // `startMs`: how long the game runs after start-up before the test takes over (the splash's time).
    explicit Game(std::function<void(Game&)> beforeStart = {}, const MachineSetup& machine = {},
                  double startMs = 3100)
        : res(machine), rt(engine::Runtime::Mode::Virtual, 1, backends(res.dir, audio, &toasts)) {
        rt.wallClock().set(1767225600);
        app.settings.machineName = machine.name;
        rt.scenes().registerScene("core", [this] { return std::make_unique<slots::CoreScene>(app); });
        if (beforeStart) beforeStart(*this);
        slots::runStartup(app, services);
        rt.advance(startMs);  // the splash's time passes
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

    // The next spin's result, one of the machine's forced combinations per result row, bottom row
    // first, handed to the machine as the spin's result (no draw is scripted).
    void nextResult(std::initializer_list<int> combos) { nextResult(std::vector<int>(combos)); }
    void nextResult(const std::vector<int>& combos) {
        const slots::SpinModel& m = *core->model;
        slots::ReelCombos result;
        result.resize(m.rows, m.columns);
        int row = 1;
        for (int k : combos) {
            const auto ids = m.forcedCombo(k);
            for (int c = 1; c <= m.columns; ++c) result.set(row, c, ids[static_cast<size_t>(c - 1)]);
            ++row;
        }
        core->forceNextResult(std::move(result));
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
