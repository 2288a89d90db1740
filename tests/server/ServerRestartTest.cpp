// The real slots-server as a child process: what it has answered survives a kill -9.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "ServerFixture.h"

namespace {

using namespace server_test;

// Starts the server binary and blocks until it has printed one line or ended. A port() of 0
// afterwards means that no address was announced.
class ServerProcess {
  public:
    explicit ServerProcess(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            // A named string, because argv needs writable pointers that stay valid until execv.
            std::string binary = SLOTS_SERVER_BINARY;
            argv.push_back(binary.data());
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            // Reached only if execv fails. _exit leaves without running the test program's exit
            // handlers or flushing its copied buffers a second time.
            _exit(127);
        }
        // The parent must drop its own writing end; otherwise a child that ends without printing a
        // newline would never give end of file, and the read below would hang.
        close(out[1]);
        // The first line names the address: "slots-server listening on http://127.0.0.1:PORT".
        std::string line;
        // Read byte by byte up to the newline, since a healthy server keeps running and waiting
        // for end of file would block.
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        // The last colon, as "http:" has an earlier one.
        const auto colon = line.rfind(':');
        if (line.find("listening on") != std::string::npos && colon != std::string::npos)
            port_ = std::stoi(line.substr(colon + 1));
    }
    ~ServerProcess() {
        if (pid_ > 0) signalAndWait(SIGKILL);
    }
    int port() const { return port_; }
    // Returns the raw wait status for the WIF macros. Call it once per object: pid_ becomes -1,
    // which kill() takes as every process it may signal, and the destructor checks for that value.
    int signalAndWait(int signal) {
        kill(pid_, signal);
        int status = 0;
        // Waiting ensures the old process is gone before another opens the same database.
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

TEST(ServerRestart, RecordsSurviveAKillAndAStop) {
    TempDir dir;
    // All three servers below share these arguments, so each one opens the file its predecessor
    // left.
    const std::vector<std::string> args = {"--port", "0", "--db", dir.file("players.db")};
    {
        ServerProcess server(args);
        ASSERT_GT(server.port(), 0);
        httplib::Client c("127.0.0.1", server.port());
        for (int i = 1; i <= 20; ++i) {
            auto r = c.Post("/post/slots/score/",
                            formBody({{"deviceID", "dev-" + std::to_string(i)},
                                      {"score", std::to_string(i * 100)},
                                      {"username", "Name & more = " + std::to_string(i)},
                                      {"appName", "slots"},
                                      {"userData", R"({"level":3})"},
                                      {"avatar", "8"}}),
                            "application/x-www-form-urlencoded");
            ASSERT_TRUE(r);
            ASSERT_EQ(r->status, 200);
        }
        // The kill follows straight after the last 200, and SIGKILL cannot be caught, so no
        // shutdown code gets a chance to save anything.
        const int status = server.signalAndWait(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    {
        ServerProcess server(args);
        ASSERT_GT(server.port(), 0);
        httplib::Client c("127.0.0.1", server.port());
        auto r = c.Get("/get/slots/restore/dev-20/");
        ASSERT_TRUE(r);
        // Device 20 sent 20 * 100 = 2000. Its userData went in as text and comes back as a JSON
        // object, while avatar stays a string.
        EXPECT_EQ(nlohmann::json::parse(r->body), (nlohmann::json{{"score", 2000},
                                                                  {"username", "Name & more = 20"},
                                                                  {"avatar", "8"},
                                                                  {"userData", {{"level", 3}}}}));
        EXPECT_EQ(
            nlohmann::json::parse(c.Get("/get/slots/leaderboard/alltime/")->body)["leaderboardData"].size(),
            20u);
        ASSERT_EQ(
            c.Post("/post/slots/score/", "&deviceID=dev-21&score=1", "application/x-www-form-urlencoded")
                ->status,
            200);
        // SIGTERM has to end in a normal exit with status 0, not in death by the signal.
        const int status = server.signalAndWait(SIGTERM);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ServerProcess server(args);
    httplib::Client c("127.0.0.1", server.port());
    // Twenty records outlived the kill and one more the stop; a score of 0 is below all 21, so it
    // ranks 22nd.
    EXPECT_EQ(c.Get("/get/slots/currentrank/0/")->body, "22");
}

TEST(ServerRestart, ABadCommandLineOrConfigurationStopsWithAMessage) {
    TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // server reads it.
    std::ofstream(dir.file("bad.json")) << R"({"slots": {"forceUpdate": 0}})";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--db", dir.file("p.db")},
          {"--port", "0"},
          {"--port", "70000", "--db", dir.file("p.db")},
          {"--port", "0", "--db", dir.file("p.db"), "--config", dir.file("bad.json")},
          {"--port", "0", "--db", dir.file("missing-folder/p.db")}}) {
        // A refused start closes the pipe when the process exits, so the constructor returns with
        // port 0, and the destructor then collects the process.
        ServerProcess server(args);
        EXPECT_EQ(server.port(), 0) << "it should not have started";
    }
}

}  // namespace
