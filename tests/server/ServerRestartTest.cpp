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

TEST(ServerRestart, RecordsSurviveAKillAndAStop) {
    TempDir dir;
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
        const int status = server.signalAndWait(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    {
        ServerProcess server(args);
        ASSERT_GT(server.port(), 0);
        httplib::Client c("127.0.0.1", server.port());
        auto r = c.Get("/get/slots/restore/dev-20/");
        ASSERT_TRUE(r);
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
        const int status = server.signalAndWait(SIGTERM);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ServerProcess server(args);
    httplib::Client c("127.0.0.1", server.port());
    EXPECT_EQ(c.Get("/get/slots/currentrank/0/")->body, "22");
}

TEST(ServerRestart, ABadCommandLineOrConfigurationStopsWithAMessage) {
    TempDir dir;
    std::ofstream(dir.file("bad.json")) << R"({"slots": {"forceUpdate": 0}})";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--db", dir.file("p.db")},
          {"--port", "0"},
          {"--port", "70000", "--db", dir.file("p.db")},
          {"--port", "0", "--db", dir.file("p.db"), "--config", dir.file("bad.json")},
          {"--port", "0", "--db", dir.file("missing-folder/p.db")}}) {
        ServerProcess server(args);
        EXPECT_EQ(server.port(), 0) << "it should not have started";
    }
}

}  // namespace
