// slots-server under load on loopback: the real program as a child process, a database of 100,000
// players, and many keep-alive connections (one client thread each) sending the game's requests
// for a few seconds. Reported per phase: requests/s, and the median and 99th-percentile latency.
//
//   bench_server_load [--benchmark_filter=...]   (SLOTS_BENCH_SECONDS sets a phase's length, default 5)
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "server/Records.h"

namespace {

// The server is started once, on first use, after its database has been filled, and the registered
// mixes share that process and file, so a later phase runs against what earlier ones submitted.
// Each phase is a closed loop: a client thread sends its next request only when the last one has
// been answered or has failed, until a common deadline. The threads' latencies are merged after
// the join and reduced to percentiles. At the end main stops the child before it deletes the
// directory.
constexpr int kPlayers = 100'000;
constexpr int kConnections = 32;

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The first call empties and creates the directory; later calls only return the stored string.
// That first call must come before the fork, as it does through seed(): a child making it would
// build a path from its own process id and miss the seeded file.
std::string dbPath() {
    static const std::string path = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("slots-server-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return (dir / "players.db").string();
    }();
    return path;
}

// 100,000 players whose last submissions spread over the past 60 days, written in one transaction.
void seed() {
    { slots_server::Records schema(dbPath()); }
    sqlite3* db = nullptr;
    sqlite3_open(dbPath().c_str(), &db);
    // Without the explicit transaction SQLite would commit each insert on its own, 100,000 times.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO players (app, device_id, username, avatar, level, score, submitted_at) "
                       "VALUES ('slots', ?1, ?2, ?3, ?4, ?5, ?6)",
                       -1, &insert, nullptr);
    std::mt19937_64 rng(7);
    const int64_t now = nowSeconds();
    for (int i = 0; i < kPlayers; ++i) {
        const std::string id = "player-" + std::to_string(i), name = "Player" + std::to_string(50000 + i);
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_TRANSIENT makes SQLite copy the text during the call. The temporary string here
        // is gone by the time sqlite3_step runs.
        sqlite3_bind_text(insert, 3, std::to_string(rng() % 107).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, 1 + static_cast<int64_t>(rng() % 60));
        sqlite3_bind_int64(insert, 5, static_cast<int64_t>(rng() % 5'000'000));
        // Ages run from 0 to 5,183,999 seconds (60 * 86400 - 1). The generator's seed is fixed, so
        // only these times differ from run to run.
        sqlite3_bind_int64(insert, 6, now - static_cast<int64_t>(rng() % (60 * 86400)));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class ServerProcess {
  public:
    // Blocks until the child has printed its first line, from which the port is taken. If the pipe
    // or the exec fails, port_ stays 0, and the benchmark takes that as "did not start".
    ServerProcess() {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // The load comes from one address: the per-address limits are off for it.
            execl(SLOTS_SERVER_BINARY, SLOTS_SERVER_BINARY, "--port", "0", "--db", dbPath().c_str(),
                  "--threads", "64", "--requests-per-minute", "0", "--submissions-per-minute", "0", nullptr);
            // Reached only when execl fails. _exit leaves without running the exit handlers or
            // flushing the stdio buffers copied from the parent.
            _exit(127);
        }
        // With the parent's write end still open, read would never see end of file, and a child
        // that died before printing a newline would hang the loop below.
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        // The last colon counts, so a line ending in ":8123" gives 8123 even when an earlier colon
        // follows a scheme.
        if (auto colon = line.rfind(':'); colon != std::string::npos)
            port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~ServerProcess() {
        // After a failed fork pid_ is -1, and kill(-1) would signal every process this user may
        // signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waiting reaps the child and ensures it has ended before the caller removes the
            // database.
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

enum class Mix { submissions, boardReads, mixed };

struct PhaseResult {
    std::vector<double> latenciesMs;
    int64_t failures = 0;
    double seconds = 0;
};

PhaseResult runPhase(int port, Mix mix) {
    const char* env = std::getenv("SLOTS_BENCH_SECONDS");
    // Values below one second are raised to 1, as is text that is no number, for which atof
    // returns 0.
    const double seconds = env ? std::max(1.0, std::atof(env)) : 5.0;
    // One vector per thread needs no lock. The outer vector keeps its size, so the references the
    // threads take stay valid.
    std::vector<std::vector<double>> perThread(kConnections);
    std::atomic<int64_t> failures{0};
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kConnections; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);  // as curl, the game's client, does
            client.set_read_timeout(5, 0);
            std::mt19937_64 rng(1000 + t);
            static const char* boards[] = {"daily", "weekly", "monthly", "alltime"};
            auto& lat = perThread[t];
            lat.reserve(200'000);
            for (uint64_t n = 0; std::chrono::steady_clock::now() < deadline; ++n) {
                // The mix is kept per connection: each thread submits at n = 0, 4, 8 and reads a
                // board the other three times.
                const bool submit = mix == Mix::submissions || (mix == Mix::mixed && n % 4 == 0);
                const auto t0 = std::chrono::steady_clock::now();
                auto send = [&]() -> httplib::Result {
                    if (!submit)
                        return client.Get(
                            (std::string("/get/slots/leaderboard/") + boards[rng() % 4] + "/").c_str());
                    const auto player = rng() % kPlayers;
                    // Device IDs come from the seeded range. The name is form-encoded on purpose:
                    // "+%26+co" stands for " & co".
                    const std::string body = "&deviceID=player-" + std::to_string(player) +
                                             "&score=" + std::to_string(rng() % 5'000'000) +
                                             "&username=Player" + std::to_string(50000 + player) +
                                             "+%26+co&appName=slots&userData=%7B%22level%22%3A12%7D&avatar=" +
                                             std::to_string(rng() % 107);
                    return client.Post("/post/slots/score/", body, "application/x-www-form-urlencoded");
                };
                const auto r = send();
                const auto t1 = std::chrono::steady_clock::now();
                // No response at all and any status but 200 both count as failures. Their times
                // are still recorded, so a timeout shows in the latencies.
                if (!r || r->status != 200) ++failures;
                lat.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        });
    }
    for (auto& th : threads) th.join();
    PhaseResult result;
    // Taken after the join, because requests begun before the deadline may end after it; the rate
    // is then divided by the time really spent.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& v : perThread) result.latenciesMs.insert(result.latenciesMs.end(), v.begin(), v.end());
    result.failures = failures;
    return result;
}

// Partly reorders v, which is why it takes a reference to non-const. For 10 values and p = 0.5, k
// is 5, the sixth smallest; the min keeps p = 1 inside the vector.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

std::unique_ptr<ServerProcess> running;

// Seeding comes before the start, so the server opens a complete database, and neither happens
// unless a load benchmark runs.
ServerProcess& server() {
    if (!running) {
        seed();
        running = std::make_unique<ServerProcess>();
    }
    return *running;
}

void BM_ServerLoad(benchmark::State& state, Mix mix) {
    const int port = server().port();
    if (port <= 0) {
        state.SkipWithError("slots-server did not start");
        return;
    }
    for (auto _ : state) {
        auto r = runPhase(port, mix);
        // Only the phase itself is reported as time, not the seeding or the sorting out of
        // percentiles.
        state.SetIterationTime(r.seconds);
        const double count = static_cast<double>(r.latenciesMs.size());
        state.counters["requests_per_s"] = count / r.seconds;
        state.counters["p50_ms"] = percentile(r.latenciesMs, 0.50);
        state.counters["p99_ms"] = percentile(r.latenciesMs, 0.99);
        state.counters["max_ms"] =
            r.latenciesMs.empty() ? 0 : *std::max_element(r.latenciesMs.begin(), r.latenciesMs.end());
        state.counters["failures"] = static_cast<double>(r.failures);
        state.counters["connections"] = kConnections;
    }
}

// A phase sets its own length, so one iteration is enough; more would overwrite the counters,
// which are assigned and not summed.
BENCHMARK_CAPTURE(BM_ServerLoad, Submissions, Mix::submissions)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ServerLoad, BoardReads, Mix::boardReads)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ServerLoad, OneSubmissionToThreeBoardReads, Mix::mixed)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    running.reset();  // stops the server before its database goes
    std::filesystem::remove_all(std::filesystem::path(dbPath()).parent_path());
    return 0;
}
