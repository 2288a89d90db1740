// Whole-process cold start: `slots --headless` from exec to its first frame (start-up, the machine
// scene and the splash built, one frame run), then exit. Wall time per launch.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

// Both benchmarks launch the real program as a child, wait for it to end and measure it from
// outside: the first by wall clock, the second by the resource usage the kernel hands back with
// the exit status. A failed launch or a non-zero exit marks the benchmark as failed.
extern char** environ;

static void BM_ColdStartToFirstFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path docs = fs::temp_directory_path() / "slots-coldstart";
    fs::create_directories(docs);
    std::string bin = SLOTS_BINARY, headless = "--headless", flag = "--documents", dir = docs.string();
    // The array points into the strings above, so they must outlive each spawn; the null pointer
    // ends the list.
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
        // The clock stops once the child has been reaped, so its shutdown is included.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("slots failed");
    }
    fs::remove_all(docs);
}
BENCHMARK(BM_ColdStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A whole headless game of 100 spins on the built-in machine, with a screenshot at the end: the
// process's peak resident memory.
static void BM_HundredSpinsPeakMemory(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path docs = fs::temp_directory_path() / "slots-hundred";
    const fs::path script = fs::temp_directory_path() / "slots-hundred.txt";
    {
        std::ofstream out(script);
        // The scripted waits add up to 3100 + 100 * 9000 = 903,100.
        out << "seed 3\nnow 1767225600\nwait 3100\n";
        for (int i = 0; i < 100; ++i) out << "tap-id spinButton\nwait 9000\n";
        out << "screenshot " << (docs / "end.png").string() << "\n";
    }
    std::string bin = SLOTS_BINARY, headless = "--headless", s = "--script", sp = script.string(),
                flag = "--documents";
    for (auto _ : state) {
        // Each run starts with an empty documents directory, so nothing saved earlier carries
        // over.
        fs::remove_all(docs);
        fs::create_directories(docs);
        std::string dir = docs.string();
        char* argv[] = {bin.data(), headless.data(), s.data(), sp.data(), flag.data(), dir.data(), nullptr};
        pid_t pid;
        if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv, environ) != 0)
            return state.SkipWithError("cannot start");
        int status = 0;
        rusage usage{};
        // wait4 reports this child alone, whereas RUSAGE_CHILDREN would give the largest of all
        // children reaped so far, cold starts included.
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("slots failed");
        // Linux gives ru_maxrss in kilobytes: 204800 becomes 200.
        state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    fs::remove_all(docs);
}
BENCHMARK(BM_HundredSpinsPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
