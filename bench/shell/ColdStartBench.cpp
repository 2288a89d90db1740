// Whole-process cold start: `slots --headless` from exec to its first frame (start-up, the machine
// scene and the splash built, one frame run), then exit. Wall time per launch.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

extern char** environ;

static void BM_ColdStartToFirstFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path docs = fs::temp_directory_path() / "slots-coldstart";
    fs::create_directories(docs);
    std::string bin = SLOTS_BINARY, headless = "--headless", flag = "--documents", dir = docs.string();
    char* argv[] = {bin.data(), headless.data(), flag.data(), dir.data(), nullptr};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid;
        if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start slots");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("slots failed");
    }
    fs::remove_all(docs);
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
