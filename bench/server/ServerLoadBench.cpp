// slots-server under load on loopback: the real program as a child process, a database of 100,000
// players, and many keep-alive connections (one client thread each) sending the game's requests
// for a few seconds. Reported per phase: requests/s, and the median and 99th-percentile latency.
// SlowClients: 1,000 connections from 127.0.0.2 and up trickling their headers or bodies, and a
// flood of endless headers, while one ordinary client reads boards; its p99 and the server's
// resident memory are reported.
//
//   bench_server_load [--benchmark_filter=...]   (SLOTS_BENCH_SECONDS sets a phase's length, default 5;
//                                                 SLOTS_BENCH_SERVER another slots-server to measure,
//                                                 SLOTS_BENCH_THREADS its --threads, else its default)
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "server/Records.h"

namespace {

constexpr int kPlayers = kBenchPlayers;
constexpr int kConnections = 32;
constexpr int kSlowConnections = 1000;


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

// The players, once, in the file the program serves.
void seed() {
    { slots_server::Records schema(dbPath()); }
    seedBenchPlayers(dbPath());
}

enum class Mix { submissions, boardReads, restores, mixed };

struct PhaseResult {
    std::vector<double> latenciesMs;
    int64_t failures = 0;
    double seconds = 0;
};

double phaseSeconds() {
    const char* env = std::getenv("SLOTS_BENCH_SECONDS");
    return env ? std::max(1.0, std::atof(env)) : 5.0;
}

PhaseResult runPhase(int port, Mix mix, int connections = kConnections) {
    const double seconds = phaseSeconds();
    std::vector<std::vector<double>> perThread(connections);
    std::atomic<int64_t> failures{0};
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < connections; ++t) {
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
                const bool submit = mix == Mix::submissions || (mix == Mix::mixed && n % 4 == 0);
                const auto t0 = std::chrono::steady_clock::now();
                auto send = [&]() -> httplib::Result {
                    if (mix == Mix::restores)
                        return client.Get(
                            ("/get/slots/restore/player-" + std::to_string(rng() % kPlayers) + "/").c_str());
                    if (!submit)
                        return client.Get(
                            (std::string("/get/slots/leaderboard/") + boards[rng() % 4] + "/").c_str());
                    const auto player = rng() % kPlayers;
                    const std::string body = "&deviceID=player-" + std::to_string(player) +
                                             "&score=" + std::to_string(rng() % 5'000'000) +
                                             "&username=Player" + std::to_string(50000 + player) +
                                             "+%26+co&appName=slots&userData=%7B%22level%22%3A12%7D&avatar=" +
                                             std::to_string(rng() % 107);
                    return client.Post("/post/slots/score/", body, "application/x-www-form-urlencoded");
                };
                const auto r = send();
                const auto t1 = std::chrono::steady_clock::now();
                if (!r || r->status != 200) ++failures;
                lat.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        });
    }
    for (auto& th : threads) th.join();
    PhaseResult result;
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

std::unique_ptr<BenchServer> running;

BenchServer& server() {
    if (!running) {
        seed();
        std::vector<std::string> extra;
        if (const char* threads = std::getenv("SLOTS_BENCH_THREADS")) extra = {"--threads", threads};
        running = std::make_unique<BenchServer>(dbPath(), extra);
    }
    return *running;
}

void BM_ServerLoad(benchmark::State& state, Mix mix) {
    const int port = server().port();
    if (port <= 0) {
        state.SkipWithError("slots-server did not start");
        return;
    }
    const int connections = state.range(0);
    for (auto _ : state) {
        auto r = runPhase(port, mix, connections);
        state.SetIterationTime(r.seconds);
        const double count = static_cast<double>(r.latenciesMs.size());
        state.counters["requests_per_s"] = count / r.seconds;
        state.counters["p50_ms"] = percentile(r.latenciesMs, 0.50);
        state.counters["p99_ms"] = percentile(r.latenciesMs, 0.99);
        state.counters["max_ms"] =
            r.latenciesMs.empty() ? 0 : *std::max_element(r.latenciesMs.begin(), r.latenciesMs.end());
        state.counters["failures"] = static_cast<double>(r.failures);
        state.counters["connections"] = connections;
    }
}

int64_t residentKiB(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::atoll(line.c_str() + std::strlen(field));
    return 0;
}

int connectFrom(int port, const std::string& from) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Half the slow connections trickle a header, half a body, a byte each per second each, reopened when
// the server closes them; four more connections send endless headers as fast as they can.
void BM_SlowClients(benchmark::State& state) {
    const int port = server().port();
    if (port <= 0) {
        state.SkipWithError("slots-server did not start");
        return;
    }
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::atomic<int64_t> reopened{0};
        std::thread trickle([&] {
            std::vector<int> fds(kSlowConnections, -1);
            auto from = [](int i) { return "127.0.0." + std::to_string(2 + i / 200); };
            auto open = [&](int i) {
                fds[i] = connectFrom(port, from(i));
                if (fds[i] < 0) return;
                const std::string head = i % 2
                                             ? "POST /i HTTP/1.1\r\nHost: b\r\nContent-Length: 100000\r\n\r\n"
                                             : "GET /o/ping HTTP/1.1\r\n";
                send(fds[i], head.data(), head.size(), MSG_NOSIGNAL);
            };
            for (int i = 0; i < kSlowConnections; ++i) open(i);
            while (!done) {
                for (int i = 0; i < kSlowConnections && !done; ++i) {
                    const char* byte = i % 2 ? "b" : "X";
                    if (fds[i] < 0 || send(fds[i], byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                        if (fds[i] >= 0) close(fds[i]);
                        open(i);
                        ++reopened;
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(1000));
                }
            }
            for (int fd : fds)
                if (fd >= 0) close(fd);
        });
        std::vector<std::thread> flood;
        for (int f = 0; f < 4; ++f)
            flood.emplace_back([&, f] {
                const std::string pad = "X-Flood: " + std::string(65536, 'f') + "\r\n";
                while (!done) {
                    const int fd = connectFrom(port, "127.0.1." + std::to_string(1 + f));
                    if (fd < 0) continue;
                    const std::string line = "GET /o/ping HTTP/1.1\r\n";
                    send(fd, line.data(), line.size(), MSG_NOSIGNAL);
                    while (!done && send(fd, pad.data(), pad.size(), MSG_NOSIGNAL) > 0) {
                    }
                    close(fd);
                }
            });
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the slow ones in place first
        auto r = runPhase(port, Mix::boardReads, 1);
        const int64_t rss = residentKiB(running->pid(), "VmRSS:"),
                      peak = residentKiB(running->pid(), "VmHWM:");
        done = true;
        trickle.join();
        for (auto& t : flood) t.join();
        state.SetIterationTime(r.seconds);
        state.counters["requests_per_s"] = static_cast<double>(r.latenciesMs.size()) / r.seconds;
        state.counters["p99_ms"] = percentile(r.latenciesMs, 0.99);
        state.counters["max_ms"] =
            r.latenciesMs.empty() ? 0 : *std::max_element(r.latenciesMs.begin(), r.latenciesMs.end());
        state.counters["failures"] = static_cast<double>(r.failures);
        state.counters["rss_MiB"] = static_cast<double>(rss) / 1024;
        state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024;
        state.counters["slow_reopened"] = static_cast<double>(reopened);
    }
}

BENCHMARK_CAPTURE(BM_ServerLoad, Submissions, Mix::submissions)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(256)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ServerLoad, BoardReads, Mix::boardReads)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(256)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ServerLoad, Restores, Mix::restores)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(256)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ServerLoad, OneSubmissionToThreeBoardReads, Mix::mixed)
    ->Arg(kConnections)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
// Last: the slow connections leave the server's memory as they found it only in part.
BENCHMARK(BM_SlowClients)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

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
