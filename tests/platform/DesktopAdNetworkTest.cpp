/*
 * Runs one session against the desktop advert network and compares two records of it: the events
 * its listener hears and the lines it sends to the log sink. Calls made after init() queue their
 * answers, and an update() hands over what was queued before it began, so a load made from inside
 * the listener is answered one update later.
 */
#include <gtest/gtest.h>

#include "engine/platform/DesktopAdNetwork.h"

namespace {

using engine::AdEvent;
using engine::AdKind;

// Flattens an event to one string, so a failure reads "vungle failed interstitial error no ad
// loaded" and an init event, with no type, is just "vungle init".
std::string line(const AdEvent& e) {
    return e.provider + " " + e.phase + (e.type.empty() ? "" : " " + e.type) + (e.isError ? " error " : "") +
           e.response;
}

// Desktops have no advert SDK: the network starts, never fills, and the game hears that on update(),
// never from inside the call.
TEST(DesktopAdNetwork, StartsButNeverFillsAndAnswersOnUpdate) {
    std::vector<std::string> log, events;
    engine::DesktopAdNetwork net("vungle", [&](const std::string& l) { log.push_back(l); });
    EXPECT_EQ(net.name(), "vungle");
    net.load(AdKind::Interstitial, "before-init");  // nobody to ask yet: no answer
    net.init({"app-id-1", "very-secret-signature", true}, [&](const AdEvent& e) {
        events.push_back(line(e));
        if (e.phase == "init") net.load(AdKind::RewardedVideo, "unit-7");  // answered next update
    });
    EXPECT_TRUE(events.empty());
    net.update();
    EXPECT_EQ(events, std::vector<std::string>{"vungle init"});
    net.update();
    net.show(AdKind::Interstitial);
    net.hide();
    EXPECT_FALSE(net.isLoaded(AdKind::RewardedVideo));
    net.update();
    net.update();
    // Two updates after show() still give one answer to it, and hide() raises no event.
    EXPECT_EQ(events, (std::vector<std::string>{"vungle init", "vungle failed rewardedVideo error no fill",
                                                "vungle failed interstitial error no ad loaded"}));
    EXPECT_EQ(log, (std::vector<std::string>{"ads vungle: load interstitial before-init", "ads vungle: init",
                                             "ads vungle: load rewardedVideo unit-7",
                                             "ads vungle: show interstitial", "ads vungle: hide"}));
    for (const auto& l : log) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
}

}  // namespace
