/*
 * Plays adverts on command, so a test decides which loads succeed and when an advert closes. Calls
 * queue their events and update() hands them to the listener in order. Loaded and showing states
 * are tracked per kind: a rewarded advert is spent by showing it, while a banner remains loaded.
 */
#include <gtest/gtest.h>

#include "engine/platform/ScriptedAdNetwork.h"

namespace {

using engine::AdEvent;
using engine::AdKind;

TEST(ScriptedAdNetwork, LoadsShowsAndClosesOnCommandWithEventsOnUpdate) {
    engine::ScriptedAdNetwork admob("admob");
    std::vector<std::string> events;
    admob.init({.appId = "app~1", .appSignature = "secret"}, [&](const AdEvent& e) {
        events.push_back(e.provider + " " + e.phase + (e.type.empty() ? "" : " " + e.type) +
                         (e.isError ? " !" : ""));
    });
    // Set before the load, so the interstitial request below comes back as a failure while the
    // rewarded one succeeds.
    admob.setLoadsSucceed(AdKind::Interstitial, false);
    admob.load(AdKind::RewardedVideo, "unit/v");
    admob.load(AdKind::Interstitial, "unit/i");
    EXPECT_TRUE(events.empty());  // nothing from inside the calls
    EXPECT_FALSE(admob.isLoaded(AdKind::RewardedVideo));
    admob.update();
    EXPECT_TRUE(admob.isLoaded(AdKind::RewardedVideo));
    EXPECT_FALSE(admob.isLoaded(AdKind::Interstitial));

    // Three calls are queued before one update, so this also checks order: the failed show is
    // reported first, then displayed, reward and closed for the video.
    admob.show(AdKind::Interstitial);  // not loaded: an error, nothing shows
    admob.show(AdKind::RewardedVideo);
    EXPECT_FALSE(admob.isLoaded(AdKind::RewardedVideo));  // used up
    admob.closeShown();
    admob.update();
    // The two equal interstitial failures have different causes: the first answers load(), the
    // second answers show().
    EXPECT_EQ(events, (std::vector<std::string>{"admob init", "admob loaded rewardedVideo",
                                                "admob failed interstitial !", "admob failed interstitial !",
                                                "admob displayed rewardedVideo", "admob reward rewardedVideo",
                                                "admob closed rewardedVideo"}));
    // Holds the game's own calls in order. Test controls such as setLoadsSucceed() and
    // closeShown() are not in it.
    EXPECT_EQ(admob.calls(),
              (std::vector<std::string>{"init", "load rewardedVideo unit/v", "load interstitial unit/i",
                                        "show interstitial", "show rewardedVideo"}));
    EXPECT_EQ(admob.initAppId(), "app~1");
}

TEST(ScriptedAdNetwork, BannerStaysCachedWhileShownUntilHidden) {
    engine::ScriptedAdNetwork net("admob");
    int displayed = 0;
    net.init({}, [&](const AdEvent& e) { displayed += e.phase == "displayed"; });
    // Puts a banner in place without a load request, so the test can go straight to showing it.
    net.makeLoaded(AdKind::Banner);
    net.show(AdKind::Banner);
    net.update();
    EXPECT_EQ(displayed, 1);
    EXPECT_TRUE(net.isLoaded(AdKind::Banner));
    EXPECT_EQ(net.showing(), AdKind::Banner);
    net.hide();
    EXPECT_FALSE(net.showing());
}

}  // namespace
