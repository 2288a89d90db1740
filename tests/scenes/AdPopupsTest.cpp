// The two advert popups over the fake machine: where their pieces stand, what a tap does, what they
// report, and the house ad's picture read only from the documents folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Events.h"
#include "app/Screens.h"
#include "scenes/AdPopups.h"
#include "services/ads/HouseAds.h"
#include "tests/scenes/PopupTestSupport.h"

using namespace popuptest;

namespace {

using Lines = std::vector<std::string>;

// These tests open the video offer or the house ad over the fake machine, tap it, move the virtual
// clock on, and read back what happened. The results are kept in three places: the calls made on
// the machine, the design events in the app's log, and the store table. The fixture registers the
// popups and installs the house-ad service before a test opens anything. A house-ad test writes
// its configuration first, because the popup reads it on opening, and copies any picture before
// that.
struct AdPopups : PopupFixture {
    AdPopups() {
        slots::registerAdPopups(rt.scenes(), app);
        app.promote = std::make_unique<slots::HouseAds>(app);
    }
    // Takes the log lines that start with the 13-character prefix and cuts it off. The log is not
    // emptied between popups, so the list grows over a test: back() is the newest event and
    // front() the first of the run.
    Lines designEvents() {
        Lines out;
        for (const auto& l : app.log.lines())
            if (l.rfind("design event ", 0) == 0) out.push_back(l.substr(13));
        return out;
    }
    engine::DisplayObject* find(const std::string& id) { return rt.stage().root().findById(id); }
    // Taps the centre of the drawn bounds, so the object's anchor does not matter. A failed ASSERT
    // leaves this helper only; the calling test goes on.
    void tapMiddle(const std::string& id) {
        engine::DisplayObject* o = find(id);
        ASSERT_NE(o, nullptr) << id;
        const engine::Bounds b = o->contentBounds();
        rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Replaces the whole machineConfig and puts the moon package back to "notSeen", so a test that
    // calls it again starts from an unanswered offer.
    void config(slots::Json promoteApps) {
        app.storeTable.set("machineConfig", slots::Json{{"promoteApps", std::move(promoteApps)}});
        app.storeTable.set("promotedApps", slots::Json{{"com.example.moon", "notSeen"}});
    }
    // A picture of 640 x 900 from the game's own, put in the documents folder as the server's file.
    void housePicture(const std::string& name) {
        auto to = rt.files().documentPath(name);
        // The path may be missing, so it is checked before it is dereferenced below.
        ASSERT_TRUE(to);
        std::filesystem::copy_file(std::string(SLOTS_RESOURCES_DIR) + "/images/welcome.png", *to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

// --- The watch-a-video offer ----------------------------------------------------------------------

struct ZoneCase {
    double x, y;
    const char* zone;  // "" for none
};

TEST(AdPopupZones, AreStrictOnEveryEdge) {
    const ZoneCase cases[] = {{62, 781, "doubleCredits"},
                              {290.5, 869.5, "doubleCredits"},
                              {61, 800, ""},
                              {291, 800, ""},
                              {150, 780, ""},
                              {150, 870, ""},
                              {436, 800, "freeSpins"},
                              {665.5, 869.5, "freeSpins"},
                              {435, 800, ""},
                              {666, 800, ""},
                              {363, 825, ""},
                              {500, 700, ""}};
    for (const auto& c : cases) {
        const auto zone = slots::AdPopup::zoneAt(c.x, c.y);
        EXPECT_EQ(zone ? idName(slots::kPowerupKinds, *zone) : "", c.zone) << c.x << "," << c.y;
    }
}

TEST_F(AdPopups, TheOfferStandsWhereItsArtworkSaysAndSwallowsEveryOtherTouch) {
    open(slots::screens::kAdPopup);
    const engine::Bounds art = find("adPopupArt")->contentBounds();
    EXPECT_EQ(art.xMin, 20);
    EXPECT_EQ(art.yMin, 300);
    // From 20 to 700 on a canvas 720 wide, which leaves the same 20 at both sides.
    EXPECT_EQ(art.width(), 680);
    const engine::Bounds no = find("adPopupNoThanks")->contentBounds();
    EXPECT_EQ((no.xMin + no.xMax) / 2, 360);
    EXPECT_EQ((no.yMin + no.yMax) / 2, 960);
    rt.tap(360, 1200);  // below the popup: the dim layer takes it
    rt.tap(360, 400);   // on the artwork, outside its buttons: nothing
    // Longer than the 1500 ms a choice takes to be granted, so a tap wrongly taken as a choice
    // would show up in the calls.
    rt.advance(2000);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_FALSE(overlayGone());
    // The logged position proves that the touch on the artwork reached the popup and was turned
    // down there, not lost on the way.
    EXPECT_NE(std::find(app.log.lines().begin(), app.log.lines().end(), "ad popup tapped at 360, 400"),
              app.log.lines().end());
}

TEST_F(AdPopups, AChoiceIsHandedToTheMachineAtOnceToStartASecondAndAHalfAfterThePopupHasGone) {
    open(slots::screens::kAdPopup);
    std::vector<slots::AdListenerEvent> requests;
    auto heard = rt.events().on<slots::AdListenerEvent>(
        slots::kAdListener, [&](const slots::AdListenerEvent& e) { requests.push_back(e); });
    rt.tap(150, 825);
    rt.settle();
    EXPECT_TRUE(overlayGone());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].adType, "video");
    EXPECT_EQ(requests[0].intent, "show");
    EXPECT_EQ(app.storeTable.get(slots::store::videoPopupTimer),
              static_cast<double>(rt.wallClock().now() + 360));
    // Handed over at once, to start a second and a half later: the machine stays locked meanwhile.
    EXPECT_EQ(calls, Lines{"runPowerupItem doubleCredits after 1500"});
}

// --- The house ad ----------------------------------------------------------------------------------

TEST_F(AdPopups, TheHouseAdsTextFormAsksTheConfigurationsQuestionAndAcceptingPaysASecondLater) {
    config({{"packageID", "com.example.moon"}, {"popupText", "Try our moon game?"}});
    open(slots::screens::kAdPromote);
    EXPECT_EQ(designEvents(),
              (Lines{"House Ad:Popup:Package:com.example.moon", "House Ad:Popup:Text:Try our moon game?"}));
    const engine::Bounds panel = find("adPromotePanel")->contentBounds();
    EXPECT_EQ(panel.width(), 675);
    EXPECT_EQ(panel.height(), 400);
    EXPECT_LT(find("adPromoteNo")->contentBounds().xMax, 360);   // declining on the left
    EXPECT_GT(find("adPromoteYes")->contentBounds().xMin, 360);  // accepting on the right
    tapMiddle("adPromoteYes");
    rt.settle();
    EXPECT_TRUE(overlayGone());
    EXPECT_TRUE(app.didTapYesOnAd);
    EXPECT_EQ(app.houseAdPackageID, "com.example.moon");
    auto& store = dynamic_cast<engine::RecordingStorePopup&>(rt.storePopup());
    ASSERT_EQ(store.shown().size(), 1u);
    EXPECT_EQ(store.shown()[0].packageId, "com.example.moon");
    // The reward reaches whatever machine is up as app-wide events: the boost, then the fields.
    Lines heard;
    engine::Scope listening;
    rt.on<slots::DoubleCreditsRewardEvent>(
        listening, slots::kDoubleCreditsReward, [&](const slots::DoubleCreditsRewardEvent& e) {
            heard.push_back("doubleCredits " + std::to_string(int(e.seconds)));
        });
    rt.on<slots::StoreChangedEvent>(listening, slots::kStoreChanged, [&](const slots::StoreChangedEvent& e) {
        heard.push_back(e.everything ? "everything" : "textFields");
    });
    const double credits = app.storeTable.credits();
    rt.advance(1020);
    EXPECT_EQ(app.storeTable.credits(), credits + 10000);
    EXPECT_EQ(heard, (Lines{"doubleCredits 3600", "textFields"}));
    EXPECT_EQ(app.storeTable.text("promotedApps.com.example.moon"), "installed");
    EXPECT_EQ(designEvents().back(), "House Ad:Popup:Tapped:com.example.moon");
}

TEST_F(AdPopups, TheHouseAdsPictureIsFittedWithoutGrowingAndItsCloseButtonDeclines) {
    housePicture("moon-ad.png");
    config({{"packageID", "com.example.moon"}, {"image", "moon-banner-v2"}, {"filename", "moon-ad.png"}});
    open(slots::screens::kAdPromote);
    EXPECT_EQ(designEvents(),
              (Lines{"House Ad:Popup:Package:com.example.moon", "House Ad:Popup:Image:moon-banner-v2"}));
    const engine::Bounds pic = find("adPromoteImage")->contentBounds();
    EXPECT_NEAR(pic.height(), 640, 0.01);  // 50 % of the canvas's height binds first
    // The 640 x 900 picture is scaled by 640 / 900, about 0.711, which makes it about 455 wide.
    EXPECT_NEAR(pic.width(), 640 * 640.0 / 900, 0.01);
    EXPECT_NEAR((pic.xMin + pic.xMax) / 2, 360, 0.01);
    const engine::Bounds close = find("adPromoteClose")->contentBounds();
    // The unit is 3 % of the canvas's width, 21.6, so the hit square is 108 wide and reaches 54
    // from its centre at the picture's top right corner.
    const double u = 0.03 * 720;
    EXPECT_NEAR(close.width(), 5 * u, 0.01);  // the invisible hit square around the X
    EXPECT_NEAR((close.xMin + close.xMax) / 2, pic.xMax, 0.01);
    EXPECT_NEAR((close.yMin + close.yMax) / 2, pic.yMin, 0.01);
    // The tap lies 43.2 from the corner on both axes, within the square's 54.
    rt.tap(pic.xMax + 2 * u, pic.yMin - 2 * u);  // inside the square, outside the little circle
    rt.settle();
    EXPECT_TRUE(overlayGone());
    EXPECT_EQ(app.storeTable.text("promotedApps.com.example.moon"), "closed");
    EXPECT_EQ(designEvents().back(), "House Ad:Popup:Closed:com.example.moon");
    EXPECT_FALSE(app.didTapYesOnAd);
}

// A picture that is not in the documents folder, or a file name that would lead out of it, closes the
// popup 10 ms after it opened with the error event; the offer stays as it was.
TEST_F(AdPopups, AHouseAdPictureNotInTheDocumentsClosesThePopup) {
    // The cases are a file that does not exist, a relative path out of the folder, an absolute
    // path, and a file that exists but holds no picture.
    for (const char* file : {"missing.png", "../images/welcome.png", "/etc/hostname", "notapicture.png"}) {
        auto to = rt.files().documentPath("notapicture.png");
        std::ofstream(*to) << "not a picture";
        config({{"packageID", "com.example.moon"}, {"image", "moon"}, {"filename", file}});
        open(slots::screens::kAdPromote);
        // The error is reported while the popup opens, before the clock moves on to the timer that
        // closes it.
        EXPECT_EQ(designEvents().back(), "House Ad:Error:Image Not Downloaded:com.example.moon") << file;
        EXPECT_EQ(find("adPromoteImage"), nullptr) << file;
        rt.advance(50);
        EXPECT_TRUE(overlayGone()) << file;
        EXPECT_EQ(app.storeTable.text("promotedApps.com.example.moon"), "notSeen");
    }
}

// A configuration naming no package opens nothing; the package is read again the next time.
TEST_F(AdPopups, TheHouseAdsPackageIsReadOnceAndWithoutOneThereIsNoOffer) {
    // The empty braces give a JSON null, so there is no packageID to find.
    config({});
    open(slots::screens::kAdPromote);
    rt.advance(50);
    EXPECT_TRUE(overlayGone());
    EXPECT_TRUE(designEvents().empty());
    // Nothing was kept from the first attempt, so the second opening finds the package.
    config({{"packageID", "com.example.moon"}});
    open(slots::screens::kAdPromote);
    EXPECT_EQ(designEvents().front(), "House Ad:Popup:Package:com.example.moon");
}

TEST_F(AdPopups, TheHouseAdsPackageStaysTheFirstOneReadForTheRun) {
    config({{"packageID", "com.example.moon"}});
    open(slots::screens::kAdPromote);
    tapMiddle("adPromoteNo");
    rt.settle();
    // Only the configuration changes here. The popup still offers the moon package, and shows the
    // default message because no popupText is given.
    config({{"packageID", "com.example.sun"}});
    open(slots::screens::kAdPromote);
    EXPECT_EQ(designEvents().back(),
              "House Ad:Popup:Text:" + std::string(slots::AdPromotePopup::kDefaultMessage));
    EXPECT_EQ(designEvents()[designEvents().size() - 2], "House Ad:Popup:Package:com.example.moon");
}

}  // namespace
