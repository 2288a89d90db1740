// The adverts in a whole game: the watch-a-video offer at a spin's end, its strict buttons, its
// rewards and its timer; the house ad through the menu's way in and through its popup; and what the
// networks tell analytics meanwhile.
#include <gtest/gtest.h>

#include <fstream>

#include "app/Events.h"
#include "app/Screens.h"
#include "engine/platform/AdStandIns.h"
#include "engine/render/Geometry.h"
#include "scenes/AdPopups.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"
#include "utilities/Format.h"

namespace {

using scenario::Game;
constexpr int64_t kStart = 1767225600;
constexpr int kLosing = 1;  // a forced combination of the scenario machine that wins nothing

struct AdGame : Game {
    std::vector<slots::AdListenerEvent> requests;
    std::vector<slots::Json> analytics;
    engine::Subscription a, b;
    AdGame()
        : Game([](Game& g) {
              slots::registerPopups(g.rt.scenes(), g.app);
              slots::registerAdPopups(g.rt.scenes(), g.app);
              // The ad identifiers the game ships with.
              std::ifstream in(std::string(SLOTS_RESOURCES_DIR) + "/settings.json");
              g.app.settings.ads = slots::Json::parse(in)["ads"];
          }) {
        a = rt.events().on<slots::AdListenerEvent>(
            slots::kAdListener, [this](const slots::AdListenerEvent& e) { requests.push_back(e); });
        b = rt.events().on<slots::CountlyListenerEvent>(
            slots::kCountlyListener,
            [this](const slots::CountlyListenerEvent& e) { analytics.push_back(e.params); });
    }
    std::string overlay() { return rt.scenes().overlayName(); }
    int videoRequests() const {
        int n = 0;
        for (const auto& r : requests) n += r.adType == "video" && r.intent == "show";
        return n;
    }
    double videoPopupTimer() { return app.storeTable.get(slots::store::videoPopupTimer); }
    // A losing spin started with the wall clock at `at`; it ends a few seconds later.
    void spinFrom(int64_t at) {
        rt.wallClock().set(at);
        spin({kLosing, kLosing, kLosing});
        rt.advance(100);
    }
};

TEST(AdPopup, AppearsAtTheEndOfASpinOncePastItsTimer) {
    AdGame g;
    EXPECT_EQ(g.videoPopupTimer(), kStart + 60);  // a first run waits a minute
    g.rt.wallClock().set(kStart + 20);
    g.spin({kLosing, kLosing, kLosing});
    EXPECT_EQ(g.overlay(), "");
    g.rt.wallClock().set(kStart + 61);
    g.spin({kLosing, kLosing, kLosing});
    EXPECT_EQ(g.overlay(), slots::screens::kAdPopup);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);  // unlocked half a second after it opened
}

// The hot zones are strict: their edges grant nothing and leave the popup open.
TEST(AdPopup, ATapOnAZonesEdgeGrantsNothing) {
    AdGame g;
    g.spinFrom(kStart + 61);
    ASSERT_EQ(g.overlay(), slots::screens::kAdPopup);
    const double timer = g.videoPopupTimer();
    for (auto [x, y] : {std::pair{61.0, 825.0},
                        {150.0, 780.0},
                        {291.0, 825.0},
                        {150.0, 870.0},
                        {435.0, 825.0},
                        {666.0, 825.0},
                        {550.0, 780.0},
                        {363.0, 825.0}}) {
        g.rt.tap(x, y);
        g.rt.advance(100);
        EXPECT_EQ(g.overlay(), slots::screens::kAdPopup) << x << "," << y;
    }
    g.rt.advance(2000);
    EXPECT_EQ(g.videoPopupTimer(), timer);
    EXPECT_EQ(g.videoRequests(), 0);
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
    EXPECT_FALSE(g.core->isDoubleCredits());
}

TEST(AdPopup, FreeSpinsCloseItAskForTheVideoAtOnceAndBringTwentySpinsASecondAndAHalfLater) {
    AdGame g;
    g.spinFrom(kStart + 61);
    auto& vungle = dynamic_cast<engine::VungleStandIn&>(*g.rt.adNetwork("vungle"));
    g.rt.tap(436, 781);
    EXPECT_EQ(g.overlay(), "");  // closed at once
    EXPECT_EQ(g.videoRequests(), 1);
    EXPECT_TRUE(vungle.showingFullScreen());  // the first provider of the order had a video cached
    EXPECT_EQ(g.videoPopupTimer(), static_cast<double>(g.rt.wallClock().now() + 360));
    g.rt.advance(1400);
    EXPECT_EQ(g.overlay(), "");
    g.rt.advance(200);
    EXPECT_EQ(g.overlay(), slots::screens::kFreeSpins);
    ASSERT_NE(g.rt.scenes().overlay()->params().as<slots::FreeSpinsParams>(), nullptr);
    EXPECT_EQ(g.rt.scenes().overlay()->params().as<slots::FreeSpinsParams>()->count, 20);
    EXPECT_EQ(g.app.storeTable.freeSpins(), 20);
}

TEST(AdPopup, DoubleCreditsRunFiveMinutesFromASecondAndAHalfLater) {
    AdGame g;
    g.spinFrom(kStart + 61);
    g.rt.tap(290, 869);
    EXPECT_EQ(g.videoRequests(), 1);
    g.rt.advance(1400);
    EXPECT_FALSE(g.core->isDoubleCredits());
    g.rt.advance(200);
    EXPECT_TRUE(g.core->isDoubleCredits());
    EXPECT_EQ(g.app.storeTable.get(slots::store::doubleCredits),
              static_cast<double>(g.rt.wallClock().now() + 300));
    // While double credits run, no spin raises the offer, even past its timer.
    g.app.storeTable.set(slots::store::videoPopupTimer, static_cast<double>(g.rt.wallClock().now()));
    g.spinFrom(g.rt.wallClock().now() + 100);
    EXPECT_EQ(g.overlay(), "");
}

TEST(AdPopup, DeclinedAtTTheMachineCannotRaiseItAgainBeforeTPlus600) {
    AdGame g;
    const int64_t t = kStart + 61;
    g.spinFrom(t);
    g.rt.wallClock().set(t);
    g.tapId("adPopupNoThanks");
    EXPECT_EQ(g.overlay(), "");
    EXPECT_EQ(g.videoRequests(), 0);
    EXPECT_EQ(g.videoPopupTimer(), t + 600);
    g.spinFrom(t + 590);  // a spin takes less than ten seconds: it ends before the timer
    EXPECT_EQ(g.overlay(), "");
    g.spinFrom(t + 600);
    EXPECT_EQ(g.overlay(), slots::screens::kAdPopup);
    // The choice is on disk at once.
    std::ifstream saved(g.rt.files().documentPath("gamestore.json")->string());
    EXPECT_EQ(slots::Json::parse(saved)["videoPopupTimer"], t + 600);
}

// --- House ads ---------------------------------------------------------------------------------------

struct HouseAdGame : AdGame {
    HouseAdGame() {
        app.storeTable.set("machineConfig",
                           slots::Json{{"promoteApps", {{"packageID", "com.example.moon"}}}});
        app.storeTable.set("promotedApps",
                           slots::Json{{"com.example.sun", "installed"}, {"com.example.moon", "notSeen"}});
    }
    engine::RecordingStorePopup& store() {
        return dynamic_cast<engine::RecordingStorePopup&>(rt.storePopup());
    }
    int logged(const std::string& line) {
        int n = 0;
        for (const auto& l : app.log.lines()) n += l == line;
        return n;
    }
};

// The menu's entry calls openStore with the package the menu query names: 10,000 credits and an hour
// of double credits a second later, and the entry is gone the next time.
TEST(HouseAds, TheMenusWayInPaysASecondLaterAndIsGoneNextTime) {
    HouseAdGame g;
    auto package = g.app.promote->getHouseAdPackageNameMenuItem();
    ASSERT_EQ(package, "com.example.moon");
    const double credits = g.credits();
    g.app.promote->openStore(*package);
    ASSERT_EQ(g.store().shown().size(), 1u);
    EXPECT_EQ(g.store().shown()[0].packageId, "com.example.moon");
    g.rt.advance(990);
    EXPECT_EQ(g.credits(), credits);
    g.rt.advance(20);
    EXPECT_EQ(g.credits(), credits + 10000);
    EXPECT_EQ(g.app.storeTable.get(slots::store::doubleCredits),
              static_cast<double>(g.rt.wallClock().now() + 3600));
    EXPECT_EQ(g.app.storeTable.text("promotedApps.com.example.moon"), "installed");
    EXPECT_EQ(g.text("creditsText"), slots::number_format(credits + 10000, 0));
    EXPECT_EQ(g.app.promote->getHouseAdPackageNameMenuItem(), std::nullopt);
    std::ifstream saved(g.rt.files().documentPath("gamestore.json")->string());
    EXPECT_EQ(slots::Json::parse(saved)["promotedApps"]["com.example.moon"], "installed");
}

struct QueryCase {
    const char* name;
    slots::Json apps;
    const char* platform;
    bool simulator;
    std::optional<std::string> popup, menu;
};

class HouseAdQueries : public ::testing::TestWithParam<QueryCase> {};

TEST_P(HouseAdQueries, NameTheLastQualifyingPackage) {
    const QueryCase& c = GetParam();
    Game g([&c](Game& game) {
        game.rt.device().setPlatform(c.platform);
        game.rt.device().setSimulator(c.simulator);
    });
    g.app.storeTable.set("promotedApps", c.apps);
    EXPECT_EQ(g.app.promote->getHouseAdPackageNamePopup(), c.popup);
    EXPECT_EQ(g.app.promote->getHouseAdPackageNameMenuItem(), c.menu);
}

const slots::Json kApps{{"a.one", "notSeen"},  {"a.two", "notInstalled"}, {"a.three", "closed"},
                        {"a.four", "notSeen"}, {"a.five", "installed"},   {"a.six", "notInstalled"}};

INSTANTIATE_TEST_SUITE_P(
    Platforms, HouseAdQueries,
    ::testing::Values(QueryCase{"Android", kApps, "android", false, "a.four", "a.six"},
                      QueryCase{"IPhone", kApps, "ios", false, std::nullopt, std::nullopt},
                      QueryCase{"IPhoneSimulator", kApps, "ios", true, "a.four", "a.six"},
                      QueryCase{"NothingOpen", slots::Json{{"a.one", "closed"}, {"a.two", "installed"}},
                                "android", false, std::nullopt, std::nullopt},
                      QueryCase{"NotARecord", slots::Json::array({"a.one"}), "android", false, std::nullopt,
                                std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Accepting the popup: the store page, the reward a second later, and on the way back the installed
// app's icon is reported once.
TEST(HouseAds, AcceptingThePopupPaysAndTheReturnReportsTheInstall) {
    HouseAdGame g;
    ASSERT_TRUE(g.rt.scenes().showOverlay(slots::screens::kAdPromote, {.isModal = true}));
    g.rt.settle();
    EXPECT_EQ(g.logged("design event House Ad:Popup:Package:com.example.moon"), 1);
    EXPECT_EQ(
        g.logged("design event House Ad:Popup:Text:" + std::string(slots::AdPromotePopup::kDefaultMessage)),
        1);
    const double credits = g.credits();
    g.tapId("adPromoteYes");
    EXPECT_EQ(g.overlay(), "");
    EXPECT_TRUE(g.app.didTapYesOnAd);
    EXPECT_EQ(g.app.houseAdPackageID, "com.example.moon");
    EXPECT_EQ(g.logged("design event House Ad:Popup:Tapped:com.example.moon"), 1);
    EXPECT_FALSE(g.core->isDoubleCredits());
    g.rt.advance(1020);
    EXPECT_EQ(g.credits(), credits + 10000);
    // The machine heard the reward: the boost runs and the credits it shows are the store's.
    EXPECT_TRUE(g.core->isDoubleCredits());
    EXPECT_EQ(g.text("creditsText"), slots::number_format(credits + 10000, 0));
    g.rt.suspend();
    g.store().install("com.example.moon");
    g.rt.resume();
    EXPECT_EQ(g.logged("design event House Ad:Popup:Installed:com.example.moon"), 1);
    EXPECT_FALSE(g.app.didTapYesOnAd);
}

TEST(HouseAds, DecliningThePopupClosesTheOfferForGood) {
    HouseAdGame g;
    ASSERT_TRUE(g.rt.scenes().showOverlay(slots::screens::kAdPromote, {.isModal = true}));
    g.rt.settle();
    const double credits = g.credits();
    g.tapId("adPromoteNo");
    g.rt.advance(2000);
    EXPECT_EQ(g.overlay(), "");
    EXPECT_EQ(g.credits(), credits);
    EXPECT_EQ(g.app.storeTable.text("promotedApps.com.example.moon"), "closed");
    EXPECT_EQ(g.logged("design event House Ad:Popup:Closed:com.example.moon"), 1);
    EXPECT_EQ(g.app.promote->getHouseAdPackageNameMenuItem(), std::nullopt);
    EXPECT_TRUE(g.store().shown().empty());
}

// --- Analytics ---------------------------------------------------------------------------------------

// A spin's end asks for the banner (hidden meanwhile, as a minigame does); what the networks say
// about it reaches analytics with its key.
TEST(AdAnalytics, TheBannerAtASpinsEndReachesAnalytics) {
    AdGame g;
    g.rt.advance(2000);  // the banner the machine asked for at its start is up
    ASSERT_TRUE(dynamic_cast<engine::AdMobStandIn&>(*g.rt.adNetwork("admob")).showingBanner());
    g.rt.events().emit(slots::kAdListener, slots::AdListenerEvent{"banner", "hide"});
    EXPECT_FALSE(dynamic_cast<engine::AdMobStandIn&>(*g.rt.adNetwork("admob")).showingBanner());
    g.analytics.clear();
    g.spin({kLosing, kLosing, kLosing});
    g.rt.advance(100);
    bool banner = false;
    for (const auto& a : g.analytics)
        banner =
            banner || (a["key"] == "Ads:displayed" && a["segmentation"]["typeOverall"] == "admob:banner");
    EXPECT_TRUE(banner);
    EXPECT_TRUE(dynamic_cast<engine::AdMobStandIn&>(*g.rt.adNetwork("admob")).showingBanner());
}

// --- The banner and the window's band ----------------------------------------------------------------

// A window taller than 9:16 by the banner's height gives the banner the band below the canvas: none
// of the machine is covered, a tap on the banner stays the banner's, and SPIN's foot, just above the
// band, spins. A 9:16 window has the banner over the canvas's bottom edge, over SPIN's foot, and a
// tap there is the banner's; SPIN above it still spins. (The scripted AdMob draws nothing: its banner
// is put on the screen as the window's AdMob puts it.)
TEST(BannerBand, InTheBandTheBannerCoversNothingAndSpinStillSpins) {
    AdGame g;
    g.rt.advance(2000);  // the banner the machine asked for at its start is up
    ASSERT_TRUE(dynamic_cast<engine::AdMobStandIn&>(*g.rt.adNetwork("admob")).showingBanner());
    g.rt.adScreen().showBanner("AdMob test banner");
    auto spinAt = [&](double x, double y) {
        g.nextResult({kLosing, kLosing, kLosing});
        g.rt.tap(x, y);
        const bool spun = g.core->boolean.areReelsSpinning;
        g.playOut();
        g.rt.advance(500);
        return spun;
    };
    engine::DisplayObject* spinButton = g.find("spinButton");
    ASSERT_NE(spinButton, nullptr);
    const engine::Bounds spin = spinButton->contentBounds();
    const double x = (spin.xMin + spin.xMax) / 2, foot = std::min(spin.yMax, 1280.0) - 8;
    ASSERT_GT(foot, 1180) << "SPIN reaches down to where the banner stands over the canvas";

    g.rt.setBand(engine::Letterbox::forOutput(720, 1380).band);
    g.rt.stepFrame();
    engine::DisplayObject* banner = g.find("adBannerBody");
    ASSERT_NE(banner, nullptr);
    const engine::Bounds ad = banner->contentBounds();
    EXPECT_GE(ad.yMin, 1280) << "below the canvas";
    EXPECT_NEAR(ad.yMax, 1380, 1e-9) << "at the window's bottom edge";
    EXPECT_FALSE(spinAt(x, (ad.yMin + ad.yMax) / 2)) << "a tap on the banner is the banner's";
    EXPECT_TRUE(spinAt(x, foot)) << "SPIN's foot, just above the band";

    g.rt.setBand(0);  // resized to 9:16
    g.rt.stepFrame();
    banner = g.find("adBannerBody");
    ASSERT_NE(banner, nullptr);
    EXPECT_NEAR(banner->contentBounds().yMin, 1180, 1e-9) << "over the canvas's bottom edge";
    EXPECT_FALSE(spinAt(x, foot)) << "SPIN's foot under the banner";
    EXPECT_TRUE(spinAt(x, (spin.yMin + 1180) / 2)) << "SPIN above the banner";
}

}  // namespace
