// The developer console in whole games: opened from the menu of a build with the developer switch
// on, its specials played through on the next spin, the store listed and reset, the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <set>
#include <string>

#include "app/Events.h"
#include "app/Screens.h"
#include "engine/display/Display.h"
#include "engine/display/ScrollView.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "tests/scenario/MinigameMachine.h"
#include "tests/scenario/ScenarioGame.h"
#include "scenes/Debugger.h"

namespace {

using scenario::Game;
using scenario::MachineSetup;

// The settings of one launch. Every field has a default, so a test names only what it changes, as
// in launch({.debug = false}); designated initializers must follow the order of declaration here.
struct Launch {
    // Text of gamestore.json as the game finds it at start. An empty string writes no file at all,
    // which is a first run and differs from "{}", a file that exists but holds nothing.
    std::string store = R"({"username": "Lucky Star"})";
    MachineSetup machine = {};
    bool debug = true;
    bool minigames = false;
    std::string developerName = {};
};

// Builds a game with its store file and scenes prepared by the setup lambda. The lambda holds l by
// reference, and l is often a temporary that dies with the calling expression, so it may run only
// while Game is being constructed and must not be kept for later.
std::unique_ptr<Game> launch(const Launch& l = {}) {
    return std::make_unique<Game>(
        [&l](Game& g) {
            g.app.settings.isDebug = l.debug;
            g.app.settings.developerName = l.developerName;
            slots::registerPopups(g.rt.scenes(), g.app);
            slots::registerPlayerScreens(g.rt.scenes(), g.app);
            slots::registerDebugger(g.rt.scenes(), g.app);
            if (l.minigames) slots::registerMinigames(g.rt.scenes(), g.app);
            if (!l.store.empty()) {
                // A failed ASSERT returns from the lambda alone: the test is marked as failed, but
                // launch still hands back a game.
                ASSERT_TRUE(g.rt.files().writeDocumentAtomic("gamestore.json", l.store));
            }
        },
        l.machine);
}

// Goes the player's way, through the menu, so it needs a launch with debug on. The result is null
// when the overlay is absent or is not the console, and callers assert on it before going further.
slots::Debugger* openConsole(Game& g) {
    g.tapId("menuButton");
    g.rt.advance(600);
    g.tapId("menu_showDebug");
    g.rt.advance(600);
    return dynamic_cast<slots::Debugger*>(g.rt.scenes().overlay());
}

// The wait lets the close finish before the overlay name is read. As in any helper, the ASSERT
// ends only this function; the calling test goes on after a failure.
void closeConsole(Game& g) {
    g.tapId("tab_close");
    g.rt.advance(700);
    ASSERT_EQ(g.rt.scenes().overlayName(), "");
}

// Spins and plays the round out, tapping away whatever popup waits for the player; the screens seen.
std::set<std::string> spinWatching(Game& g) {
    std::set<std::string> seen;
    // Keeps the machine's own forced combinations out of the round, so that they cannot be
    // mistaken for the outcome of an armed special.
    g.core->model->forcedResultPercentage = 0;
    g.tapId("spinButton");
    // Runs until the reels are at rest and no overlay is up, or for 1200 steps of 100 ms, two
    // minutes of game time. The tap on SPIN must already have set areReelsSpinning, or the loop
    // ends at once with nothing seen.
    for (int i = 0; i < 1200 && (g.core->boolean.areReelsSpinning || g.rt.scenes().overlay()); ++i) {
        g.rt.advance(100);
        const std::string up = g.rt.scenes().overlayName();
        if (up.empty()) continue;
        seen.insert(up);
        if (i % 10 == 9) g.rt.tap(360, 700);  // a popup's button, a card, the wheel: the player plays on
        // The way out for a screen that taps do not dismiss. The count i runs from the start of
        // the spin, not from when the popup came up, so a popup that appears at step 35 is hidden
        // at step 39, after a single tap.
        if (i % 40 == 39) g.rt.scenes().hideOverlay(false);
    }
    return seen;
}

TEST(Debugger, TheMenuOffersItOnlyWhenTheBuildSwitchesDebugOn) {
    auto off = launch({.debug = false});
    EXPECT_FALSE(off->app.isDebug);
    off->tapId("menuButton");
    off->rt.advance(600);
    EXPECT_EQ(off->find("menu_showDebug"), nullptr);

    auto on = launch();
    EXPECT_TRUE(on->app.isDebug);
    slots::Debugger* d = openConsole(*on);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isBuilt());
    // Tab 1 is the store table and tab 3 the debug info. Layers of unselected tabs stay findable
    // but invisible, which is why isVisible is checked and not just whether the layer exists.
    EXPECT_EQ(d->selectedTab(), 1);
    EXPECT_TRUE(on->find("storetableLayer")->isVisible);
    EXPECT_FALSE(on->find("specialsLayer")->isVisible);
    on->tapId("tab_debugInfo");
    EXPECT_EQ(d->selectedTab(), 3);
    EXPECT_TRUE(on->find("debugInfoLayer")->isVisible);
    EXPECT_FALSE(on->find("storetableLayer")->isVisible);
    // The back key closes it with a fade, and is nobody's once it has.
    EXPECT_TRUE(on->rt.key("back"));
    on->rt.advance(700);
    EXPECT_EQ(on->rt.scenes().overlayName(), "");
    EXPECT_FALSE(on->rt.key("back"));
}

// One row of the table below: which special to arm and what must come of it.
struct SpecialCase {
    const char* name;
    // Id of the toggle, and also the stem of its label's id: specialGift has its state in
    // specialGiftStatus.
    const char* button;
    std::string screen;  // the screen the next spin must raise
    bool minigameMachine = false;
};

class Special : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(Special, ForcesItsOutcomeOnTheNextSpinAndClears) {
    const SpecialCase& c = GetParam();
    Launch l;
    // The comma joins both assignments under the one if. The wheel case needs both: a machine that
    // has the minigame, and the minigame scenes registered at launch.
    if (c.minigameMachine) l.machine = scenario::minigameMachine({"wheel"}), l.minigames = true;
    auto g = launch(l);
    ASSERT_NE(openConsole(*g), nullptr);
    g->tapId("tab_specials");
    EXPECT_EQ(g->text(std::string(c.button) + "Status"), "Disabled");
    g->tapId(c.button);
    EXPECT_EQ(g->text(std::string(c.button) + "Status"), "Enabled");
    closeConsole(*g);
    // Both are references into the running machine, so the checks after the spin read its state at
    // that time and not a copy from before.
    const slots::MachineFlags& f = g->core->boolean;
    const slots::OwedSteps& owed = g->core->state().owed;
    // An armed special may show as a debug hook or as an owed Gift step, so either one counts
    // here, and both must be gone after the spin.
    EXPECT_TRUE(f.hooks.any() || owed.owes(slots::OwedSteps::Step::Gift));
    const std::set<std::string> seen = spinWatching(*g);
    EXPECT_TRUE(seen.count(c.screen)) << c.name;
    EXPECT_FALSE(f.hooks.any());
    EXPECT_FALSE(owed.owes(slots::OwedSteps::Step::Gift));
    // Used up: the console opened again shows every special off.
    ASSERT_NE(openConsole(*g), nullptr);
    // All five labels are read, not just that of the special under test, so one that switched on a
    // neighbour would be caught too.
    for (auto id : {"specialMinigame", "specialFiveRow", "specialGift", "specialFreeSpins", "specialMegaWin"})
        EXPECT_EQ(g->text(std::string(id) + "Status"), "Disabled") << id;
}

// The name of each row becomes the end of its test's name, such as
// Debugger/Special.ForcesItsOutcomeOnTheNextSpinAndClears/MegaWin, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Debugger, Special,
    ::testing::Values(SpecialCase{"FiveInARow", "specialFiveRow", slots::screens::kFiveInRow},
                      SpecialCase{"FreeSpins", "specialFreeSpins", slots::screens::kFreeSpins},
                      SpecialCase{"MegaWin", "specialMegaWin", slots::screens::kCoinExplode},
                      SpecialCase{"Gift", "specialGift", slots::screens::kGiftPopup},
                      SpecialCase{"Minigame", "specialMinigame", slots::screens::minigame("wheel"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Debugger, TogglingOnAndOffLeavesTheOtherFlagsAsTheyWere) {
    auto g = launch();
    slots::MachineFlags& f = g->core->boolean;
    // Set directly on the machine before the console opens: its labels must show flags that it did
    // not set itself, and its toggles must leave them alone.
    f.hooks.isDebugMinigame = true;
    f.hooks.isDebugFreeSpins = true;
    ASSERT_NE(openConsole(*g), nullptr);
    g->tapId("tab_specials");
    EXPECT_EQ(g->text("specialMinigameStatus"), "Enabled");
    g->tapId("specialFiveRow");
    g->tapId("specialFiveRow");
    g->tapId("specialMegaWin");
    g->tapId("specialMegaWin");
    EXPECT_FALSE(f.hooks.isDebugFiveRow);
    EXPECT_FALSE(f.hooks.isDebugMegaWin);
    EXPECT_TRUE(f.hooks.isDebugMinigame);
    EXPECT_TRUE(f.hooks.isDebugFreeSpins);
    EXPECT_EQ(g->text("specialFiveRowStatus"), "Disabled");
}

// Sets the two ways of fixing a result against each other: a five-row special is armed, then
// forced combinations are made certain. Five equal icons in the row show that the special won.
TEST(Debugger, AnArmedSpecialSkipsTheMachinesForcedResult) {
    auto g = launch();
    ASSERT_NE(openConsole(*g), nullptr);
    g->tapId("tab_specials");
    g->tapId("specialFiveRow");
    closeConsole(*g);
    // Set only after the console is closed and just before the tap, so this spin is the one that
    // meets both settings.
    g->core->model->forcedResultPercentage = 1;  // every row would be a forced combination
    g->tapId("spinButton");
    g->playOut();
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(g->core->tables.reelCombos.at(2, c), 1) << c;
}

TEST(Debugger, LaunchNotificationSchedulesTheGiftAndCountsDown) {
    auto g = launch();
    ASSERT_NE(openConsole(*g), nullptr);
    g->tapId("tab_specials");
    auto& notes = dynamic_cast<engine::RecordingNotifications&>(g->rt.notifications());
    // The test compares with the count before the tap, so notifications scheduled earlier in the
    // launch do not matter.
    const size_t before = notes.scheduled().size();
    g->tapId("launchNotification");
    ASSERT_EQ(notes.scheduled().size(), before + 1);
    // The label drops by one a second: 9 after the first second, 0 after nine more. The last three
    // seconds check that it stops at 0 and does not go negative.
    g->rt.advance(1000);
    EXPECT_EQ(g->text("launchNotificationLabel"), "Launch Notification: 9");
    g->rt.advance(9000);
    EXPECT_EQ(g->text("launchNotificationLabel"), "Launch Notification: 0");
    g->rt.advance(3000);
    EXPECT_EQ(g->text("launchNotificationLabel"), "Launch Notification: 0");
}

TEST(Debugger, DebugInfoForAMachineWithoutMinigameSpinsShowsTheLineInRed) {
    // The field is erased from the machine's data before the game starts, so the console meets a
    // missing value and not a zero: the line keeps its caption with nothing after it.
    MachineSetup m{"scenario", [](const scenario::fs::path& dir) {
                       scenario::editJson(dir / "machinedata.json",
                                          [](slots::Json& d) { d["reels"].erase("miniGameAfterXSpins"); });
                   }};
    auto g = launch({.machine = m});
    ASSERT_NE(openConsole(*g), nullptr);
    g->tapId("tab_debugInfo");
    auto* line = dynamic_cast<engine::Text*>(g->find("debugLine7"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Minigame After X Spins: ");
    EXPECT_EQ(line->fill.c1, slots::debugger::kRed);
    // A payout line's tap shows its icon in the corner; a tap on the picture takes it away.
    EXPECT_EQ(g->text("debugLine11"), "- Reel 03:  0, 0, 0, 0, 0");  // wild by its role, not marked isWild
    g->tapId("debugLine11");
    ASSERT_NE(g->find("debugIcon"), nullptr);
    g->tapId("debugIcon");
    g->rt.advance(20);
    EXPECT_EQ(g->find("debugIcon"), nullptr);
}

TEST(Debugger, StoretableShowsTimersAndResetAsksFirst) {
    // 90 s of double credits ahead.
    auto g = launch({.store = R"({"username": "Lucky Star", "doubleCredits": 1767225690})"});
    // Replaces the value from the file with one counted from the game's own clock, so that exactly
    // 90 seconds remain whatever that clock says; 90 / 60 gives the 1.50 minutes expected below.
    g->app.storeTable.set("doubleCredits", static_cast<double>(g->rt.wallClock().now() + 90));
    ASSERT_NE(openConsole(*g), nullptr);
    bool found = false;
    // The line on which a key lands is not assumed, so the lines are searched. Without found, the
    // test would pass even if no line matched.
    for (int i = 1; i < 60; ++i)
        if (g->text("storeLine" + std::to_string(i)).starts_with("doubleCredits:")) {
            EXPECT_TRUE(g->text("storeLine" + std::to_string(i)).ends_with(" (1.50 Minutes Remaining)"));
            found = true;
        }
    EXPECT_TRUE(found);
    // CANCEL: nothing changes.
    const slots::Json before = g->app.storeTable.json();
    g->tapId("resetStore");
    const engine::Alert* a = g->rt.alerts().pending();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->title, "Reset Store Table?");
    EXPECT_EQ(a->message, "This will cause the app to exit");
    EXPECT_EQ(a->buttons, (std::vector<std::string>{"OK", "CANCEL"}));
    // Answers count from 1 in the order of the buttons: 1 is OK, 2 is CANCEL.
    ASSERT_TRUE(g->rt.alerts().answer(2));
    g->rt.advance(100);
    EXPECT_EQ(g->app.storeTable.json(), before);
    // The file is compared as well as the table in memory, since a cancelled reset must not have
    // reached the disk either.
    const auto saved = g->rt.files().readDocument("gamestore.json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(slots::Json::parse(*saved), before);
    EXPECT_FALSE(g->rt.exitRequested());
    // OK: the empty record is saved, whatever the way out writes, and the app exits.
    g->tapId("resetStore");
    ASSERT_TRUE(g->rt.alerts().answer(1));
    g->rt.advance(100);
    EXPECT_TRUE(g->rt.exitRequested());
    // The raw text is compared after the exit was requested, so a later save of the old values
    // over the empty record would show.
    EXPECT_EQ(g->rt.files().readDocument("gamestore.json"), std::optional<std::string>("{}"));
}

// A value with no space to wrap at (a long list of names, a long id) is broken within the tab,
// every character still shown, in order.
TEST(Debugger, StoretableValuesTooLongForALineAreBrokenWithinTheTab) {
    const std::string id = "com.example.averylongpackagename.one,com.example.averylongpackagename.two";
    // Two values are too long for a line: lastAd at the top level and note inside the nested
    // diamonds table. They are the two broken lines counted at the end.
    auto g = launch({.store = R"({"username": "Lucky Star", "lastAd": ")" + id +
                              R"(", "diamonds": {"totalDiamonds": 10, "note": "x)" + std::string(120, 'y') +
                              R"("}})"});
    ASSERT_NE(openConsole(*g), nullptr);
    auto* list = dynamic_cast<engine::ScrollView*>(g->find("storetableList"));
    ASSERT_NE(list, nullptr);
    const engine::Bounds tab = list->contentBounds();
    int broken = 0;
    for (int i = 1; i < 80; ++i) {
        auto* line = dynamic_cast<engine::Text*>(g->find("storeLine" + std::to_string(i)));
        if (!line) break;
        // Each of its words, measured as drawn, fits the tab: the wrapping does the rest.
        std::string rest = line->text();
        // Walks the words between spaces and line breaks. With no separator left, find_first_of
        // gives npos, which min turns into the text's length, and the next start then lies past
        // the end. For "ab cd" the words start at 0 and 3, and the next start, 6, ends the loop.
        for (size_t at = 0; at <= rest.size();) {
            const size_t nl = std::min(rest.find_first_of(" \n", at), rest.size());
            // A throwaway text in the same font and size gives the word's drawn width. It is
            // removed straight after measuring, so it does not stay in the list.
            engine::Text& probe =
                engine::newText(list->content(), rest.substr(at, nl - at), 0, 0, line->font(), line->size());
            EXPECT_LE(line->contentBounds().xMin + probe.width(), tab.xMax) << line->text();
            probe.removeSelf();
            at = nl + 1;
        }
        if (line->text().find('\n') != std::string::npos) ++broken;
        // Taking out the line breaks joins the pieces again, so the comparisons below fail if
        // breaking lost, added or moved a character.
        std::erase(rest, '\n');
        if (rest.starts_with("lastAd:")) {
            EXPECT_EQ(rest, "lastAd:  " + id);
        }
        if (rest.starts_with("note")) {
            EXPECT_EQ(rest, "note  :  x" + std::string(120, 'y'));
        }
    }
    // Exactly two, so that short values broken without need fail the test as well.
    EXPECT_EQ(broken, 2);
}

TEST(Debugger, TheLaunchAfterAResetRecreatesEveryDefault) {
    auto g = launch();
    ASSERT_NE(openConsole(*g), nullptr);
    g->tapId("resetStore");
    ASSERT_TRUE(g->rt.alerts().answer(1));
    // The next launch on the same documents folder.
    const auto empty = g->rt.files().readDocument("gamestore.json");
    ASSERT_TRUE(empty);
    // This text is "{}", not empty, so launch does write it: the game starts from an existing but
    // bare file, unlike the first run below.
    auto next = launch({.store = *empty});
    auto fresh = launch({.store = ""});  // a first run, for what the defaults are
    std::vector<std::string> keys, freshKeys;
    // Only the key names are compared with those of a first run; of the values, just the credits
    // are checked, at the end.
    for (auto it = next->app.storeTable.json().begin(); it != next->app.storeTable.json().end(); ++it)
        keys.push_back(it.key());
    for (auto it = fresh->app.storeTable.json().begin(); it != fresh->app.storeTable.json().end(); ++it)
        freshKeys.push_back(it.key());
    EXPECT_EQ(keys, freshKeys);
    EXPECT_EQ(next->app.storeTable.credits(), 1000);
}

TEST(Debugger, AdsTabSendsItsRequests) {
    auto g = launch();
    std::vector<std::string> heard;
    auto sub = g->rt.events().on<slots::AdListenerEvent>(
        slots::kAdListener, [&heard](const slots::AdListenerEvent& e) {
            // Each request is flattened to its type and intent, with the source added only when
            // there is one: "banner show", but "video show Debugger".
            heard.push_back(e.adType + " " + e.intent + (e.source.empty() ? "" : " " + e.source));
        });
    ASSERT_NE(openConsole(*g), nullptr);
    // Drops whatever was heard while the console opened, so the list holds only what the tab and
    // its buttons send.
    heard.clear();
    g->tapId("tab_ads");
    EXPECT_EQ(g->text("videoReady"), "Is Video Ad Ready: false");
    EXPECT_EQ(g->text("adsIOS"), "iOS: false");
    g->tapId("showBanner");
    g->tapId("hideBanner");
    g->tapId("showVideo");
    EXPECT_EQ(heard, (std::vector<std::string>{"banner show", "banner hide", "video show Debugger"}));
}

TEST(Debugger, PrintTabShowsTheOnScreenLogNewestFirstOnlyInDeveloperMode) {
    auto plain = launch();
    EXPECT_EQ(plain->app.onScreenPrint, nullptr);
    ASSERT_NE(openConsole(*plain), nullptr);
    plain->tapId("tab_print");
    EXPECT_EQ(plain->find("printList"), nullptr);

    // The stored user name equals the developer name here, whereas the plain launch leaves the
    // developer name empty.
    auto dev = launch({.store = R"({"username": "Player24680"})", .developerName = "Player24680"});
    ASSERT_NE(dev->app.onScreenPrint, nullptr);
    dev->app.log.line("first");
    dev->app.log.line("second");
    ASSERT_NE(openConsole(*dev), nullptr);
    dev->tapId("tab_print");
    ASSERT_NE(dev->find("printList"), nullptr);
    // Only the end is compared, because each line has other text before the " : ".
    EXPECT_TRUE(dev->text("printLine1").ends_with(" : second"));
    EXPECT_TRUE(dev->text("printLine2").ends_with(" : first"));
}

TEST(Debugger, AMissingMachineFileLeavesAnEmptyConsoleThatBackStillCloses) {
    auto g = launch();
    ASSERT_TRUE(g->rt.files().documentPath("x"));  // documents exist; the machine's files are resources
    // Removed after the launch, so the machine itself started with the file in place and only the
    // console, reading it on opening, finds it gone.
    std::filesystem::remove(g->res.dir / "machines/scenario/odds.json");
    slots::Debugger* d = openConsole(*g);
    // The console is still the overlay although it was not built: it has no tabs, and so no
    // tab_close to tap, which leaves the back key as the way out.
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isBuilt());
    EXPECT_EQ(g->find("debuggerTabs"), nullptr);
    ASSERT_FALSE(g->toasts->shown().empty());
    EXPECT_EQ(g->toasts->shown().back().text, "oddsData.json MISSING");
    EXPECT_TRUE(g->rt.key("back"));
    g->rt.advance(700);
    EXPECT_EQ(g->rt.scenes().overlayName(), "");
}

}  // namespace
