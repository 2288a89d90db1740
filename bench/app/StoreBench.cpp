// The player store against the size of its file: a record carrying n fields the game does not know
// (a restore or an old build may leave any number), from 10,000 to 1,000,000 (16 MB). Loading (read,
// decode, index, fill the defaults), writing the text and a whole save each stay linear in n; the
// Complexity lines report the fit. The last one is a whole process: `slots --headless` from exec to
// its first frame over such a store.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace slots;

std::string storeText(int64_t unknownKeys) {
    std::string s = R"({"credits": 4321, "level": 3, "username": "Ann", "stats": {"spins": 40})";
    for (int64_t i = 0; i < unknownKeys; ++i) s += ",\"field" + std::to_string(i) + "\":" + std::to_string(i);
    return s + "}";
}

// A documents folder holding one such store, for the length of a benchmark.
struct StoreFolder {
    fs::path dir;
    explicit StoreFolder(int64_t keys)
        : dir(fs::temp_directory_path() / ("slots-store-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "gamestore.json", std::ios::binary) << storeText(keys);
    }
    ~StoreFolder() { fs::remove_all(dir); }
};

// Start-up's step 3 and step 5: the file read and decoded, the store indexed, its defaults filled.
void BM_LoadAndFillStore(benchmark::State& state) {
    StoreFolder folder(state.range(0));
    engine::Files files(SLOTS_RESOURCES_DIR, folder.dir);
    engine::Random random(1);
    for (auto _ : state) {
        LoadedTable t = loadTableChecked(files, "gamestore.json");
        if (t.kind != LoadedTable::Kind::Decoded) return state.SkipWithError("store did not load");
        PlayerStore store(std::move(t.value));
        store.fillDefaults(1767225600, random);
        benchmark::DoNotOptimize(store.credits());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(folder.dir / "gamestore.json")));
}
BENCHMARK(BM_LoadAndFillStore)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A spin's changes and the text a save writes: reads, sets and the whole record's JSON.
void BM_SpinChangesAndSaveText(benchmark::State& state) {
    PlayerStore store(*parseJson(storeText(state.range(0))));
    for (auto _ : state) {
        store.setCredits(store.credits() - 5);
        store.set(store::spins, store.get(store::spins) + 1);
        std::string text = store.json().dump(-1, ' ', false, Json::error_handler_t::replace);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SpinChangesAndSaveText)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// `loadsave.saveTable` and the frame's flush: the text written to a temporary file, flushed and
// renamed over the store.
void BM_SaveStore(benchmark::State& state) {
    StoreFolder folder(0);
    engine::Files files(SLOTS_RESOURCES_DIR, folder.dir);
    LoadSave loadsave(files);
    PlayerStore store(*parseJson(storeText(state.range(0))));
    for (auto _ : state) {
        loadsave.saveTable(store, "gamestore.json");
        loadsave.flush();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveStore)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The whole game over such a store: exec to the first frame, then exit (the issue measured 779 s for
// 1,000,000 keys and 6.5 s for 100,000).
void BM_ColdStartOverALargeStore(benchmark::State& state) {
    StoreFolder folder(state.range(0));
    std::string bin = SLOTS_BINARY, headless = "--headless", flag = "--documents", dir = folder.dir.string();
    char* argv[] = {bin.data(), headless.data(), flag.data(), dir.data(), nullptr};
    posix_spawn_file_actions_t quiet;  // the game's own lines are not the benchmark's output
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid;
        if (posix_spawn(&pid, bin.c_str(), &quiet, nullptr, argv, environ) != 0) {
            posix_spawn_file_actions_destroy(&quiet);
            return state.SkipWithError("cannot start slots");
        }
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            posix_spawn_file_actions_destroy(&quiet);
            return state.SkipWithError("slots failed");
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ColdStartOverALargeStore)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
