// Each player screen opened, used and closed over and over among spins, by a player who taps and
// drags at the earliest moment, whatever is on screen: the machine must never stay locked, every
// overlay must close, and what the screen stores must stay what the player chose.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Screens.h"
#include "engine/display/TextField.h"
#include "scenes/Menu.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;
using scenario::MachineSetup;

// `name` does double duty: it picks the control that opens the screen and becomes the suffix of
// the gtest name, so it must be a plain identifier. `steps` counts rounds of 100 ms each, so 3000
// steps are 300 seconds of game time.
struct SoakCase {
    const char* name;
    int steps;
};

class PlayerScreensSoak : public ::testing::TestWithParam<SoakCase> {};

// Answers whatever the machine raised, so the next spin can start.
void answer(Game& g) {
    // The name is read once, so a single call answers at most one overlay. A gift takes two calls:
    // the first taps the closed box, and a later one, when that box is no longer found, taps the
    // opened one.
    const std::string overlay = g.rt.scenes().overlayName();
    if (overlay == slots::screens::kLevelUp) g.tapId("levelUpOk");
    if (overlay == slots::screens::kGiftPopup) g.tapId(g.find("giftClosed") ? "giftClosed" : "giftOpened");
}

// Random picks often name a button the current page does not show, such as the next arrow on the
// last page. Looking first turns such a pick into an idle step instead of a tap on a missing
// object.
bool tapIfThere(Game& g, const std::string& id) {
    engine::DisplayObject* o = g.find(id);
    if (!o || !o->visibleOnCanvas()) return false;
    g.tapId(id);
    return true;
}

TEST_P(PlayerScreensSoak, OpenedUsedAndClosedAmongSpins) {
    const std::string screen = GetParam().name;
    Game g(
        [](Game& game) {
            slots::registerPopups(game.rt.scenes(), game.app);
            slots::registerPlayerScreens(game.rt.scenes(), game.app);
            ASSERT_TRUE(game.rt.files().writeDocumentAtomic("gamestore.json", R"({"username": "Soak"})"));
        },
        MachineSetup{"tarkel"});
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.rt.random().seed(9);
    engine::Random choice(31);
    int opened = 0;
    for (int step = 0; step < GetParam().steps; ++step) {
        if (g.credits() < 1e6) g.app.storeTable.setCredits(1e9);
        const std::string overlay = g.rt.scenes().overlayName();
        const int pick = static_cast<int>(choice.uniformInt(1, 12));
        if (overlay.empty()) {
            // The history opens over a spin as well: it only reads what the rounds left.
            if (pick <= 3 && (!g.core->boolean.areReelsSpinning || screen == "history")) {
                if (screen == "menu" || screen == "settings" || screen == "history") g.tapId("menuButton");
                if (screen == "profile") g.tapId("userAvatar");
                if (screen == "paytable") g.tapId("paylineButton");
                if (screen == "shop") g.tapId("powerupsButton");
                opened += !g.rt.scenes().overlayName().empty();
            } else {
                g.tapId("spinButton");
            }
        } else if (overlay == slots::screens::kMenu) {
            if (screen == "settings") {
                tapIfThere(g, "menu_showSettings");
            } else if (screen == "history") {
                tapIfThere(g, "menu_showHistory");
            } else if (pick <= 4) {
                const double from = static_cast<double>(choice.uniformInt(300, 700));
                g.rt.drag(from, 600, from + static_cast<double>(choice.uniformInt(-300, 300)), 600,
                          static_cast<double>(choice.uniformInt(0, 300)));
            } else if (pick <= 6) {
                g.rt.tap(100, 600);
            } else if (pick == 7) {
                tapIfThere(g, "menu_showPaylines");
            } else if (pick == 8) {
                tapIfThere(g, "menu_launchLeaderboards");
            } else if (pick == 9) {
                tapIfThere(g, "menuVersion");
            }
        } else if (overlay == slots::screens::kSettings) {
            if (pick <= 5)
                tapIfThere(g, "sounds");
            else if (pick <= 9)
                tapIfThere(g, "notifications");
            else
                tapIfThere(g, "settingsClose");
        } else if (overlay == slots::screens::kHistory) {
            // The list dragged either way, or flicked, and closed now and then; the spin goes on below.
            if (pick <= 8)
                g.rt.drag(360, static_cast<double>(choice.uniformInt(200, 1100)), 360,
                          static_cast<double>(choice.uniformInt(100, 1200)), static_cast<double>(choice.uniformInt(0, 300)));
            else
                tapIfThere(g, "historyClose");
        } else if (overlay == slots::screens::kMyProfile) {
            if (pick <= 2) {
                tapIfThere(g, "nameField");
                g.rt.typeText(pick == 1 ? "é" : "Zz");
            } else if (pick == 3) {
                g.rt.key("backspace");
            } else if (pick <= 5) {
                tapIfThere(g, "avatarsNext");
            } else if (pick == 6) {
                tapIfThere(g, "avatarsBack");
            } else if (pick <= 9) {
                g.rt.tap(static_cast<double>(choice.uniformInt(110, 610)),
                         static_cast<double>(choice.uniformInt(335, 935)));
            } else {
                tapIfThere(g, "profileClose");
            }
        } else if (overlay == slots::screens::kPowerups) {
            // Everything but a row: the list dragged, taps on the title, beside the panel, the X.
            if (pick <= 4)
                g.rt.drag(360, 600, 360 + static_cast<double>(choice.uniformInt(-200, 200)),
                          static_cast<double>(choice.uniformInt(100, 1100)), static_cast<double>(choice.uniformInt(0, 300)));
            else if (pick <= 7)
                g.rt.tap(static_cast<double>(choice.uniformInt(210, 510)), 38);
            else if (pick <= 9)
                g.rt.tap(20, static_cast<double>(choice.uniformInt(100, 1200)));
            else
                tapIfThere(g, "powerupsClose");
        } else if (overlay == slots::screens::kPayInfo || overlay == slots::screens::kPaylines) {
            if (pick <= 6)
                tapIfThere(g, overlay == slots::screens::kPayInfo ? "payNext" : "payBack");
            else
                tapIfThere(g, "payClose");
        } else {
            answer(g);
        }
        g.rt.advance(100);
        ASSERT_LE(g.app.storeTable.username().size(), 15u + 4) << step;  // "Soak" and at most 15 typed
        ASSERT_TRUE(std::isfinite(g.credits()));
    }
    // Everything closes: the player leaves each screen as it allows.
    for (int t = 0; t < 6000 && (g.core->boolean.areReelsSpinning || !g.rt.scenes().overlayName().empty());
         ++t) {
        const std::string overlay = g.rt.scenes().overlayName();
        if (overlay == slots::screens::kMenu) g.rt.tap(100, 600);
        if (overlay == slots::screens::kSettings) tapIfThere(g, "settingsClose");
        if (overlay == slots::screens::kHistory) tapIfThere(g, "historyClose");
        if (overlay == slots::screens::kMyProfile) tapIfThere(g, "profileClose");
        if (overlay == slots::screens::kPowerups) tapIfThere(g, "powerupsClose");
        if (overlay == slots::screens::kPayInfo || overlay == slots::screens::kPaylines)
            tapIfThere(g, "payClose");
        answer(g);
        g.rt.advance(100);
    }
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.rt.scenes().overlay(), nullptr);
    EXPECT_GT(opened, 20);
    EXPECT_FALSE(g.rt.textInputActive());
    // The store on disk agrees with the one in memory on what these screens write.
    auto saved = slots::Json::parse(*g.rt.files().readDocument("gamestore.json"));
    EXPECT_EQ(saved["soundeffects"], g.app.storeTable.soundEffects());
    EXPECT_EQ(saved["username"], g.app.storeTable.username());
    EXPECT_EQ(saved["avatar"], g.app.storeTable.avatar());
    EXPECT_EQ(g.audio->masterVolume(), g.app.storeTable.soundEffects() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Soak, PlayerScreensSoak,
                         ::testing::Values(SoakCase{"menu", 3000}, SoakCase{"settings", 3000}, SoakCase{"history", 3000},
                                           SoakCase{"profile", 3000}, SoakCase{"paytable", 3000},
                                           SoakCase{"shop", 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Launch after launch, a first run among them now and then, with taps all over the splash and the
// welcome: the splash always goes after its time, the welcome stays until its picture is tapped,
// and each first run is paid its 1000 exactly once.
TEST(LaunchSoak, SplashAndWelcomeOnEveryKindOfLaunch) {
    // One generator serves all the launches, so each gets different taps while the whole run stays
    // repeatable.
    engine::Random choice(3);
    for (int launch = 0; launch < 40; ++launch) {
        // Launches 0, 4, 8 and so on up to 36 are first runs: ten of the forty.
        const bool first = launch % 4 == 0;
        Game g(
            [first](Game& game) {
                slots::registerPopups(game.rt.scenes(), game.app);
                slots::registerPlayerScreens(game.rt.scenes(), game.app);
                if (!first) {
                    ASSERT_TRUE(game.rt.files().writeDocumentAtomic("gamestore.json", R"({"credits": 500})"));
                }
            },
            MachineSetup{"tarkel"}, 0);
        ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::kSplash) << launch;
        // 29 taps 100 ms apart cover 2900 ms of the splash's three seconds. The 200 ms after the
        // loop carry the clock to 3100, past its end.
        for (int t = 0; t < 29; ++t) {
            g.rt.tap(static_cast<double>(choice.uniformInt(0, 719)),
                     static_cast<double>(choice.uniformInt(0, 1279)));
            g.rt.advance(100);
        }
        g.rt.webView().close();  // a support page opened by a lucky tap
        g.rt.advance(200);
        ASSERT_NE(g.rt.scenes().overlayName(), slots::screens::kSplash) << launch;
        // Taken before the welcome can pay, so the final comparison sees the whole gift.
        const double before = g.credits();
        if (first) {
            g.rt.advance(600);
            ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::kWelcome) << launch;
            // x 0 to 30 is beside the picture, so these taps must not dismiss the welcome.
            for (int t = 0; t < 5; ++t) g.rt.tap(static_cast<double>(choice.uniformInt(0, 30)), 640);
            g.tapId("welcomePicture");
            g.tapId("welcomePicture");
            for (int t = 0; t < 300 && !g.rt.scenes().overlayName().empty(); ++t) g.rt.advance(100);
            // Twenty more seconds, so that a second payment arriving late would still be caught.
            g.rt.advance(20000);
        }
        EXPECT_EQ(g.credits(), before + (first ? 1000 : 0)) << launch;
    }
}

}  // namespace
