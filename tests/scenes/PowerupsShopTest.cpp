// The powerups shop over a stand-in machine: its rows from the machine's powerUps, the tap that
// closes at once and grants a second later, the close button, and rows made from bad entries.
#include <gtest/gtest.h>

#include "app/Events.h"
#include "app/Screens.h"
#include "engine/display/ScrollView.h"
#include "scenes/PowerupsShop.h"
#include "tests/scenes/PopupTestSupport.h"

namespace {

using namespace popuptest;
using Powerup = slots::MachineDescription::Powerup;

struct Shop : PopupFixture {
    std::vector<std::string> ads;
    engine::Subscription adSub = rt.events().on<slots::AdListenerEvent>(
        slots::kAdListener,
        [this](const slots::AdListenerEvent& e) { ads.push_back(e.adType + "/" + e.intent); });
    engine::RecordingToasts* toasts = nullptr;

    FakeMachine& machine() { return *dynamic_cast<FakeMachine*>(rt.scenes().currentScene()); }
    void openShop(std::vector<Powerup> items) {
        machine().description_.powerUps = std::move(items);
        engine::OverlayOptions o{.isModal = true, .fade = true};
        ASSERT_TRUE(rt.scenes().showOverlay(slots::screens::kPowerups, std::move(o)));
        rt.advance(1000);
    }
    engine::ScrollView& list() {
        return *dynamic_cast<engine::ScrollView*>(overlayView().findById("powerupsList"));
    }
    // The rows' icons: every picture in the list but the screens' own art (row frames, video badges).
    std::vector<engine::Image*> icons() {
        std::vector<engine::Image*> out;
        for (auto* i : imagesUnder(list().content()))
            if (i->path.rfind("images/screens/", 0) != 0) out.push_back(i);
        return out;
    }
    std::vector<std::string> texts() {
        std::vector<engine::Text*> all;
        collect(list().content(), engine::DisplayKind::Text, all);
        std::vector<std::string> out;
        for (auto* t : all) out.push_back(t->text());
        return out;
    }
};

const std::vector<Powerup> kThree = {
    {"doubleCredits", "machines/MACHINE_PATH/images/powerups/doubleCredits.png", "Double Credits",
     "Wins pay double.", 900, slots::PowerupKind::DoubleCredits},
    {"credits", "machines/MACHINE_PATH/images/powerups/credits.png", "Bag of Credits", "2,500 credits.", 2500,
     slots::PowerupKind::Credits},
    {"freeSpins", "images/wild.png", "Free Spins", "10 free spins.", 10, slots::PowerupKind::FreeSpins},
};

TEST_F(Shop, ShowsTheMachinesPowerupsInOrder) {
    openShop(kThree);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Double Credits", "Wins pay double.", "Bag of Credits",
                                                 "2,500 credits.", "Free Spins", "10 free spins."}));
    const auto icons = this->icons();
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[0]->path, "machines/tarkel/images/powerups/doubleCredits.png");
    EXPECT_EQ(icons[2]->path, "images/wild.png");  // no MACHINE_PATH: used as it is
    EXPECT_NEAR(icons[0]->contentBounds().xMax - icons[0]->contentBounds().xMin, 140, 1e-9);
    // Rows of 150, alternating colours, at half opacity.
    auto* first = overlayView().findById("powerupRow1");
    auto* second = overlayView().findById("powerupRow2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->contentBounds().yMin - first->contentBounds().yMin, 150, 1e-9);
    EXPECT_NE(first->fill.c1.r, second->fill.c1.r);
    EXPECT_EQ(first->alpha, 0.5);
    EXPECT_EQ(list().maxScrollY(), 0);  // three rows fit
}

// The tap asks for a video, closes the shop at once, and hands the machine the powerup at once, to
// start a second later whatever the advert does (the machine stays locked in that second).
TEST_F(Shop, ARowTapClosesAtOnceAndGrantsASecondLater) {
    openShop(kThree);
    tap("powerupRow2");
    EXPECT_TRUE(overlayGone());
    EXPECT_EQ(ads, (std::vector<std::string>{"video/show"}));
    EXPECT_EQ(calls, (Calls{"runPowerupItem credits after 1000"}));
    rt.advance(2000);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Shop, AnEmptyListSaysSoAndTheCloseButtonGrantsNothing) {
    auto* recording = dynamic_cast<engine::RecordingToasts*>(&rt.toasts());
    openShop({});
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->texts().back(), "No powerups found");
    EXPECT_TRUE(texts().empty());
    tap("powerupsClose");
    EXPECT_TRUE(overlayGone());
    rt.advance(2000);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ads.empty());
}

// Entries a designer got wrong still make rows; their taps grant nothing the machine would not take.
TEST_F(Shop, BadEntriesMakeRowsAndNeverCrash) {
    using slots::PowerupKind;
    openShop({{"", "", "", "", 5, std::nullopt},
              {"crown", "machines/MACHINE_PATH/images/none.png", "Crown", "Unknown kind", 5, std::nullopt},
              {"doubleCredits", "images/wild.png", "Negative", "", -300, PowerupKind::DoubleCredits},
              {"doubleCredits", "images/wild.png", "Text", "", std::nan(""), PowerupKind::DoubleCredits}});
    EXPECT_EQ(icons().size(), 4u);
    tap("powerupRow4");
    rt.advance(1100);
    EXPECT_EQ(calls, (Calls{"runPowerupItem doubleCredits after 1000"}));  // the machine refuses NaN itself
}

TEST_F(Shop, ALongListScrollsUpAndDownOnly) {
    std::vector<Powerup> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(
            {"credits", "images/wild.png", "Row " + std::to_string(i), "", 100, slots::PowerupKind::Credits});
    openShop(many);
    EXPECT_NEAR(list().maxScrollY(), 12 * 150 - (1280 - 300), 1e-9);
    EXPECT_EQ(list().maxScrollX(), 0);
    rt.drag(360, 900, 200, 400, 300);
    rt.advance(2000);
    EXPECT_GT(list().scrollY(), 0);
    EXPECT_EQ(list().scrollX(), 0);
    EXPECT_TRUE(calls.empty());  // a drag taps no row
}

}  // namespace
