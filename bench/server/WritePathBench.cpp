// The server's write path against plain SQLite with the same settings (WAL, synchronous=NORMAL, the
// same tables and statements):
//   - Sqlite*: one thread, one statement per transaction (a score) or a bulk's rows per transaction;
//     what the server would do with SQLite alone, one write after another.
//   - Records/Bulk: the server's own code in-process (Records::submit, AnalyticsCollector::bulk) from
//     several threads at once, as the HTTP threads call it.
//   - Http*: the real program on loopback, 8 keep-alive connections. SLOTS_BENCH_SERVER names another
//     build's slots-server to compare with; SLOTS_BENCH_SECONDS a phase's length (default 5).
// Rates are items per second: submissions, or events for the bulks (with threads, read
// wall_items_per_s).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "server/Analytics.h"
#include "server/Records.h"

namespace {

constexpr int kPlayers = kBenchPlayers;
constexpr int kBulkRequests = 100;  // one event each: a bulk as the game's queue sends it
constexpr int kHttpConnections = 8;

std::filesystem::path benchDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("slots-write-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A fresh file with the server's tables and 100,000 players, for each benchmark.
std::string seededFile(const std::string& name) {
    const std::string path = (benchDir() / name).string();
    std::filesystem::remove(path);
    {
        slots_server::Records records(path);
        slots_server::AnalyticsCollector tables(records.database(), {});
    }
    seedBenchPlayers(path);
    return path;
}


// Plain SQLite, the server's settings, statements prepared once.
class PlainSqlite {
  public:
    explicit PlainSqlite(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        // The server writer's settings.
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; PRAGMA "
                     "cache_size=-32768",
                     nullptr, nullptr, nullptr);
    }
    ~PlainSqlite() {
        for (auto* s : statements_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        statements_.push_back(s);
        return s;
    }
    static void run(sqlite3_stmt* s) {
        sqlite3_step(s);
        sqlite3_reset(s);
    }

  private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

void BM_SqliteUpserts(benchmark::State& state) {
    PlainSqlite db(seededFile("plain-upserts.db"));
    auto* begin = db.prepare("BEGIN IMMEDIATE");
    auto* commit = db.prepare("COMMIT");
    auto* upsert = db.prepare(
        "INSERT INTO players (app, device_id, username, avatar, level, score, submitted_at) "
        "VALUES (?1, ?2, COALESCE(?3, ''), COALESCE(?4, '0'), ?5, ?6, ?7) "
        "ON CONFLICT (app, device_id) DO UPDATE SET "
        "username = COALESCE(?3, username), avatar = COALESCE(?4, avatar), "
        "level = COALESCE(?5, level), score = ?6, submitted_at = ?7");
    std::mt19937_64 rng(11);
    for (auto _ : state) {
        const auto player = rng() % kPlayers;
        const std::string id = "player-" + std::to_string(player), name = "Player" + std::to_string(player);
        PlainSqlite::run(begin);
        sqlite3_bind_text(upsert, 1, "slots", -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert, 4, "7", -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert, 5, 12);
        sqlite3_bind_int64(upsert, 6, static_cast<int64_t>(rng() % 5'000'000));
        sqlite3_bind_int64(upsert, 7, benchNowSeconds());
        PlainSqlite::run(upsert);
        PlainSqlite::run(commit);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteUpserts)->UseRealTime()->MinTime(3);

// The events of one bulk: kBulkRequests requests of one event each, from a few devices.
std::string bulkText(std::mt19937_64& rng) {
    nlohmann::json requests = nlohmann::json::array();
    const int64_t now = benchNowSeconds();
    for (int i = 0; i < kBulkRequests; ++i) {
        requests.push_back(
            {{"app_key", "bench"},
             {"device_id", "device-" + std::to_string(rng() % 1000)},
             {"timestamp", now},
             {"events", nlohmann::json::array({{{"key", "Spin"},
                                                {"count", 1},
                                                {"sum", static_cast<int>(rng() % 500)},
                                                {"segmentation", {{"machine", "tarkel"}}}}})}});
    }
    return requests.dump();
}

void BM_SqliteEventInserts(benchmark::State& state) {
    PlainSqlite db(seededFile("plain-events.db"));
    auto* begin = db.prepare("BEGIN IMMEDIATE");
    auto* commit = db.prepare("COMMIT");
    auto* insert = db.prepare(
        "INSERT INTO analytics_events (app_key, device_id, key, count, sum, dur, segmentation, at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    std::mt19937_64 rng(13);
    for (auto _ : state) {
        PlainSqlite::run(begin);
        for (int i = 0; i < kBulkRequests; ++i) {
            const std::string device = "device-" + std::to_string(rng() % 1000);
            sqlite3_bind_text(insert, 1, "bench", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, device.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, "Spin", -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 4, 1.0);
            sqlite3_bind_double(insert, 5, static_cast<double>(rng() % 500));
            sqlite3_bind_null(insert, 6);
            sqlite3_bind_text(insert, 7, R"({"machine":"tarkel"})", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 8, benchNowSeconds());
            PlainSqlite::run(insert);
        }
        PlainSqlite::run(commit);
    }
    state.SetItemsProcessed(state.iterations() * kBulkRequests);
}
BENCHMARK(BM_SqliteEventInserts)->UseRealTime()->MinTime(3);

// One file for all the threads of a run; the first thread in sets it up.
template <typename T>
class Shared {
  public:
    template <typename Make>
    T& get(benchmark::State& state, Make make) {
        if (state.thread_index() == 0) {
            std::lock_guard lock(mutex_);
            if (!value_) value_ = make();
        }
        while (true) {
            std::lock_guard lock(mutex_);
            if (value_) return *value_;
        }
    }
    void reset(benchmark::State& state) {
        if (state.thread_index() == 0) {
            std::lock_guard lock(mutex_);
            value_.reset();
        }
    }

  private:
    std::mutex mutex_;
    std::shared_ptr<T> value_;
};

// The rate over the wall time from the start of the threads' loops to the end of the last one. (Google
// Benchmark's own rate averages the threads' times: under a lock that lets some threads finish first it
// comes out high.) Set by the first thread only, since the threads' counters are summed.
class WallRate {
  public:
    explicit WallRate(benchmark::State& state) : state_(state) {}
    void started() {
        if (state_.thread_index() == 0 && !started_) {
            started_ = true;
            start_ = std::chrono::steady_clock::now();
        }
    }
    void finished(int64_t itemsEach) {
        if (state_.thread_index() != 0) return;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        state_.counters["wall_items_per_s"] =
            static_cast<double>(state_.iterations() * itemsEach * state_.threads()) / seconds;
    }

  private:
    benchmark::State& state_;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_;
};

// The setup runs before the threads' timed loops start, and ends after all of them have stopped:
// Google Benchmark starts and stops every thread's timer together.
Shared<slots_server::Records> sharedRecords;

void BM_RecordsSubmit(benchmark::State& state) {
    auto& records = sharedRecords.get(
        state, [] { return std::make_shared<slots_server::Records>(seededFile("records.db")); });
    std::mt19937_64 rng(17 + state.thread_index());
    WallRate rate(state);
    for (auto _ : state) {
        rate.started();
        slots_server::Submission s;
        const auto player = rng() % kPlayers;
        s.app = "slots";
        s.deviceId = "player-" + std::to_string(player);
        s.username = "Player" + std::to_string(player);
        s.avatar = "7";
        s.level = 12;
        s.score = static_cast<int64_t>(rng() % 5'000'000);
        records.submit(s, benchNowSeconds());
    }
    rate.finished(1);
    state.SetItemsProcessed(state.iterations());
    sharedRecords.reset(state);
}
BENCHMARK(BM_RecordsSubmit)->ThreadRange(1, 32)->UseRealTime()->MinTime(3);

struct Collector {
    slots_server::Records records;
    slots_server::AnalyticsCollector analytics;
    explicit Collector(const std::string& path) : records(path), analytics(records.database(), {}) {}
};
Shared<Collector> sharedCollector;

void BM_Bulk(benchmark::State& state) {
    auto& collector =
        sharedCollector.get(state, [] { return std::make_shared<Collector>(seededFile("bulk.db")); });
    std::mt19937_64 rng(19 + state.thread_index());
    // Bulks that differ, as a client's do (a collector may take a repeat for a resend).
    std::vector<slots_server::AnalyticsCollector::Params> bulks;
    for (int i = 0; i < 8; ++i) bulks.push_back({{"requests", bulkText(rng)}});
    size_t n = 0;
    WallRate rate(state);
    for (auto _ : state) {
        rate.started();
        if (collector.analytics.bulk(bulks[n++ % bulks.size()], benchNowSeconds()).status != 200)
            state.SkipWithError("bulk refused");
    }
    rate.finished(kBulkRequests);
    state.SetItemsProcessed(state.iterations() * kBulkRequests);
    sharedCollector.reset(state);
}
BENCHMARK(BM_Bulk)->Threads(1)->Threads(8)->UseRealTime()->MinTime(3);


std::string formEncoded(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

enum class Load { submissions, bulks };

void BM_Http(benchmark::State& state, Load load) {
    BenchServer server(seededFile("http.db"), {"--threads", "64"});
    if (server.port() <= 0) {
        state.SkipWithError("slots-server did not start");
        return;
    }
    const char* env = std::getenv("SLOTS_BENCH_SECONDS");
    const double seconds = env ? std::max(1.0, std::atof(env)) : 5.0;
    for (auto _ : state) {
        std::atomic<int64_t> done{0}, failures{0};
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::duration<double>(seconds);
        std::vector<std::thread> threads;
        for (int t = 0; t < kHttpConnections; ++t) {
            threads.emplace_back([&, t] {
                httplib::Client client("127.0.0.1", server.port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                client.set_read_timeout(5, 0);
                std::mt19937_64 rng(1000 + t);
                std::vector<std::string> bulks;
                for (int i = 0; i < 8; ++i)
                    bulks.push_back("app_key=bench&requests=" + formEncoded(bulkText(rng)));
                size_t n = 0;
                while (std::chrono::steady_clock::now() < deadline) {
                    auto send = [&]() -> httplib::Result {
                        if (load == Load::bulks)
                            return client.Post("/i/bulk", bulks[n++ % bulks.size()],
                                               "application/x-www-form-urlencoded");
                        const auto player = rng() % kPlayers;
                        const std::string body = "&deviceID=player-" + std::to_string(player) +
                                                 "&score=" + std::to_string(rng() % 5'000'000) +
                                                 "&username=Player" + std::to_string(player) +
                                                 "&appName=slots&avatar=7";
                        return client.Post("/post/slots/score/", body, "application/x-www-form-urlencoded");
                    };
                    const auto r = send();
                    if (!r || r->status != 200)
                        ++failures;
                    else
                        ++done;
                }
            });
        }
        for (auto& th : threads) th.join();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        const double items = static_cast<double>(done) * (load == Load::bulks ? kBulkRequests : 1);
        state.counters["items_per_second"] = items / elapsed;
        state.counters["failures"] = static_cast<double>(failures);
    }
}
BENCHMARK_CAPTURE(BM_Http, Submissions, Load::submissions)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Http, Bulks, Load::bulks)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(benchDir());
    return 0;
}
