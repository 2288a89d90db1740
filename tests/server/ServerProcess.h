/*
 * Starts the server binary and learns its port from the first line it prints. The constructor
 * forks, points the child's stdout at a pipe and blocks until that line, or the end of the output,
 * arrives; a child that exits without naming an address leaves port() at 0. Callers can therefore
 * connect as soon as the constructor returns. The object owns the child until signalAndWait() or
 * the destructor reaps it.
 */
#pragma once
// The real slots-server as a child process on a loopback port (SLOTS_SERVER_BINARY).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace server_test {

class ServerProcess {
  public:
    // `environment`: variables set in the child only ("NAME=value"); `errors`: a file for its stderr.
    explicit ServerProcess(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment = {}, const std::string& errors = "") {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            // putenv keeps the pointer, not a copy; the strings outlive the call to execv.
            for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
            if (!errors.empty()) {
                const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0) dup2(fd, STDERR_FILENO);
            }
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            std::string binary = SLOTS_SERVER_BINARY;
            argv.push_back(binary.data());
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied
            // from the test process.
            _exit(127);
        }
        // While the parent held this end open, the read loop would never see end of file from a
        // child that died silently.
        close(out[1]);
        // The first line names the address: "slots-server listening on http://127.0.0.1:PORT".
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        // The last colon precedes the port; an earlier one follows "http".
        const auto colon = line.rfind(':');
        if (line.find("listening on") != std::string::npos && colon != std::string::npos)
            port_ = std::stoi(line.substr(colon + 1));
    }
    ~ServerProcess() {
        if (pid_ > 0) signalAndWait(SIGKILL);
    }
    int port() const { return port_; }
    int signalAndWait(int signal) {
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Keeps the destructor from signalling a process already reaped.
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace server_test
