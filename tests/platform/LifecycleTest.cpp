/*
 * Exercises the small hooks between the platform and the game: lifecycle events, unhandled errors,
 * store popups, system switches and install reports. Listeners live as long as the Subscription
 * returned for them, and resetting it removes them, even in the middle of an event. The desktop
 * and recording forms are driven through one shared helper, so both are held to the same log
 * lines.
 */
#include <gtest/gtest.h>

#include "engine/platform/InstallReporter.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/StorePopup.h"
#include "engine/platform/SystemSwitches.h"
#include "engine/platform/UnhandledErrors.h"

namespace {

using engine::LifecycleEvent;

TEST(Lifecycle, EveryListenerHearsEveryEventInOrder) {
    engine::Lifecycle life;
    std::vector<std::string> heard;
    // Declared ahead of the first listener because that lambda captures it by reference; it is
    // filled in once the second listener is added.
    engine::Subscription second;
    auto first = life.addListener([&](LifecycleEvent e) {
        heard.push_back(std::string("1:") + engine::lifecycleEventName(e));
        if (e == LifecycleEvent::Exit) second.reset();  // removed before its turn
    });
    second = life.addListener(
        [&](LifecycleEvent e) { heard.push_back(std::string("2:") + engine::lifecycleEventName(e)); });
    life.start();
    life.suspend();
    EXPECT_TRUE(life.isSuspended());
    life.suspend();  // repeats reach the game, which guards against them itself
    life.resume();
    EXPECT_FALSE(life.isSuspended());
    life.exit();
    // Both listeners hear the repeated suspend. "2:applicationExit" is absent because the first
    // listener drops the second during that very event, before its turn comes.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "1:applicationStart", "2:applicationStart", "1:applicationSuspend",
                         "2:applicationSuspend", "1:applicationSuspend", "2:applicationSuspend",
                         "1:applicationResume", "2:applicationResume", "1:applicationExit"}));
}

TEST(UnhandledErrors, HandledWhenAnyListenerSaysSoAndAllHearIt) {
    engine::UnhandledErrors hook;
    // With no listener at all, nobody can claim the error, so the report counts as unhandled.
    EXPECT_FALSE(hook.report({"boom", "trace"}));
    int toast = 0, crash = 0;
    // Returns false to leave the error unclaimed. Its count still has to rise on each report,
    // including the one that the other listener claims.
    auto toaster = hook.addListener([&](const engine::UnhandledError& e) {
        toast += e.message == "boom";
        return false;
    });
    auto reporter = hook.addListener([&](const engine::UnhandledError&) {
        ++crash;
        return true;
    });
    EXPECT_TRUE(hook.report({"boom", "trace"}));
    // Once the claiming listener is gone the same error is unhandled again. That second report
    // brings toast to 2 while crash stays at 1.
    reporter.reset();
    EXPECT_FALSE(hook.report({"boom", "trace"}));
    EXPECT_EQ(toast, 2);
    EXPECT_EQ(crash, 1);
}

// The same calls through the interfaces: each desktop form writes its line, each recording form keeps
// the call and, given the same sink, writes the same line.
void callEach(engine::StorePopup& store, engine::SystemSwitches& switches, engine::InstallReporter& install) {
    // The order of these calls fixes the order of kLines, so a change to one needs the same change
    // in the other.
    store.showAppStore("com.example.other");
    store.showRating();
    switches.setIdleTimer(false);
    switches.setStatusBarVisible(false);
    install.reportInstall();
    // Reported twice on purpose: the log holds a single "install reported" line, so the repeat
    // must stay silent.
    install.reportInstall();
    EXPECT_FALSE(switches.idleTimer());
    EXPECT_FALSE(switches.statusBarVisible());
}

// Five lines for six calls, since the second install report adds none.
const std::vector<std::string> kLines{"store popup: com.example.other", "rating popup", "idleTimer off",
                                      "statusBar hidden", "install reported"};

TEST(DesktopStandIns, LogEachCall) {
    std::vector<std::string> log;
    // The sink captures the local log by reference, so the log is declared before the objects that
    // write to it.
    auto sink = [&](const std::string& l) { log.push_back(l); };
    engine::DesktopStorePopup store(sink);
    engine::DesktopSystemSwitches switches(sink);
    engine::DesktopInstallReporter install(sink);
    EXPECT_TRUE(switches.idleTimer());  // on at launch, as on a phone
    EXPECT_TRUE(switches.statusBarVisible());
    callEach(store, switches, install);
    EXPECT_EQ(log, kLines);
}

TEST(RecordingStandIns, RecordAndLogAsTheDesktopDoes) {
    std::vector<std::string> log;
    auto sink = [&](const std::string& l) { log.push_back(l); };
    engine::RecordingStorePopup store(sink);
    engine::RecordingSystemSwitches switches(sink);
    engine::RecordingInstallReporter install(sink);
    callEach(store, switches, install);
    // Just the popups are counted here; the switches and the install report keep their own
    // records.
    ASSERT_EQ(store.shown().size(), 2u);
    EXPECT_EQ(store.shown()[0].kind, engine::RecordingStorePopup::Shown::Kind::AppStore);
    EXPECT_EQ(store.shown()[0].packageId, "com.example.other");
    EXPECT_EQ(store.shown()[1].kind, engine::RecordingStorePopup::Shown::Kind::Rating);
    EXPECT_EQ(switches.changes(), (std::vector<std::string>{"idleTimer off", "statusBar hidden"}));
    EXPECT_TRUE(install.reported());
    // The recording form counts both calls although it logged one line, so a test can tell a
    // repeated report from a single one.
    EXPECT_EQ(install.calls(), 2);
    EXPECT_EQ(log, kLines);

    engine::RecordingStorePopup quiet;  // no sink: recorded only
    quiet.showRating();
    EXPECT_EQ(quiet.shown().size(), 1u);
}

}  // namespace
