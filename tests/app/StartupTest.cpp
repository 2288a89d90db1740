/*
 * Plays start-up as whole launches over a temporary documents folder and checks what it leaves
 * behind: the order of calls in the log, the saved record, the scene variables and the device
 * switches. Launch::start runs start-up as far as the splash, and closeSplash calls the completion
 * the splash was given, after which the welcome scene or the rating alert can appear. Tests of a
 * later launch let the earlier Launch end first, so the next one finds its store file on disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Events.h"
#include "game/Startup.h"
#include "tests/app/LaunchFixture.h"

using namespace slots;
using namespace slots::testing;

TEST(Startup, FirstLaunchRunsEveryStepInOrderAndWritesEveryDefault) {
    TempDocs docs;
    Launch l(docs.dir);
    l.start();
    EXPECT_EQ(l.log, (Log{"load abBucket", "load utility", "load adClass", "load loadsave", "load toasts",
                          "load promote", "load networkcalls", "load countly", "restoreUsersData",
                          "getMachineConfigs", "show core {\"levelPath\":\"tarkel\"}",
                          "show scenes.splashScene {\"splashTimer\":3000.0}", "adClass:init",
                          "countlyListener init"}));
    EXPECT_EQ(l.install->calls(), 1);
    EXPECT_NE(l.app.sounds, nullptr);  // made by start-up itself: the splash has it before any machine
    const Json s = l.saved();
    EXPECT_EQ(s["credits"], 1000);
    EXPECT_EQ(s["betAmount"], 5);
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["avatar"], "0");
    EXPECT_EQ(s["currentRank"], -1);
    EXPECT_EQ(s["doubleCredits"], -1);
    EXPECT_EQ(s["freeSpins"], 0);
    EXPECT_EQ(s["timesplayed"], 1);
    EXPECT_EQ(s["soundeffects"], true);
    // The fixture sets the clock to 1767225600, so the bonus is due three hours later and the
    // video popup after one minute.
    EXPECT_EQ(s["bonusTimer"], 1767225600 + 10800);
    EXPECT_EQ(s["videoPopupTimer"], 1767225600 + 60);
    EXPECT_EQ(s["deviceID"], "device-A");
    const std::string name = s["username"];
    // Searching back from position 0 tests for a prefix only. It must hold before the six letters
    // are cut off, since stol throws on text without a number.
    ASSERT_EQ(name.rfind("Player", 0), 0u);
    const long n = std::stol(name.substr(6));
    EXPECT_GE(n, 50000);
    EXPECT_LE(n, 1000000);
    EXPECT_EQ(s["diamonds"], Json({{"totalDiamonds", 0}, {"doubleTime", 0}}));
    EXPECT_EQ(s["stats"], Json({{"spins", 0}, {"highestRank", 0}, {"currentRank", 0}}));
    EXPECT_EQ(l.rt.scenes().getVariable("isFirstRun"), true);
    EXPECT_EQ(l.rt.switches().idleTimer(), false);
    EXPECT_EQ(l.rt.switches().statusBarVisible(), false);

    l.closeSplash();
    EXPECT_EQ(l.rt.scenes().overlayName(), "scenes.welcome");
    EXPECT_EQ(l.rt.alerts().pending(), nullptr);
}

TEST(Startup, LaterLaunchesKeepTheRecordAndResetWhatMustNotCarryOver) {
    TempDocs docs;
    { Launch(docs.dir).start(); }
    {
        engine::Files f(SLOTS_RESOURCES_DIR, docs.dir);
        Json s = Json::parse(*f.readDocument("gamestore.json"));
        s["soundeffects"] = false;
        s["freeSpins"] = 7;
        s["credits"] = 4321;
        // Only this nested field is removed, to see it filled in while totalDiamonds beside it
        // keeps its 12.
        s["diamonds"].erase("doubleTime");
        s["diamonds"]["totalDiamonds"] = 12;
        s["stats"]["spins"] = 40;
        f.writeDocumentAtomic("gamestore.json", s.dump());
    }
    Launch l(docs.dir);
    l.start();
    const Json s = l.saved();
    EXPECT_EQ(s["soundeffects"], false);
    // Free spins left from the last session, 7 here, are dropped at start-up, while credits and
    // the sound setting stay.
    EXPECT_EQ(s["freeSpins"], 0);
    EXPECT_EQ(s["credits"], 4321);
    EXPECT_EQ(s["timesplayed"], 2);
    EXPECT_EQ(s["diamonds"]["doubleTime"], 0);
    EXPECT_EQ(s["diamonds"]["totalDiamonds"], 12);
    EXPECT_EQ(l.app.sessionStartSpins, 40);
    EXPECT_TRUE(l.rt.scenes().getVariable("isFirstRun").is_null());
    EXPECT_EQ(std::count(l.log.begin(), l.log.end(), "restoreUsersData"), 0);
    l.closeSplash();
    EXPECT_NE(l.rt.scenes().overlayName(), "scenes.welcome");  // no welcome after the first run
}

TEST(Startup, ARecordFromAnotherDeviceMovesToThisOneAndIsSubmitted) {
    TempDocs docs;
    { Launch(docs.dir).start(); }
    // The first launch saved device-A in the record. This one runs as device-B, and start-up
    // notices the difference between the two.
    engine::DeviceValues other = Launch::deviceValues();
    other.identifier = "device-B";
    Launch l(docs.dir, other);
    l.start();
    EXPECT_EQ(l.rt.scenes().getVariable("swtichAccount"), true);
    EXPECT_EQ(l.rt.scenes().getVariable("oldAcountID"), "device-A");
    EXPECT_EQ(l.saved()["deviceID"], "device-B");
    auto submit = std::find(l.log.begin(), l.log.end(), "submitUsersData(false,false)");
    ASSERT_NE(submit, l.log.end());
    // Positions in the log give the order of calls: the record must be submitted before the
    // machine configs are asked for.
    EXPECT_LT(submit - l.log.begin(),
              std::find(l.log.begin(), l.log.end(), "getMachineConfigs") - l.log.begin());
}

struct RateCase {
    const char* name;
    const char* platform;
    // Counts the launch under test too, so 4 means three earlier launches and then the one
    // checked.
    int launches;
    bool alert;
};
class RateUs : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateUs, OnlyTheFourthStartOnAndroidAsks) {
    TempDocs docs;
    engine::DeviceValues v = Launch::deviceValues();
    v.platformName = GetParam().platform;
    for (int i = 1; i < GetParam().launches; ++i) Launch(docs.dir, v).start();
    Launch l(docs.dir, v);
    l.start();
    l.closeSplash();
    const engine::Alert* a = l.rt.alerts().pending();
    ASSERT_EQ(a != nullptr, GetParam().alert);
    if (!a) return;
    EXPECT_EQ(a->title, "Please rate us!");
    EXPECT_EQ(a->buttons, (std::vector<std::string>{"No Thanks :(", "Cool, lets do it"}));
    // Buttons are numbered from 1, so 2 is the one that agrees to rate and opens the rating popup.
    l.rt.alerts().answer(2);
    ASSERT_EQ(l.storePopup->shown().size(), 1u);
    EXPECT_EQ(l.storePopup->shown()[0].kind, engine::RecordingStorePopup::Shown::Kind::Rating);
}

INSTANTIATE_TEST_SUITE_P(Launches, RateUs,
                         ::testing::Values(RateCase{"FourthOnAndroid", "Android", 4, true},
                                           RateCase{"FourthOnIos", "iPhone OS", 4, false},
                                           RateCase{"FifthOnAndroid", "Android", 5, false},
                                           RateCase{"ThirdOnAndroid", "Android", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, DeveloperModeOnTheSimulatorOrForTheReservedName) {
    TempDocs docs;
    engine::DeviceValues sim = Launch::deviceValues();
    sim.isSimulator = true;
    Launch l(docs.dir, sim);
    l.start();
    // The splash is shortened from the 3000 of an ordinary launch.
    EXPECT_EQ(l.app.splashTime, 1000);
    EXPECT_TRUE(l.app.developerMode);
    EXPECT_EQ(l.rt.switches().idleTimer(), true);  // the simulator keeps its idle timer

    // The second way in needs no simulator, only a saved username equal to settings.developerName,
    // which the fixture sets to Player12345.
    TempDocs docs2;
    {
        engine::Files f(SLOTS_RESOURCES_DIR, docs2.dir);
        f.writeDocumentAtomic("gamestore.json", R"({"username": "Player12345"})");
    }
    Launch dev(docs2.dir);
    dev.start();
    EXPECT_EQ(dev.app.splashTime, 1000);
}

// The text breaks off after a key, so it cannot be parsed. Start-up then begins a new record with
// the default 1000 credits, not the 55 still legible in the text, and keeps the broken text
// unchanged under another name.
TEST(Startup, AnUnreadableStoreIsAFirstRunAndIsKeptAside) {
    TempDocs docs;
    {
        engine::Files f(SLOTS_RESOURCES_DIR, docs.dir);
        f.writeDocumentAtomic("gamestore.json", R"({"credits": 55, "username": )");
    }
    Launch l(docs.dir);
    l.start();
    EXPECT_EQ(l.rt.scenes().getVariable("isFirstRun"), true);
    EXPECT_EQ(l.saved()["credits"], 1000);
    EXPECT_EQ(l.rt.files().readDocument("gamestore.json.bad"), R"({"credits": 55, "username": )");
}
