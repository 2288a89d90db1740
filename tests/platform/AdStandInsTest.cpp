// The ad networks' stand-ins: each keeps its network's calls and speaks its network's events, only
// on update, on the clock it is given; the desktop form fills by itself and puts what shows on the
// AdScreen, where the player's close comes back as the network's own closing events.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "engine/platform/AdStandIns.h"

namespace {

using namespace engine;
using Form = AdStandIn::Form;

std::string line(const AdEvent& e) {
    std::string s = e.name + "/" + e.provider + " " + e.phase + (e.type.empty() ? "" : ":" + e.type);
    if (e.isError) s += " error(" + e.response + ")";
    if (e.isCompletedView) s += *e.isCompletedView ? " completed" : " cut short";
    if (e.wasCallToActionClicked) s += *e.wasCallToActionClicked ? " clicked" : " not clicked";
    return s;
}

using Lines = std::vector<std::string>;

// One advert's life on each network: started, a load that does not fill, a show before anything is
// cached (told before the load asked with it settles), a show, a click and the close after the advert
// played to its end, each in the network's own words.
struct Life {
    const char* name;
    std::function<void(AdNetwork&, const AdListener&)> init, load, show;
    const char* adType;
    Lines events;
    friend void PrintTo(const Life& l, std::ostream* os) { *os << l.name; }
};

class NetworkLife : public ::testing::TestWithParam<Life> {};

TEST_P(NetworkLife, IsToldInTheNetworksOwnEventsAndOnlyOnUpdate) {
    const Life& life = GetParam();
    auto nets = adStandIns(Form::Scripted);
    AdNetwork* net = nullptr;
    for (auto& n : nets)
        if (n->name() == std::string(life.name)) net = n.get();
    ASSERT_NE(net, nullptr);
    auto* standIn = dynamic_cast<AdStandIn*>(net);
    Lines heard;
    const AdListener listener = [&](const AdEvent& e) { heard.push_back(line(e)); };
    life.show(*net, listener);  // before init: nobody to tell
    life.init(*net, listener);
    standIn->setFills(life.adType, false, "No fill");
    life.load(*net, listener);
    EXPECT_TRUE(heard.empty());  // nothing from inside a call
    net->update(0);
    standIn->setFills(life.adType, true);
    life.show(*net, listener);  // nothing cached
    life.load(*net, listener);
    net->update(16);
    EXPECT_TRUE(standIn->ready(life.adType));
    life.show(*net, listener);
    EXPECT_FALSE(standIn->ready(life.adType));  // a full-screen advert is used up
    standIn->clickShown();
    standIn->closeShown(true);
    net->update(32);
    EXPECT_EQ(heard, life.events);
    EXPECT_FALSE(standIn->showingFullScreen());
}

INSTANTIATE_TEST_SUITE_P(
    Networks, NetworkLife,
    ::testing::Values(
        Life{"admob",
             [](AdNetwork& n, const AdListener& l) { dynamic_cast<AdMob&>(n).init("app~1", l); },
             [](AdNetwork& n, const AdListener&) { dynamic_cast<AdMob&>(n).load("rewardedVideo", "unit/v"); },
             [](AdNetwork& n, const AdListener&) { dynamic_cast<AdMob&>(n).show("rewardedVideo"); },
             "rewardedVideo",
             {"adsRequest/admob init", "adsRequest/admob failed:rewardedVideo error(No fill)",
              "adsRequest/admob failed:rewardedVideo error(No ad loaded)",
              "adsRequest/admob loaded:rewardedVideo", "adsRequest/admob displayed:rewardedVideo",
              "adsRequest/admob clicked:rewardedVideo", "adsRequest/admob reward:rewardedVideo",
              "adsRequest/admob closed:rewardedVideo"}},
        Life{"applovin",
             [](AdNetwork& n, const AdListener& l) { dynamic_cast<AppLovin&>(n).init("key", false, l); },
             [](AdNetwork& n, const AdListener&) { dynamic_cast<AppLovin&>(n).load("interstitial"); },
             [](AdNetwork& n, const AdListener&) { dynamic_cast<AppLovin&>(n).show("interstitial"); },
             "interstitial",
             {"adsRequest/applovin init", "adsRequest/applovin failed:interstitial error(No fill)",
              "adsRequest/applovin failed:interstitial error(No ad loaded)",
              "adsRequest/applovin loaded:interstitial", "adsRequest/applovin displayed:interstitial",
              "adsRequest/applovin clicked:interstitial", "adsRequest/applovin hidden:interstitial"}},
        Life{"chartboost",
             [](AdNetwork& n, const AdListener& l) { dynamic_cast<Chartboost&>(n).init("cb", "sig", l); },
             [](AdNetwork& n, const AdListener&) { dynamic_cast<Chartboost&>(n).load("interstitial"); },
             [](AdNetwork& n, const AdListener&) { dynamic_cast<Chartboost&>(n).show("interstitial"); },
             "interstitial",
             {"chartboost/ init", "chartboost/ failed:interstitial error(No fill)",
              "chartboost/ failed:interstitial error(No ad loaded)", "chartboost/ loaded:interstitial",
              "chartboost/ willDisplay:interstitial", "chartboost/ displayed:interstitial",
              "chartboost/ clicked:interstitial", "chartboost/ closed:interstitial"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Vungle, through the generic ads interface, caches one video by itself once started and again after
// each is closed; it is available only while it is the current provider, and says what happened in
// the event's type.
TEST(VungleStandIn, CachesByItselfAndTellsTheViewAndTheEnd) {
    VungleStandIn vungle;
    Lines heard;
    vungle.init("vungle", "tarkelslots", [&](const AdEvent& e) { heard.push_back(line(e)); });
    EXPECT_FALSE(vungle.isAdAvailable());
    vungle.update(0);
    EXPECT_FALSE(vungle.isAdAvailable());  // cached, but not the current provider yet
    vungle.setCurrentProvider("vungle");
    EXPECT_TRUE(vungle.isAdAvailable());
    vungle.show("interstitial", {.isAnimated = false, .isAutoRotation = true});
    EXPECT_FALSE(vungle.isAdAvailable());
    vungle.closeShown(false);         // cut short, nothing tapped
    vungle.show("interstitial", {});  // nothing cached yet: an error
    vungle.update(16);
    EXPECT_TRUE(vungle.isAdAvailable());  // the next one cached by itself
    EXPECT_EQ(heard, (Lines{"adsRequest/vungle :cachedAdAvailable", "adsRequest/vungle :adStart",
                            "adsRequest/vungle :adView cut short", "adsRequest/vungle :adEnd not clicked",
                            "adsRequest/vungle :adStart error(No ad loaded)",
                            "adsRequest/vungle :cachedAdAvailable"}));
    EXPECT_EQ(Lines(vungle.calls().begin(), vungle.calls().end()),
              (Lines{"init vungle tarkelslots", "setCurrentProvider vungle",
                     "show interstitial still autoRotation", "show interstitial animated fixed"}));
}

// Delays and events sent by hand fall due on the clock the runtime pumps with.
TEST(AdStandIn, LoadsAndSentEventsFallDueOnTheirTime) {
    AdMobStandIn admob;
    Lines heard;
    admob.init("app", [&](const AdEvent& e) { heard.push_back(line(e)); });
    admob.update(0);
    admob.setLoadDelay(1000);
    admob.load("banner", "unit/b");
    AdEvent odd;
    odd.provider = "admob";
    odd.phase = "refreshed";
    odd.type = "banner";
    admob.send(odd, 500);
    admob.update(499);
    EXPECT_EQ(heard, Lines{"adsRequest/admob init"});
    admob.update(500);
    EXPECT_FALSE(admob.isLoaded("banner"));
    admob.update(1000);
    EXPECT_TRUE(admob.isLoaded("banner"));
    admob.show("banner");
    admob.show("banner");  // a banner stays cached while it shows
    EXPECT_TRUE(admob.showingBanner());
    admob.hide();
    EXPECT_FALSE(admob.showingBanner());
    admob.update(1016);
    EXPECT_EQ(heard, (Lines{"adsRequest/admob init", "adsRequest/admob refreshed:banner",
                            "adsRequest/admob loaded:banner", "adsRequest/admob displayed:banner",
                            "adsRequest/admob displayed:banner"}));
}

TEST(AdStandIn, AListenerThatThrowsLosesNoEventDueNowOrLater) {
    AdMobStandIn admob;
    Lines heard;
    admob.init("app", [&](const AdEvent& e) {
        heard.push_back(e.phase);
        if (e.phase == "init") throw std::runtime_error("listener failed");
    });
    AdEvent e;
    e.provider = "admob";
    for (const char* phase : {"refreshed", "later"}) {
        e.phase = phase;
        admob.send(e, e.phase == "later" ? 500 : 0);
    }
    EXPECT_THROW(admob.update(0), std::runtime_error);  // once the walk is done
    EXPECT_EQ(heard, (Lines{"init", "refreshed"}));
    admob.update(500);
    EXPECT_EQ(heard, (Lines{"init", "refreshed", "later"}));
}

// The desktop form fills by itself and draws what shows: the video's close comes only after its
// countdown, and a close before the end is a video cut short (no reward).
TEST(AdStandIn, TheDesktopFormShowsTestAdvertsThePlayerCloses) {
    AdScreen screen;
    Lines log, heard;
    AdMobStandIn admob(Form::Desktop, [&](const std::string& l) { log.push_back(l); });
    ChartboostStandIn chartboost(Form::Desktop, [&](const std::string& l) { log.push_back(l); });
    admob.attach(screen);
    chartboost.attach(screen);
    auto listen = [&](const AdEvent& e) { heard.push_back(line(e)); };
    admob.init("app~1", listen);
    chartboost.init("cb-app", "0123456789abcdef-secret-signature", listen);
    EXPECT_TRUE(chartboost.hadSignature());
    admob.load("rewardedVideo", "unit/v");
    admob.load("banner", "unit/b");
    admob.update(AdStandIn::kDesktopFillMs - 1);
    EXPECT_FALSE(admob.isLoaded("rewardedVideo"));
    admob.update(AdStandIn::kDesktopFillMs);
    ASSERT_TRUE(admob.isLoaded("rewardedVideo"));
    admob.show("banner");
    EXPECT_EQ(screen.banner(), "AdMob test banner");
    admob.show("rewardedVideo");
    ASSERT_NE(screen.fullScreen(), nullptr);
    EXPECT_EQ(screen.fullScreen()->network, "AdMob");
    EXPECT_EQ(screen.fullScreen()->kind, "video");
    EXPECT_EQ(screen.fullScreen()->countdownMs, AdStandIn::kDesktopVideoMs);
    screen.close(AdStandIn::kDesktopFillMs + 1000);  // before the end: cut short
    EXPECT_EQ(screen.fullScreen(), nullptr);
    admob.hide();
    EXPECT_FALSE(screen.banner());
    admob.update(AdStandIn::kDesktopFillMs + 1016);
    EXPECT_EQ(heard.back(), "adsRequest/admob closed:rewardedVideo");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "adsRequest/admob reward:rewardedVideo"), 0);
    for (const auto& l : log) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
    EXPECT_EQ(log.front(), "ads admob: init app~1");
}

}  // namespace
