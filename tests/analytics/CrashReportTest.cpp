// Crashes reach the analytics server. An error a callback lets out once the client listens is sent
// at once and the game plays on; a process that dies (a fatal signal, an error nobody handles) leaves
// its record in the documents folder, and the next launch sends it as a crash and removes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <stdexcept>

#include "engine/platform/CrashGuard.h"
#include "machine/CoreScene.h"
#include "scenes/Popups.h"
#include "tests/analytics/GameLaunch.h"

extern char** environ;

using namespace analyticstest;

namespace {

// One launch of the whole game on this test's device.
struct CrashLaunch : Launch {
    CrashLaunch(const fs::path& documents, const std::string& url)
        : Launch(documents, url, "dev-4711", 1767225600) {}
};

// The crash objects the server was sent.
std::vector<Json> crashesSent(Recorder& server) {
    std::vector<Json> out;
    for (const auto& seen : server.seen("/i", "crash=")) {
        httplib::Params query;
        httplib::detail::parse_query_text(seen.query, query);
        out.push_back(Json::parse(query.find("crash")->second, nullptr, false));
    }
    return out;
}

// A program run to its end; the wait status.
int run(const char* program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Sanitizer builds: the game's own handler, not the sanitizer's, is the one on trial. The
    // options come after the run's own (the later one of a name counts), which stay as they are.
    const std::string signals = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
    std::string asan = "ASAN_OPTIONS=", ubsan = "UBSAN_OPTIONS=";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (v.starts_with(asan))
            asan = std::string(v) + ":";
        else if (v.starts_with(ubsan))
            ubsan = std::string(v) + ":";
        else
            env.emplace_back(v);
    }
    env.push_back(asan + signals + ":handle_abort=0:allow_user_segv_handler=1");
    env.push_back(ubsan + signals);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return ADD_FAILURE() << "cannot run " << program, -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

bool diedOf(int status, int sig) {
    return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

TEST(CrashReport, AnErrorInAGameCallbackIsSentAtOnceAndTheGameGoesOn) {
    TempDir docs;
    Recorder server;
    CrashLaunch game(docs.dir, server.url());
    game.app.settings.isDebug = true;  // the developer's toast hears it too
    game.start();
    game.rt.after(100, [](auto&) { throw std::out_of_range("reel 9 of 5"); });
    bool later = false;
    game.rt.after(200, [&](auto&) { later = true; });
    EXPECT_NO_THROW(game.rt.advance(300));
    game.settle();
    EXPECT_TRUE(later);
    const auto crashes = crashesSent(server);
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["_name"], "reel 9 of 5");
    EXPECT_EQ(crashes[0]["_error"].get<std::string>().rfind("reel 9 of 5\nstack traceback:\n\t[timer]", 0),
              0u)
        << crashes[0]["_error"];
    EXPECT_FALSE(fs::exists(docs.dir / engine::kCrashFile));  // it was sent; nothing is left for later
    const auto toasts = dynamic_cast<engine::RecordingToasts&>(game.rt.toasts()).texts();
    EXPECT_EQ(
        std::count_if(toasts.begin(), toasts.end(),
                      [](const std::string& t) { return t.starts_with("reel 9 of 5:\nstack traceback:"); }),
        1);
}

struct Crash {
    const char* name;
    const char* how;  // what the child does
    int signal;       // what it dies of
    const char* reported;
};

class CrashedRun : public ::testing::TestWithParam<Crash> {};

TEST_P(CrashedRun, LeavesARecordThatTheNextLaunchSendsAsACrashAndRemoves) {
    const Crash& c = GetParam();
    TempDir docs;
    EXPECT_TRUE(diedOf(run(SLOTS_CRASH_CHILD, {docs.dir.string(), c.how}), c.signal));
    ASSERT_TRUE(fs::exists(docs.dir / engine::kCrashFile));
    EXPECT_FALSE(fs::exists(docs.dir / (std::string(engine::kCrashFile) + ".tmp")));
    Recorder server;
    CrashLaunch next(docs.dir, server.url());
    next.start();
    const auto crashes = crashesSent(server);
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["_name"], c.reported);
    const std::string error = crashes[0]["_error"];
    EXPECT_EQ(error.rfind(std::string(c.reported) + "\nstack traceback (the previous run, ended", 0), 0u)
        << error;
    EXPECT_NE(error.find("\n\t"), std::string::npos) << error;  // with the frames of the crash
    EXPECT_FALSE(fs::exists(docs.dir / engine::kCrashFile));
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashedRun,
    ::testing::Values(Crash{"Segfault", "segv", SIGSEGV, "fatal signal SIGSEGV (invalid memory access)"},
                      Crash{"StackOverflow", "overflow", SIGSEGV,
                            "fatal signal SIGSEGV (invalid memory access)"},
                      Crash{"Abort", "abort", SIGABRT, "fatal signal SIGABRT (aborted)"},
                      Crash{"ArithmeticFault", "fpe", SIGFPE, "fatal signal SIGFPE (arithmetic error)"},
                      Crash{"UncaughtError", "throw", SIGABRT, "the reels' file is gone"},
                      Crash{"ErrorNobodyHandledInTheLoop", "loop", SIGABRT, "reel 9 of 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrashReport, WithNobodyToSendItTheRecordWaitsAndADamagedOneIsDropped) {
    TempDir docs;
    EXPECT_TRUE(diedOf(run(SLOTS_CRASH_CHILD, {docs.dir.string(), "segv"}), SIGSEGV));
    {
        CrashLaunch quiet(docs.dir, "");  // a build with no analytics server: nobody hears of it
        quiet.start();
    }
    EXPECT_TRUE(fs::exists(docs.dir / engine::kCrashFile));
    std::ofstream(docs.dir / engine::kCrashFile) << "slots crash record 1\nsignal eleven\n";
    Recorder server;
    CrashLaunch next(docs.dir, server.url());
    next.start();
    EXPECT_TRUE(crashesSent(server).empty());
    EXPECT_FALSE(fs::exists(docs.dir / engine::kCrashFile));
}

TEST(CrashReport, TheGameItselfLeavesARecordOnAFatalSignalAndItsNextLaunchSendsIt) {
    TempDir docs;
    std::ofstream(docs.file("debug.json")) << R"({"isDebug": true})";
    std::ofstream(docs.file("crash.script")) << "wait 500\ndump crash\n";
    std::ofstream(docs.file("play.script")) << "wait 1000\nexit\n";
    const std::string offline = loopback(closedPort());
    const std::vector<std::string> common{
        "--headless", "--documents", (docs.dir / "game").string(), "--server",
        offline,      "--settings",  docs.file("debug.json")};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = common;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    EXPECT_TRUE(diedOf(
        run(SLOTS_BINARY, with({"--analytics", offline, "--script", docs.file("crash.script")})), SIGSEGV));
    ASSERT_TRUE(fs::exists(docs.dir / "game" / engine::kCrashFile));
    Recorder server;
    const int status =
        run(SLOTS_BINARY, with({"--analytics", server.url(), "--script", docs.file("play.script")}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto crashes = crashesSent(server);
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["_name"], "fatal signal SIGSEGV (invalid memory access)");
    EXPECT_FALSE(fs::exists(docs.dir / "game" / engine::kCrashFile));
}

}  // namespace
