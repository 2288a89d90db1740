// Long play with the adverts, every 100 ms whatever is on screen, on the shipped machine and ad
// settings. The watch-a-video offer comes up whenever its timer has passed (the clock jumps ahead
// now and then), and the player answers it at the earliest moment in every way it can be answered;
// the networks' adverts are closed, clicked or left up; the house-ad popup is opened among spins in
// each of its forms and answered. Every spin must end, every overlay close, every offer be granted
// once, and the machine never stay locked.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/Events.h"
#include "app/Screens.h"
#include "engine/platform/AdStandIns.h"
#include "scenes/AdPopups.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;
using scenario::MachineSetup;

void setUp(Game& g) {
    slots::registerPopups(g.rt.scenes(), g.app);
    slots::registerAdPopups(g.rt.scenes(), g.app);
    std::ifstream in(std::string(SLOTS_RESOURCES_DIR) + "/settings.json");
    g.app.settings.ads = slots::Json::parse(in)["ads"];
}

// Answers whatever the payout chain raised, as a player who wants to get on.
void answerOthers(Game& g) {
    const std::string overlay = g.rt.scenes().overlayName();
    if (overlay == slots::screens::kLevelUp) g.tapId("levelUpOk");
    if (overlay == slots::screens::kGiftPopup) g.tapId(g.find("giftClosed") ? "giftClosed" : "giftOpened");
}

// Closes or clicks what a network shows, now and then.
void playWithAdverts(Game& g, engine::Random& choice) {
    for (const char* name : engine::kGameAdNetworks) {
        auto* net = dynamic_cast<engine::AdStandIn*>(g.rt.adNetwork(name));
        if (!net || !net->showingFullScreen()) continue;
        switch (choice.uniformInt(1, 4)) {
            case 1:
                net->clickShown();
                break;
            case 2:
                net->closeShown(choice.uniformInt(0, 1) == 1);
                break;
            default:
                break;  // left up a while
        }
    }
}

TEST(SoakAdPopup, EveryOfferIsAnsweredGrantedOnceAndEverySpinEnds) {
    scenario::FilesInMemory inMemory;
    Game g(setUp, MachineSetup{"tarkel"});
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.rt.random().seed(9);
    engine::Random choice(31);
    std::vector<slots::AdListenerEvent> videos;
    auto heard =
        g.rt.events().on<slots::AdListenerEvent>(slots::kAdListener, [&](const slots::AdListenerEvent& e) {
            if (e.adType == "video") videos.push_back(e);
        });
    int offers = 0, chosen = 0, declined = 0, freeSpinOffers = 0, doubleOffers = 0;
    bool offerUp = false;
    double lastTimer = g.app.storeTable.get(slots::store::videoPopupTimer);
    for (int step = 0; step < 6000; ++step) {
        if (g.app.storeTable.credits() < 1e6) g.app.storeTable.setCredits(1e9);
        if (choice.uniformInt(1, 60) == 1) g.rt.wallClock().set(g.rt.wallClock().now() + 700);
        const bool up = g.rt.scenes().overlayName() == slots::screens::kAdPopup;
        if (up && !offerUp) {
            ++offers;
            // Never while double credits run, and only past its timer.
            EXPECT_FALSE(g.core->isDoubleCredits()) << step;
            EXPECT_GT(static_cast<double>(g.rt.wallClock().now()), lastTimer) << step;
        }
        offerUp = up;
        if (up) {
            switch (choice.uniformInt(1, 6)) {
                case 1:
                    g.rt.tap(choice.uniformInt(62, 290), choice.uniformInt(781, 869));
                    ++chosen, ++doubleOffers;
                    break;
                case 2:
                    g.rt.tap(choice.uniformInt(436, 665), choice.uniformInt(781, 869));
                    ++chosen, ++freeSpinOffers;
                    break;
                case 3:
                    g.tapId("adPopupNoThanks");
                    ++declined;
                    break;
                case 4:
                    g.rt.tap(choice.uniformInt(0, 719),
                             choice.uniformInt(0, 1279));  // anywhere: often nothing
                    if (g.rt.scenes().overlayName() != slots::screens::kAdPopup) {
                        // It landed on a zone or on "no thanks": count what it was.
                        const double timer = g.app.storeTable.get(slots::store::videoPopupTimer);
                        if (timer == static_cast<double>(g.rt.wallClock().now() + 600))
                            ++declined;
                        else
                            ++chosen;
                    }
                    break;
                default:
                    break;  // the player looks a while
            }
            if (g.rt.scenes().overlayName() != slots::screens::kAdPopup) {
                lastTimer = g.app.storeTable.get(slots::store::videoPopupTimer);
                offerUp = false;
            }
        } else if (g.rt.scenes().overlayName().empty()) {
            g.tapId("spinButton");
        } else {
            answerOthers(g);
        }
        playWithAdverts(g, choice);
        g.rt.advance(100);
    }
    for (double t = 0;
         t < 600000 && (g.core->boolean.areReelsSpinning || !g.rt.scenes().overlayName().empty()); t += 100) {
        if (g.rt.scenes().overlayName() == slots::screens::kAdPopup) {
            offers += !offerUp;  // one still up from the loop above was counted there
            offerUp = false;
            g.tapId("adPopupNoThanks");
            ++declined;
        }
        answerOthers(g);
        g.rt.advance(100);
    }
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.rt.scenes().overlay(), nullptr);
    EXPECT_GT(offers, 20);
    EXPECT_GT(freeSpinOffers, 0);
    EXPECT_GT(doubleOffers, 0);
    EXPECT_EQ(offers, chosen + declined);
    EXPECT_EQ(static_cast<int>(videos.size()), chosen);  // one video request per reward chosen, none else
    EXPECT_TRUE(std::isfinite(g.credits()));
}

// The house-ad popup opened among spins in its three forms (text, picture, a picture that is not
// there) and answered at once, by accepting, declining or tapping what is no button. Every popup
// closes, and every accept (and nothing else) brings the house-ad reward once.
TEST(SoakHouseAd, EveryFormClosesAndEveryAcceptPaysOnce) {
    scenario::FilesInMemory inMemory;
    Game g(setUp, MachineSetup{"tarkel"});
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.app.storeTable.set(slots::store::videoPopupTimer, 4e9);  // this one is about the house ad only
    auto picture = g.rt.files().documentPath("house.png");
    ASSERT_TRUE(picture);
    std::filesystem::copy_file(std::string(SLOTS_RESOURCES_DIR) + "/images/welcome.png", *picture);
    engine::Random choice(57);
    auto& store = dynamic_cast<engine::RecordingStorePopup&>(g.rt.storePopup());
    int opened = 0, accepted = 0, rewards = 0;
    for (int step = 0; step < 2500; ++step) {
        g.app.storeTable.setCredits(1e9);
        if (g.rt.scenes().overlayName().empty() && !g.core->boolean.areReelsSpinning &&
            choice.uniformInt(1, 3) == 1) {
            slots::Json promote{{"packageID", "com.example.moon"}};
            switch (choice.uniformInt(1, 3)) {
                case 1:
                    promote["image"] = "moon", promote["filename"] = "house.png";
                    break;
                case 2:
                    promote["image"] = "moon", promote["filename"] = "gone.png";
                    break;
                default:
                    promote["popupText"] = "Moon?";
            }
            g.app.storeTable.set("machineConfig", slots::Json{{"promoteApps", promote}});
            ASSERT_TRUE(g.rt.scenes().showOverlay(slots::screens::kAdPromote, {.isModal = true}));
            g.rt.settle();
            ++opened;
        }
        if (g.rt.scenes().overlayName() == slots::screens::kAdPromote) {
            const size_t before = store.shown().size();
            switch (choice.uniformInt(1, 4)) {
                case 1:
                    if (g.find("adPromoteYes")) g.tapId("adPromoteYes");
                    if (g.find("adPromoteImage")) g.tapId("adPromoteImage");
                    break;
                case 2:
                    if (g.find("adPromoteNo")) g.tapId("adPromoteNo");
                    if (g.find("adPromoteClose")) g.tapId("adPromoteClose");
                    break;
                default:
                    g.rt.tap(choice.uniformInt(0, 719), choice.uniformInt(0, 1279));
            }
            accepted += static_cast<int>(store.shown().size() - before);
        } else if (g.rt.scenes().overlayName().empty()) {
            if (choice.uniformInt(0, 1)) g.tapId("spinButton");
        } else {
            answerOthers(g);
        }
        // A reward shows as the end of double credits an hour further on; nothing else here moves it.
        const double before = g.app.storeTable.get(slots::store::doubleCredits);
        g.rt.advance(100);
        rewards += g.app.storeTable.get(slots::store::doubleCredits) >= before + 3600 - 1;
    }
    for (double t = 0;
         t < 600000 && (g.core->boolean.areReelsSpinning || !g.rt.scenes().overlayName().empty()); t += 100) {
        if (g.rt.scenes().overlayName() == slots::screens::kAdPromote) g.rt.tap(5, 5);
        answerOthers(g);
        const double before = g.app.storeTable.get(slots::store::doubleCredits);
        g.rt.advance(100);
        rewards += g.app.storeTable.get(slots::store::doubleCredits) >= before + 3600 - 1;
    }
    for (int t = 0; t < 15; ++t) {
        const double before = g.app.storeTable.get(slots::store::doubleCredits);
        g.rt.advance(100);
        rewards += g.app.storeTable.get(slots::store::doubleCredits) >= before + 3600 - 1;
    }
    EXPECT_EQ(rewards, accepted);
    EXPECT_GT(opened, 50);
    EXPECT_GT(accepted, 5);
    EXPECT_EQ(g.rt.scenes().overlay(), nullptr);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    int tapped = 0;
    for (const auto& l : g.app.log.lines())
        tapped += l == "design event House Ad:Popup:Tapped:com.example.moon";
    EXPECT_EQ(tapped, accepted);
}

}  // namespace
