// Boosts and gifts through play: powerups and their badges, the gift notification and what it
// brings, and the app leaving and coming back.
#include <gtest/gtest.h>

#include "app/Screens.h"
#include "scenes/GiftPopup.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;
namespace store = slots::store;

constexpr int64_t kStart = 1767225600;  // the scenario games' wall clock at start-up

void withPopups(Game& g) {
    slots::registerPopups(g.rt.scenes(), g.app);
}

double now(Game& g) {
    return static_cast<double>(g.rt.wallClock().now());
}

TEST(Boosts, DoubleCreditsAddUpAndDoubleDiamondsReplace) {
    Game g;
    const double t0 = now(g);
    g.core->runPowerupItem(slots::PowerupKind::DoubleCredits, 300);
    g.rt.advance(100000);  // 100 s into the first reward
    g.core->runPowerupItem(slots::PowerupKind::DoubleCredits, 300);
    EXPECT_EQ(g.app.storeTable.get(store::doubleCredits), t0 + 600);
    EXPECT_TRUE(g.core->isDoubleCredits());

    const double t1 = now(g);
    g.core->runPowerupItem(slots::PowerupKind::DoubleDiamonds, 600);
    g.rt.advance(100000);
    g.core->runPowerupItem(slots::PowerupKind::DoubleDiamonds, 600);
    EXPECT_EQ(g.app.storeTable.get(store::doubleDiamondTime), t1 + 100 + 600);
    EXPECT_TRUE(g.core->isDoubleDiamonds());
    EXPECT_TRUE(g.find("doubleDiamondText")->isVisible);  // the bar's caption follows at once
    // A boost that has run out does not add up: it starts afresh.
    g.rt.wallClock().set(static_cast<int64_t>(t0 + 10000));
    g.core->runPowerupItem(slots::PowerupKind::DoubleCredits, 300);
    EXPECT_EQ(g.app.storeTable.get(store::doubleCredits), t0 + 10000 + 300);
}

// 5000 credits are paid through the chain like a win, doubled while double credits run.
TEST(Boosts, ACreditsPowerupPaysThroughTheChainDoubledByDoubleCredits) {
    Game g;
    g.core->runPowerupItem(slots::PowerupKind::DoubleCredits, 900);
    const double before = g.credits();
    g.core->runPowerupItem(slots::PowerupKind::Credits, 5000);
    EXPECT_TRUE(g.core->boolean.areReelsSpinning);
    g.playOut();
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.credits(), before + 10000);
}

TEST(Boosts, BadgesSlideInToTheirPlacesAndAnEndedBoostShowsNone) {
    Game g;
    g.core->runPowerupItem(slots::PowerupKind::DoubleDiamonds, 600);
    g.core->runPowerupItem(slots::PowerupKind::DoubleCredits, 300);
    auto* diamonds = g.find("boostDIAMONDS");
    auto* credits = g.find("boostCREDITS");
    ASSERT_NE(diamonds, nullptr);
    ASSERT_NE(credits, nullptr);
    EXPECT_LT(diamonds->contentBounds().xMax, 1);  // off the left edge as it starts
    EXPECT_GT(credits->contentBounds().xMin, 719);
    g.rt.advance(700);
    diamonds = g.find("boostDIAMONDS");
    credits = g.find("boostCREDITS");
    ASSERT_NE(diamonds, nullptr);
    ASSERT_NE(credits, nullptr);
    EXPECT_DOUBLE_EQ(diamonds->x, 15);
    EXPECT_DOUBLE_EQ(diamonds->y, 110);
    const engine::Bounds b = credits->contentBounds();
    EXPECT_DOUBLE_EQ(credits->x, 720 - (b.xMax - b.xMin));
    EXPECT_DOUBLE_EQ(credits->y, 110);
    EXPECT_EQ(g.find("boostMINIGAMES"), nullptr);
    // Away past the end of double credits: no badges while away, and none for it on return.
    g.rt.suspend();
    EXPECT_EQ(g.find("boostDIAMONDS"), nullptr);
    g.rt.wallClock().set(g.rt.wallClock().now() + 400);
    g.rt.resume();
    g.rt.advance(2100);
    EXPECT_NE(g.find("boostDIAMONDS"), nullptr);
    EXPECT_EQ(g.find("boostCREDITS"), nullptr);
}

TEST(Boosts, AStoredEndTimeThatIsNotANumberIsNotRunning) {
    Game g([](Game& game) {
        game.rt.files().writeDocumentAtomic(
            "gamestore.json",
            R"({"doubleCredits": "soon", "minigameOddsIncrease": [1], "diamonds": {"doubleTime": {}}})");
    });
    ASSERT_TRUE(g.core->isBuilt());
    EXPECT_FALSE(g.core->isDoubleCredits());
    EXPECT_FALSE(g.core->isDoubleDiamonds());
    g.rt.advance(2100);
    EXPECT_EQ(g.find("boostCREDITS"), nullptr);
    EXPECT_EQ(g.find("boostMINIGAMES"), nullptr);
    g.spin({1, 1, 1});
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
}

struct GiftCase {
    const char* name;
    const char* giftType;  // nullptr: none stored
    const char* overlay;   // what opens; "" for nothing
    double freeSpins;
    bool doubleDiamonds;
};

class GiftNotifications : public ::testing::TestWithParam<GiftCase> {};

// The player opens the gift notification: the gift time moves three hours ahead, and the gift the
// notification promised arrives.
TEST_P(GiftNotifications, BringWhatTheyPromised) {
    const GiftCase c = GetParam();
    Game g(withPopups);
    if (c.giftType)
        g.app.storeTable.set(store::giftType, c.giftType);
    else
        g.app.storeTable.erase(store::giftType.key);
    g.rt.notifications().schedule(1, "Your gift is here");
    g.rt.advance(1100);
    EXPECT_EQ(g.app.storeTable.get(store::bonusTimer), now(g) + 10800);
    g.rt.advance(900);
    EXPECT_EQ(g.rt.scenes().overlayName(), c.overlay);
    EXPECT_EQ(g.app.storeTable.freeSpins(), c.freeSpins);
    EXPECT_EQ(g.core->isDoubleDiamonds(), c.doubleDiamonds);
    if (c.doubleDiamonds) {
        EXPECT_NEAR(g.app.storeTable.get(store::doubleDiamondTime), now(g) + 600, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, GiftNotifications,
    ::testing::Values(GiftCase{"FifteenFreeSpins", "15fs", slots::screens::kFreeSpins, 15, false},
                      GiftCase{"DoubleDiamonds", "doubleDiamonds", "", 0, true},
                      GiftCase{"FrontNotANumber", "xfs", "", 0, false},
                      GiftCase{"FrontNotWhole", "1.5fs", "", 0, false},
                      GiftCase{"FreeGift", "freeGift", slots::screens::kGiftPopup, 0, false},
                      GiftCase{"NoneStored", nullptr, slots::screens::kGiftPopup, 0, false},
                      GiftCase{"Unknown", "crown", "", 0, false}, GiftCase{"Default", "", "", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GiftNotifications, AFreeMinigameStartsThreeQuartersOfASecondLater) {
    Game g;
    g.app.storeTable.set(store::giftType, "freeMinigame");
    g.rt.notifications().schedule(0, "A minigame");
    g.rt.advance(20);  // delivered
    g.rt.advance(700);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    g.rt.advance(100);
    // No minigame in this build: the machine was locked for it and the chain has let it go.
    g.playOut();
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_FALSE(g.core->boolean.isInMinigame);
}

// A gift that pays through the chain never runs into a spin: it waits for the spin to end.
TEST(GiftNotifications, AGiftArrivingMidSpinWaitsForTheSpinToEnd) {
    Game g(withPopups);
    g.app.storeTable.set(store::giftType, "freeGift");
    g.nextResult({1, 1, 1});
    g.tapId("spinButton");
    g.rt.notifications().schedule(0, "Your gift");
    g.rt.advance(300);
    EXPECT_EQ(g.rt.scenes().overlayName(), "");
    for (int i = 0; i < 100 && g.rt.scenes().overlayName().empty(); ++i) g.rt.advance(100);
    EXPECT_EQ(g.rt.scenes().overlayName(), slots::screens::kGiftPopup);
    EXPECT_EQ(g.app.storeTable.get(store::spins), 1);
}

TEST(SystemEvents, TwoSuspendsScheduleOneNotificationAndAResumeCancelsIt) {
    Game g;
    g.app.storeTable.set(store::notifications, true);
    g.rt.suspend();
    g.rt.suspend();
    const auto pending = g.rt.notifications().pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].dueSeconds, g.rt.wallClock().now() + 10800);
    // The gift it promises is one of the machine's notifications.
    const std::string gift = g.app.storeTable.get(store::giftType);
    bool known = false;
    for (const auto& n : g.core->machineData["notifications"]) known = known || n["item"] == gift;
    EXPECT_TRUE(known) << gift;
    g.rt.resume();
    EXPECT_TRUE(g.rt.notifications().pending().empty());
    EXPECT_FALSE(g.core->gifts().notificationId());
    g.rt.suspend();  // and the next time away schedules again
    EXPECT_EQ(g.rt.notifications().pending().size(), 1u);
}

TEST(SystemEvents, WithNotificationsOffADueGiftIsShownOnResumeAndMovesTheGiftTime) {
    for (bool notificationsOn : {false, true}) {
        SCOPED_TRACE(notificationsOn ? "notifications on" : "notifications off");
        Game g(withPopups);
        g.app.storeTable.set(store::notifications, notificationsOn);
        g.app.storeTable.set(store::bonusTimer, static_cast<double>(kStart + 10800));
        g.rt.suspend();
        g.rt.wallClock().set(kStart + 10800 + 5);
        g.rt.resume();
        g.rt.advance(1000);
        if (notificationsOn) {
            EXPECT_EQ(g.rt.scenes().overlayName(), "");
            EXPECT_EQ(g.app.storeTable.get(store::bonusTimer), kStart + 10800);
            continue;
        }
        EXPECT_EQ(g.rt.scenes().overlayName(), slots::screens::kGiftPopup);
        EXPECT_NEAR(g.app.storeTable.get(store::bonusTimer), kStart + 10800 + 5 + 10800, 1);
        EXPECT_TRUE(g.core->boolean.areReelsSpinning);  // locked until the gift is paid
        g.tapId("giftClosed");
        const auto* popup = dynamic_cast<slots::GiftPopup*>(g.rt.scenes().overlay());
        ASSERT_NE(popup, nullptr);
        SCOPED_TRACE(popup->prize().text);
        g.tapId("giftOpened");
        g.playOut(600000);  // free spins play out too
        EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    }
}

TEST(SystemEvents, AnInstalledHouseAdIsReportedOnceOnResume) {
    Game g;
    auto& store = dynamic_cast<engine::RecordingStorePopup&>(g.rt.storePopup());
    g.app.didTapYesOnAd = true;
    g.app.houseAdPackageID = "com.example.moon";
    g.rt.suspend();
    g.rt.resume();  // not installed yet: nothing, and the question is settled
    EXPECT_FALSE(g.app.didTapYesOnAd);
    store.install("com.example.moon");
    g.app.didTapYesOnAd = true;
    g.rt.suspend();
    g.rt.resume();
    g.rt.suspend();
    g.rt.resume();
    int reported = 0;
    for (const auto& line : g.app.log.lines())
        reported += line == "design event House Ad:Popup:Installed:com.example.moon";
    EXPECT_EQ(reported, 1);
}

// The shop through the machine's own button: a row's powerup starts a second after the tap.
TEST(Shop, RowsStartTheirPowerupsInTheMachineASecondAfterTheTap) {
    Game g(withPopups);
    g.tapId("powerupsButton");
    g.rt.advance(1000);
    ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::kPowerups);
    g.tapId("powerupRow5");  // ten free spins
    g.rt.settle();
    EXPECT_EQ(g.rt.scenes().overlayName(), "");
    g.rt.advance(900);
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
    g.rt.advance(200);
    EXPECT_EQ(g.app.storeTable.freeSpins(), 10);
    EXPECT_EQ(g.rt.scenes().overlayName(), slots::screens::kFreeSpins);
    g.playOut(600000);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.app.storeTable.freeSpins(), 0);
    // And a timed boost: its badge comes with it.
    g.tapId("powerupsButton");
    g.rt.advance(1000);
    g.tapId("powerupRow1");  // double credits
    g.rt.advance(1800);
    EXPECT_TRUE(g.core->isDoubleCredits());
    EXPECT_NE(g.find("boostCREDITS"), nullptr);
}

}  // namespace
