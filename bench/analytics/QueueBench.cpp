// The analytics queue. BM_QueueEvent is the step the client takes on the event thread when it queues
// one event with 1,000 (the cap) or 10,000 records already queued (the cap raised for the measure): the
// record's text, the drop of the oldest at the cap, and the hand-over of the texts to the writer
// thread. BM_QueueEventWritten adds the wait for the writer (join, temporary file, fsync, rename): the
// whole cost, which the event thread no longer pays. BM_QueueJoin is the writer's join alone, and
// BM_QueueText what the file's text cost when the whole record was dumped at every event, as before.
// BM_QueueDrain takes and acknowledges every batch of 100 of a full queue, as a collector that answers
// at once would have it, and BM_QueueLoad reads a file of 60,000 records (a queue from before the cap).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// A queue over `folder` holding `records` events, the cap just above them (the default cap when that
// is enough), its file written.
std::unique_ptr<CountlyQueue> filledQueue(engine::Files& files, int64_t records) {
    const size_t cap = std::max<size_t>(CountlyQueue::kMaxRecords, static_cast<size_t>(records));
    auto queue = std::make_unique<CountlyQueue>(files, cap);
    queue->load();
    const std::string device = requests().deviceId();
    queue->verify(device);
    for (int64_t i = 0; i < records; ++i) queue->append(device, requests().eventRecord(adEvent(i)));
    queue->flush();
    return queue;
}

void BM_QueueEvent(benchmark::State& state) {
    Folder folder;
    engine::Files files(folder.dir, folder.dir);
    auto queue = filledQueue(files, state.range(0));
    const std::string device = requests().deviceId();
    int64_t n = state.range(0);
    for (auto _ : state) queue->append(device, requests().eventRecord(adEvent(n++)));
    queue->flush();
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder.dir / CountlyQueue::kFile));
}
BENCHMARK(BM_QueueEvent)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QueueEventWritten(benchmark::State& state) {
    Folder folder;
    engine::Files files(folder.dir, folder.dir);
    auto queue = filledQueue(files, state.range(0));
    const std::string device = requests().deviceId();
    int64_t n = state.range(0);
    for (auto _ : state) {
        queue->append(device, requests().eventRecord(adEvent(n++)));
        queue->flush();
    }
}
BENCHMARK(BM_QueueEventWritten)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueueJoin(benchmark::State& state) {
    Folder folder;
    engine::Files files(folder.dir, folder.dir);
    auto queue = filledQueue(files, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(queue->text());
}
BENCHMARK(BM_QueueJoin)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_QueueText(benchmark::State& state) {
    Json table = Json{{"requests", {{requests().deviceId(), Json::array()}}}};
    Json& list = table["requests"][requests().deviceId()];
    for (int64_t i = 0; i < state.range(0); ++i) list.push_back(requests().eventRecord(adEvent(i)));
    for (auto _ : state) benchmark::DoNotOptimize(table.dump(-1, ' ', false, Json::error_handler_t::replace));
}
BENCHMARK(BM_QueueText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_QueueDrain(benchmark::State& state) {
    Folder folder;
    engine::Files files(folder.dir, folder.dir);
    for (auto _ : state) {
        state.PauseTiming();
        auto queue = filledQueue(files, static_cast<int64_t>(CountlyQueue::kMaxRecords));
        state.ResumeTiming();
        while (auto batch = queue->takeBatch()) queue->remove(*batch);
        queue->flush();
    }
}
BENCHMARK(BM_QueueDrain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueueLoad(benchmark::State& state) {
    Folder folder;
    Json table = Json{{"requests", {{requests().deviceId(), Json::array()}}}};
    Json& list = table["requests"][requests().deviceId()];
    // Ad errors carry the network's message: about 900 bytes a record, as in the queue that was reported.
    for (int64_t i = 0; i < state.range(0); ++i) {
        Json e = adEvent(i);
        e["segmentation"]["message"] = std::string(620, 'm');
        list.push_back(requests().eventRecord(e));
    }
    const std::string text = table.dump();
    engine::Files files(folder.dir, folder.dir);
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(folder.dir / CountlyQueue::kFile) << text;
        state.ResumeTiming();
        CountlyQueue queue(files);
        queue.load();
        queue.flush();
    }
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_QueueLoad)->Arg(1000)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
