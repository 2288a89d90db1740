// The real slots-server as a child process: what it has answered survives a kill -9.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "ServerFixture.h"
#include "ServerProcess.h"

namespace {

using namespace server_test;

// Runs the server three times on one database: the first run is killed, the second must show its
// records and is stopped politely, and the third must still count everything.
TEST(ServerRestart, RecordsSurviveAKillAndAStop) {
    TempDir dir;
    // Port 0 leaves the choice to the system, so each run may get a different port, and each
    // client is built from port().
    const std::vector<std::string> args = {"--port", "0", "--db", dir.file("players.db")};
    {
        // The enclosing block ends this process before the next one opens the same file.
        ServerProcess server(args);
        ASSERT_GT(server.port(), 0);
        httplib::Client c("127.0.0.1", server.port());
        // Scores go from 100 to 2000, so dev-20 ends with 20 * 100 = 2000. The "&" and "=" in the
        // username are form separators and must survive the encoding.
        for (int i = 1; i <= 20; ++i) {
            auto r = c.Post("/post/slots/score/",
                            formBody({{"deviceID", "dev-" + std::to_string(i)},
                                      {"score", std::to_string(i * 100)},
                                      {"username", "Name & more = " + std::to_string(i)},
                                      {"appName", "slots"},
                                      {"userData", R"({"level":3})"},
                                      {"avatar", "8"}}),
                            "application/x-www-form-urlencoded");
            // Every post has to be answered before the kill, as only answered records are promised
            // to survive.
            ASSERT_TRUE(r);
            ASSERT_EQ(r->status, 200);
        }
        // SIGKILL cannot be caught, so the server gets no chance to flush or close anything on its
        // way out.
        const int status = server.signalAndWait(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    {
        ServerProcess server(args);
        ASSERT_GT(server.port(), 0);
        httplib::Client c("127.0.0.1", server.port());
        auto r = c.Get("/get/slots/restore/dev-20/");
        ASSERT_TRUE(r);
        // The score was sent as text and returns as a number, and userData returns as a nested
        // object, while avatar stays a string.
        EXPECT_EQ(nlohmann::json::parse(r->body), (nlohmann::json{{"score", 2000},
                                                                  {"username", "Name & more = 20"},
                                                                  {"avatar", "8"},
                                                                  {"userData", {{"level", 3}}}}));
        EXPECT_EQ(
            nlohmann::json::parse(c.Get("/get/slots/leaderboard/alltime/")->body)["leaderboardData"].size(),
            20u);
        // This body starts with a stray "&", which must not spoil the fields after it. It adds a
        // 21st player with a score of 1.
        ASSERT_EQ(
            c.Post("/post/slots/score/", "&deviceID=dev-21&score=1", "application/x-www-form-urlencoded")
                ->status,
            200);
        // Unlike the kill above, SIGTERM must lead to a normal exit with code 0, not to death by
        // the signal.
        const int status = server.signalAndWait(SIGTERM);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ServerProcess server(args);
    httplib::Client c("127.0.0.1", server.port());
    // All 21 stored scores are above 0, so a score of 0 ranks 21 + 1 = 22. A lost record would
    // lower the number.
    EXPECT_EQ(c.Get("/get/slots/currentrank/0/")->body, "22");
}

TEST(ServerRestart, ABadCommandLineOrConfigurationStopsWithAMessage) {
    TempDir dir;
    std::ofstream(dir.file("bad.json")) << R"({"slots": {"forceUpdate": 0}})";
    // Fifteen characters and a line break, which must be refused as a token.
    std::ofstream(dir.file("short-token")) << "fifteen-chars!!\n";
    // Only the first element names its type; the list's type is deduced from it and the bare
    // braces convert to that.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--db", dir.file("p.db")},
          {"--port", "0"},
          {"--port", "70000", "--db", dir.file("p.db")},
          {"--port", "0", "--db", dir.file("p.db"), "--config", dir.file("bad.json")},
          {"--port", "0", "--db", dir.file("missing-folder/p.db")},
          {"--port", "0", "--db", dir.file("p.db"), "--admin-token-file", dir.file("short-token")},
          {"--port", "0", "--db", dir.file("p.db"), "--admin-token-file", dir.file("missing-token")}}) {
        // The constructor returns once the child's output ends, so no waiting is needed before
        // checking the port.
        ServerProcess server(args);
        EXPECT_EQ(server.port(), 0) << "it should not have started";
    }
}

// The operator's token reaches the program through its environment or a file (never its command
// line, which every user of the machine can read), opens the page, and never shows in what it prints.
TEST(ServerRestart, TheOperatorsTokenComesFromTheEnvironmentOrAFileAndIsNeverShown) {
    TempDir dir;
    const std::string token = "a-long-operator-token-42";
    // The file ends in a line break that the requests below do not send, so the token must match
    // without it.
    std::ofstream(dir.file("token")) << token << "\n";
    struct Case {
        const char* name;
        std::vector<std::string> args, environment;
    } cases[] = {
        {"environment", {}, {"SLOTS_ADMIN_TOKEN=" + token}},
        {"file", {"--admin-token-file", dir.file("token")}, {}},
    };
    for (const Case& c : cases) {
        // Request logging is switched on so that stderr has something in which a token could leak.
        std::vector<std::string> args = {"--port", "0", "--db", dir.file("p.db"), "--log-requests"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        {
            ServerProcess server(args, c.environment, dir.file("stderr.txt"));
            ASSERT_GT(server.port(), 0) << c.name;
            httplib::Client client("127.0.0.1", server.port());
            EXPECT_EQ(client.Get("/admin/analytics")->status, 401) << c.name;
            EXPECT_EQ(client.Get("/admin/analytics", {{"Authorization", "Bearer " + token}})->status, 200)
                << c.name;
            // Puts the token in the address, the part of a request a log is likely to repeat. It
            // must neither open the page nor reach stderr.
            EXPECT_EQ(client.Get("/admin/analytics/?t=" + token)->status, 404) << c.name;
            // Waits for the process to end, so the log is complete when it is read below.
            server.signalAndWait(SIGTERM);
        }
        std::ifstream in(dir.file("stderr.txt"));
        const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Shows that requests really were logged; without it, an empty file would pass the next
        // check.
        EXPECT_NE(logged.find("GET /admin/analytics 200"), std::string::npos) << c.name << ": " << logged;
        EXPECT_EQ(logged.find(token), std::string::npos) << c.name << ": " << logged;
    }
}

}  // namespace
