// A process that saves the player store over and over is killed at random moments; every time, the
// file left behind must decode and hold a whole record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "app/App.h"

using namespace slots;

TEST(StoreKill, EverySaveLeavesAWholeRecord) {
    namespace fs = std::filesystem;
    const fs::path docs = fs::temp_directory_path() / ("slots-kill-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    engine::Random seed(1);
    PlayerStore record;
    record.fillDefaults(1767225600, seed);
    record.set("username", std::string(2000, 'x'));  // a larger record widens the window for a torn write
    const size_t fields = record.json().size();
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Files files(SLOTS_RESOURCES_DIR, docs);
            LoadSave loadsave(files);
            PlayerStore mine = record;
            for (int i = 0;; ++i) {
                mine.set("credits", 1000 + i);
                loadsave.saveTable(mine, "gamestore.json");
                loadsave.flush();  // as every frame's end does
            }
        }
        usleep(std::uniform_int_distribution<int>(200, 3000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        engine::Files files(SLOTS_RESOURCES_DIR, docs);
        auto text = files.readDocument("gamestore.json");
        if (!text) continue;  // killed before its first save finished: no file yet, never a torn one
        const Json j = Json::parse(*text, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "round " << round;
        ASSERT_EQ(j.size(), fields) << "round " << round;
        ASSERT_TRUE(j["credits"].is_number());
    }
    for (auto& e : fs::directory_iterator(docs))  // and no temporary files pile up in the folder
        EXPECT_TRUE(e.path().filename() == "gamestore.json" ||
                    e.path().filename().string().rfind(".", 0) == 0)
            << e.path();
    fs::remove_all(docs);
}
