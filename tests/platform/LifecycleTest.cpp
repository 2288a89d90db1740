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
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "1:applicationStart", "2:applicationStart", "1:applicationSuspend",
                         "2:applicationSuspend", "1:applicationSuspend", "2:applicationSuspend",
                         "1:applicationResume", "2:applicationResume", "1:applicationExit"}));
}

TEST(UnhandledErrors, HandledWhenAnyListenerSaysSoAndAllHearIt) {
    engine::UnhandledErrors hook;
    EXPECT_FALSE(hook.report({"boom", "trace"}));
    int toast = 0, crash = 0;
    auto toaster = hook.addListener([&](const engine::UnhandledError& e) {
        toast += e.message == "boom";
        return false;
    });
    auto reporter = hook.addListener([&](const engine::UnhandledError&) {
        ++crash;
        return true;
    });
    EXPECT_TRUE(hook.report({"boom", "trace"}));
    reporter.reset();
    EXPECT_FALSE(hook.report({"boom", "trace"}));
    EXPECT_EQ(toast, 2);
    EXPECT_EQ(crash, 1);
}

TEST(DesktopStandIns, RecordAndLog) {
    std::vector<std::string> log;
    auto sink = [&](const std::string& l) { log.push_back(l); };
    engine::StorePopup store(sink);
    engine::SystemSwitches switches(sink);
    engine::InstallReporter install(sink);
    store.showAppStore("com.example.other");
    store.showRating();
    switches.setIdleTimer(false);
    switches.setStatusBarVisible(false);
    install.reportInstall();
    install.reportInstall();
    ASSERT_EQ(store.shown().size(), 2u);
    EXPECT_EQ(store.shown()[0].packageId, "com.example.other");
    EXPECT_EQ(store.shown()[1].kind, engine::StorePopup::Shown::Kind::Rating);
    EXPECT_FALSE(switches.idleTimer());
    EXPECT_FALSE(switches.statusBarVisible());
    EXPECT_EQ(install.calls(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"store popup: com.example.other", "rating popup",
                                             "idleTimer off", "statusBar hidden", "install reported"}));
}

}  // namespace
