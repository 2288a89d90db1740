// The developer console opened and closed many times over one game: tabs switched, specials
// toggled, spins played in between. Nothing of a closed console may run on (its countdown, its back
// key), and the machine's flags must always be the ones the last toggles left.
#include <gtest/gtest.h>

#include <memory>

#include "app/Screens.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"
#include "scenes/Debugger.h"

namespace {

using scenario::Game;

TEST(DebuggerSoak, OpenSwitchToggleSpinCloseManyTimes) {
    Game g([](Game& game) {
        game.app.settings.isDebug = true;
        slots::registerPlayerScreens(game.rt.scenes(), game.app);
        slots::registerDebugger(game.rt.scenes(), game.app);
        ASSERT_TRUE(game.rt.files().writeDocumentAtomic("gamestore.json", R"({"username": "Lucky Star"})"));
    });
    g.core->model->forcedResultPercentage = 0;
    const char* tabs[] = {"tab_specials", "tab_debugInfo", "tab_ads", "tab_print", "tab_storetable"};
    const char* specials[] = {"specialFiveRow", "specialFreeSpins", "specialMegaWin", "specialMinigame"};
    for (int round = 0; round < 60; ++round) {
        g.tapId("menuButton");
        g.rt.advance(600);
        g.tapId("menu_showDebug");
        g.rt.advance(100);
        ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::kDebugger) << round;
        for (const char* t : tabs) g.tapId(t);
        g.tapId("tab_specials");
        const bool arm = round % 3 != 2;
        const char* special = specials[round % 4];
        if (arm && round % 4 != 3) g.tapId(special);  // the minigame needs a machine that has one
        if (round % 5 == 0) g.tapId("launchNotification");
        if (round % 2 == 0)
            g.rt.key("back");
        else
            g.tapId("tab_close");
        g.rt.advance(round % 7 == 0 ? 200 : 700);  // now and then the next step comes mid-fade
        g.rt.advance(700);
        ASSERT_EQ(g.rt.scenes().overlayName(), "") << round;
        g.tapId("spinButton");
        g.playOut();
        ASSERT_FALSE(g.core->boolean.hooks.any()) << round;  // whatever was armed, the spin used it up
        ASSERT_FALSE(g.rt.key("back")) << round;             // no closed console still listens
    }
    EXPECT_GE(g.app.storeTable.number("stats.spins"), 60);
}

}  // namespace
