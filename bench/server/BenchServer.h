// What the server's benchmarks share: a database of players, and the real slots-server as a child
// process on a free loopback port (the one built beside them, or another to compare with,
// SLOTS_BENCH_SERVER), with the limits that would refuse one address's load turned off.
#pragma once
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

inline constexpr int kBenchPlayers = 100'000;

inline int64_t benchNowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// kBenchPlayers players whose last submissions spread over the past 60 days, in one transaction, into
// a file that already has the server's tables.
inline void seedBenchPlayers(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO players (app, device_id, username, avatar, level, score, submitted_at) "
                       "VALUES ('slots', ?1, ?2, ?3, ?4, ?5, ?6)",
                       -1, &insert, nullptr);
    std::mt19937_64 rng(7);
    const int64_t now = benchNowSeconds();
    for (int i = 0; i < kBenchPlayers; ++i) {
        const std::string id = "player-" + std::to_string(i), name = "Player" + std::to_string(50000 + i);
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, std::to_string(rng() % 107).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, 1 + static_cast<int64_t>(rng() % 60));
        sqlite3_bind_int64(insert, 5, static_cast<int64_t>(rng() % 5'000'000));
        sqlite3_bind_int64(insert, 6, now - static_cast<int64_t>(rng() % (60 * 86400)));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class BenchServer {
  public:
    BenchServer(const std::string& db, const std::vector<std::string>& extra = {}) {
        const char* other = std::getenv("SLOTS_BENCH_SERVER");
        const std::string binary = other && *other ? other : SLOTS_SERVER_BINARY;
        std::vector<std::string> args{binary, "--port", "0", "--db", db, "--requests-per-minute", "0",
                                      "--submissions-per-minute", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        if (auto colon = line.rfind(':'); colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~BenchServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;
    int port() const { return port_; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};
