// The windowed game as a process: started on SDL's dummy video and audio drivers (a window loop that
// needs no display), ended by SIGTERM as a desktop session or a service manager ends it. It must
// leave cleanly (status 0) with the player record written whole. How long it takes is measured by
// bench/window/window_run.sh, not here.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowExit, SigtermEndsTheGameCleanlyWithTheRecordSaved) {
    const fs::path docs = fs::temp_directory_path() / ("window-exit-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    // A returning player with a known balance (no welcome, bonus or rating request in the way).
    const nlohmann::json record = {
        {"credits", 123456}, {"timesplayed", 1}, {"bonusTimer", 4000000000.0}, {"videoPopupTimer", 4000000000.0},
        {"level", 1},        {"betAmount", 5},   {"username", "Exit"},         {"avatar", "0"}};
    std::ofstream(docs / "gamestore.json") << record.dump();

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("SDL_VIDEODRIVER=", 0) != 0 && v.rfind("SDL_AUDIODRIVER=", 0) != 0) env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = SLOTS_BINARY, documents = "--documents", folder = docs.string();
    char* argv[] = {program.data(), documents.data(), folder.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // Started once its log has its first lines; then a few frames more.
    const fs::path log = docs / "slots.log";
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 600 && readFile(log).find('\n') == std::string::npos; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(ended) << "the game stopped by itself:\n" << readFile(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);

    const auto saved = nlohmann::json::parse(readFile(docs / "gamestore.json"), nullptr, false);
    ASSERT_TRUE(saved.is_object()) << "the record is not whole JSON";
    EXPECT_EQ(saved.value("credits", 0.0), 123456.0);
    EXPECT_EQ(saved.value("username", ""), "Exit");
    for (const auto& entry : fs::directory_iterator(docs))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "a temporary file was left: " << entry.path();
    fs::remove_all(docs);
}

}  // namespace
