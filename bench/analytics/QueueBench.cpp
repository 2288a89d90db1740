// Queuing one analytics event with 1,000 and with 10,000 records already queued. The queue file is
// rewritten whole on every event (through the same temporary-file, fsync and rename as the player
// store), so the cost grows with what is queued; the frame it happens in has 16.7 ms. BM_QueueEvent
// is the whole step the client takes on the event thread; BM_QueueText only the JSON text of it,
// to tell the writing of the text from the disk's part.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "services/analytics/CountlyQueue.h"
#include "services/analytics/CountlyRequests.h"

namespace {

namespace fs = std::filesystem;
using namespace slots;

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("slots-queue-bench-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
};

// An ad mediation event as the game queues them.
Json adEvent(int64_t n) {
    return Json{{"key", "Ads:loaded"},
                {"count", 1},
                {"segmentation",
                 {{"adType", "interstitial"},
                  {"provider", "admob"},
                  {"typeOverall", "admob:interstitial"},
                  {"phase", "loaded"},
                  {"n", n}}}};
}

const CountlyRequests& requests() {
    static const CountlyRequests r("http://127.0.0.1:1", "0123456789abcdef0123456789abcdef01234567",
                                   "a1b2c3d4-e5f6-4711", "https://a.example");
    return r;
}

void BM_QueueEvent(benchmark::State& state) {
    Folder folder;
    engine::Files files(folder.dir, folder.dir);
    CountlyQueue queue(files);
    queue.load();
    const std::string device = requests().deviceId();
    queue.verify(device);
    for (int64_t i = 0; i < state.range(0); ++i) queue.append(device, requests().eventRecord(adEvent(i)));
    int64_t n = state.range(0);
    for (auto _ : state) queue.append(device, requests().eventRecord(adEvent(n++)));
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder.dir / CountlyQueue::kFile));
}
BENCHMARK(BM_QueueEvent)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueueText(benchmark::State& state) {
    Json table = Json{{"requests", {{requests().deviceId(), Json::array()}}}};
    Json& list = table["requests"][requests().deviceId()];
    for (int64_t i = 0; i < state.range(0); ++i) list.push_back(requests().eventRecord(adEvent(i)));
    for (auto _ : state) benchmark::DoNotOptimize(table.dump(-1, ' ', false, Json::error_handler_t::replace));
}
BENCHMARK(BM_QueueText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
