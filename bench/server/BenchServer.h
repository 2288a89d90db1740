// The real slots-server as a child process on a free loopback port, for the server's benchmarks:
// the one built beside them, or another to compare with (SLOTS_BENCH_SERVER), with the limits that
// would refuse one address's load turned off.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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
