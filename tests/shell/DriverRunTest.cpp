// The desktop program driven from a script, end to end, as a bug report or a screenshot run uses it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {
struct ProcessRun {
    int status;
    std::string out;
};

ProcessRun slots(const std::string& args, const std::string& script) {
    const fs::path dir = fs::temp_directory_path() / ("slots-drive-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    const std::string cmd = std::string(SLOTS_BINARY) + " --headless --script " +
                            (dir / "script.txt").string() + " " + args + " 2>&1";
    ProcessRun r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    r.status = WEXITSTATUS(pclose(p));
    return r;
}

struct Docs {
    fs::path dir = fs::temp_directory_path() / ("slots-drive-docs-" + std::to_string(::getpid()));
    Docs() { fs::remove_all(dir), fs::create_directories(dir); }
    ~Docs() { fs::remove_all(dir); }
};
}  // namespace

TEST(DriverRun, AScriptPlaysTheGameDumpsItAndTakesAScreenshot) {
    Docs docs;
    const fs::path shot = docs.dir / "shot.png";
    const ProcessRun r = slots("--documents " + docs.dir.string() + " --device-id test-device",
                               "seed 7\nnow 1767225600\nwait 500\ntap-id spinButton\nwait 100\ndump tree\n"
                               "screenshot " +
                                   shot.string() + "\ndump store\nexit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto button = r.out.find("group id=spinButton");
    ASSERT_NE(button, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("image path=machines/tarkel/images/buttons/spin.png", button), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("text id=creditsText text=\"995\""), std::string::npos)
        << r.out;  // the bet is taken
    EXPECT_NE(r.out.find("\"deviceID\": \"test-device\""), std::string::npos);
    EXPECT_NE(r.out.find("\"bonusTimer\": 1767236400"), std::string::npos);
    ASSERT_TRUE(fs::is_regular_file(shot));
    EXPECT_GT(fs::file_size(shot), 10000u);  // a real picture of the canvas, not an empty file
    std::ifstream saved(docs.dir / "gamestore.json");
    const auto store = nlohmann::json::parse(saved, nullptr, false);
    ASSERT_TRUE(store.is_object());
    EXPECT_EQ(store["timesplayed"], 1);
}

TEST(DriverRun, ABadLineStopsTheRunNamingIt) {
    Docs docs;
    const ProcessRun r = slots("--documents " + docs.dir.string(), "wait 100\ntap 10\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("script line 2: 'tap' takes 2 numbers"), std::string::npos) << r.out;
    const ProcessRun bad = slots("--documents " + docs.dir.string() + " --platform windows", "wait 1\n");
    EXPECT_EQ(bad.status, 2);
}
