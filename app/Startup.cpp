// Start-up order matters to the services (each may use the ones loaded before it), to the server
// (a device change must be submitted before anything else names the new id) and to the player (the
// machine must be on screen before the splash covers it). The steps below keep that order exactly.
#include "app/Startup.h"
#include "app/Screens.h"

#include "app/Events.h"

namespace slots {

namespace {

void stage2(App& app, ServiceFactory& factory) {
    engine::Runtime& rt = app.rt;
    // 1. The game-server client and the analytics client.
    app.networkcalls = factory.networkcalls(app);
    app.countly = factory.countly(app);
    // 2.
    app.splashTime = 3000;
    app.didTapYesOnAd = false;
    app.isDebug = false;
    app.OS = rt.device().isIOS() ? "ios" : "android";
    // The sound manager, before any screen: an overlay opened ahead of the machine needs it too.
    app.makeSounds();
    rt.scenes().setMissingLog([&app](const std::string& line) { app.log.line(line); });
    // 3. The store; a missing or unreadable one is a first run.
    auto loaded = app.loadsave.loadTable("gamestore.json");
    if (loaded && loaded->is_object()) {
        app.storeTable = PlayerStore(std::move(*loaded));
    } else {
        if (loaded)
            rt.files().renameDocument("gamestore.json", "gamestore.json.bad");  // decodes, but not a record
        app.storeTable = PlayerStore();
        rt.scenes().setVariable("isFirstRun", true);
    }
    // 4.-5. Defaults where absent.
    const int64_t now = rt.wallClock().now();
    const std::string deviceId = rt.device().identifier();
    app.storeTable.fillDefaults(now, rt.random());
    // 6.-7. A record copied from another device moves to this one.
    PlayerStore& store = app.storeTable;
    if (auto stored = store.text(store::deviceID.key); stored && !deviceId.empty() && *stored != deviceId) {
        rt.scenes().setVariable("oldAcountID", *stored);
        rt.scenes().setVariable("swtichAccount", true);
        store.set(store::deviceID, deviceId);
    }
    if (!store.text(store::deviceID.key)) store.set(store::deviceID, deviceId);
    // 8.-10. The server hears of it in the background; nothing here waits for a reply.
    if (rt.scenes().getVariable("swtichAccount") == true) app.networkcalls->submitUsersData(false, false);
    if (rt.scenes().getVariable("isFirstRun") == true) app.networkcalls->restoreUsersData();
    app.networkcalls->getMachineConfigs();
    // 11.
    app.isIOS = rt.device().isIOS();
    // 12. Developer mode on the simulator or for the reserved name.
    const bool developer = rt.device().isSimulator() || (!app.settings.developerName.empty() &&
                                                         store.username() == app.settings.developerName);
    if (developer) {
        app.splashTime = 1000;
        app.developerMode = true;
    } else {
        rt.switches().setIdleTimer(false);
        rt.switches().setStatusBarVisible(false);
    }
    // 13. Free spins never carry over to a new launch.
    app.sessionStartSpins = store.get(store::spins);
    store.set(store::freeSpins, 0);
    store.set(store::timesplayed, store.get(store::timesplayed) + 1);
    // 14.
    app.fonts = {"ChunkFive Ex", "Bebas Neue", "Star Jedi"};
    // 15.-16. The machine, then the splash over it.
    engine::SceneParams machine;
    machine.data["levelPath"] = app.machineName;
    rt.scenes().gotoScene(screens::kCore, machine);
    rt.settle();  // the machine is built now, before anything later in start-up needs it
    engine::OverlayOptions splash;
    splash.params.data["splashTimer"] = app.splashTime;
    App* a = &app;
    splash.params.onComplete = [a] { splashComplete(*a); };
    if (!rt.scenes().showOverlay(screens::kSplash, splash)) {
        // No splash screen in this build: carry on as if it had been shown for its time.
        rt.after(app.splashTime, [a](const engine::TimerEvent&) { splashComplete(*a); });
    }
    rt.settle();
    // 17. In debug builds an unhandled error shows itself as a toast.
    if (app.isDebug) {
        // For the whole run: the hook is the app's, not a screen's.
        (void)rt.errors()
            .addListener([&rt](const engine::UnhandledError& e) {
                rt.toasts().show(e.message + ":" + e.stackTrace);
                return false;
            })
            .release();
    }
    // 18.-20.
    app.adClass->init();
    app.saveStore();
    rt.events().emit(kCountlyListener, CountlyListenerEvent{"init"});
}

}  // namespace

void runStartup(App& app, ServiceFactory& factory) {
    engine::Runtime& rt = app.rt;
    // 1.-2.
    rt.random().seed(app.fixedSeed ? *app.fixedSeed : static_cast<uint64_t>(rt.wallClock().now()));
    rt.cosmeticRandom().seed(rt.random().next() ^ 0x5eedULL);
    app.isExiting = false;
    // 3. The app-wide modules, in the order each may rely on the one before.
    app.abBucket = factory.abBucket(app);
    factory.utility(app);
    app.adClass = factory.adClass(app);
    factory.loadsave(app);
    factory.toasts(app);
    app.promote = factory.promote(app);
    // 4. The install report.
    rt.installReporter().reportInstall();
    // 5.
    app.appKey = app.settings.appKey;
    app.machineName = app.settings.machineName;
    // 6.
    stage2(app, factory);
}

void splashComplete(App& app) {
    engine::Runtime& rt = app.rt;
    if (rt.scenes().getVariable("isFirstRun") == true) {
        engine::OverlayOptions welcome;
        welcome.isModal = true;
        welcome.fade = true;
        rt.scenes().showOverlay(screens::kWelcome, welcome);
    }
    if (app.storeTable.number(store::timesplayed.key) == 4.0 && !app.isIOS) {
        engine::Runtime* r = &rt;
        rt.alerts().show("Please rate us!",
                         "Would you like to take a quick second and let us know what you like / don't like?",
                         {"No Thanks :(", "Cool, lets do it"}, [r](int button) {
                             if (button == 2) r->storePopup().showRating();
                         });
    }
}

}  // namespace slots
