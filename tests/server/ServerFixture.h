/*
 * A RunningServer binds and starts serving in its constructor, and stops and joins its thread in
 * its destructor, so its scope is the server's lifetime. Requests go through client(), with bodies
 * built by formBody(), while the server reads its time from the atomic now, which the test may
 * change between requests. TempDir supplies the folder for a database; declare it before the
 * server, so that the folder is removed only after the server has stopped.
 */
#pragma once
// A game server in the test process on a loopback port, with a clock the test sets, and a client.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "server/GameServer.h"

namespace server_test {

inline int64_t utc(std::chrono::sys_days day, int hour = 0, int minute = 0, int second = 0) {
    using namespace std::chrono;
    return duration_cast<seconds>((day + hours(hour) + minutes(minute) + seconds(second)).time_since_epoch())
        .count();
}

// The form body as the game writes it: each field "&name=value", the value form-encoded.
inline std::string urlencode(const std::string& s) {
    std::string out;
    // Unsigned, because a negative char would be undefined for std::isalnum and would index before
    // the start of hex.
    for (unsigned char c : s) {
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            // High half first: '&' is 0x26, so it becomes "%26".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

inline std::string formBody(std::initializer_list<std::pair<std::string, std::string>> fields) {
    std::string body;
    // Only values are encoded, so a name must not contain '&', '=' or '%'.
    for (const auto& [name, value] : fields) body += "&" + name + "=" + urlencode(value);
    return body;
}

class TempDir {
  public:
    TempDir() {
        // The process id keeps parallel test programs apart, the counter keeps objects within one
        // program apart.
        path_ = std::filesystem::temp_directory_path() /
                ("slots-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

class RunningServer {
  public:
    // Wednesday 2026-03-04, noon UTC, unless a test moves it.
    std::atomic<int64_t> now{utc(std::chrono::sys_days(std::chrono::year(2026) / 3 / 4), 12)};

    explicit RunningServer(const std::string& db, slots_server::MachineConfigs configs = {},
                           slots_server::ServerOptions options = unlimited())
        : server_(db, std::move(configs), options, [this] { return now.load(); }) {
        // Port 0 lets the system pick a free port. Binding before the thread starts means port_ is
        // set before run() begins.
        port_ = server_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_.run(); });
        while (!server_.isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RunningServer() {
        // run() has to return before join() can.
        server_.stop();
        thread_.join();
    }
    static slots_server::ServerOptions unlimited() {
        slots_server::ServerOptions o;
        o.requestsPerMinute = 0;
        o.submissionsPerMinute = 0;
        o.threads = 4;
        return o;
    }
    int port() const { return port_; }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(5, 0);
        return c;
    }

  private:
    // Declared after now, which its clock reads, so now is built first and destroyed last.
    slots_server::GameServer server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace server_test
