// Start-up order matters to the services (each may use the ones loaded before it), to the server
// (a device change must be submitted before anything else names the new id) and to the player (the
// machine must be on screen before the splash covers it). The steps below keep that order exactly.
#include "game/Startup.h"
#include "app/Screens.h"

#include "app/Events.h"
#include "engine/platform/CrashGuard.h"

namespace slots {

namespace {

constexpr const char* kStoreFile = "gamestore.json";

// Step 3: what the documents folder holds becomes storeTable. A missing or undecodable record is a
// first run (the undecodable one kept aside first); a file that is there but cannot be read is not:
// it may be the player's only copy, so it stays as it is and this run plays in memory without ever
// saving over it. The text of a record that was read comes back for step 5.
std::optional<std::string> loadStore(App& app) {
    engine::Runtime& rt = app.rt;
    LoadedTable t = app.loadsave.loadTableChecked(kStoreFile);
    if (t.kind == LoadedTable::Kind::Decoded && t.value.is_object()) {
        app.storeTable = PlayerStore(std::move(t.value));
        return std::move(t.text);
    }
    app.storeTable = PlayerStore();
    switch (t.kind) {
        case LoadedTable::Kind::Unreadable:
            app.loadsave.holdFile(kStoreFile);
            app.log.line("gamestore.json could not be read: left as it is, this run is not saved");
            return std::nullopt;
        case LoadedTable::Kind::Decoded:  // decodes, but not a record
            t.keptAs = keepAside(rt.files(), kStoreFile).value_or("");
            [[fallthrough]];
        case LoadedTable::Kind::Undecodable:
            if (t.keptAs.empty()) {
                app.loadsave.holdFile(kStoreFile);
                app.log.line(
                    "gamestore.json is not a record and could not be kept aside: this run is not saved");
            } else {
                app.log.line("gamestore.json is not a record: kept aside as " + t.keptAs);
            }
            [[fallthrough]];
        case LoadedTable::Kind::Missing:
            rt.scenes().setVariable("isFirstRun", true);
    }
    return std::nullopt;
}

// Step 5's other half: fields the record has are never replaced by defaults on disk. When some could
// not be used (they took defaults in memory) or held numbers out of their range (they were brought
// into it), the record as it was read is kept aside before the first save writes over it; if even
// that fails, nothing of this run is saved over it.
void keepChangedRecord(App& app, const std::string& text, const FillReport& filled) {
    auto names = [](const std::vector<std::string>& keys) {
        std::string out;
        for (const auto& key : keys) out += (out.empty() ? "" : ", ") + key;
        return out;
    };
    std::string what;
    if (!filled.unusable.empty()) what = "unusable " + names(filled.unusable) + " took defaults";
    if (!filled.corrected.empty())
        what += (what.empty() ? "" : "; ") + std::string("out of range ") + names(filled.corrected) +
                " were corrected";
    if (auto kept = keepCopyAside(app.rt.files(), kStoreFile, text)) {
        app.log.line("gamestore.json: " + what + "; the record was kept as " + *kept);
    } else {
        app.loadsave.holdFile(kStoreFile);
        app.log.line("gamestore.json: " + what +
                     " and the record could not be kept aside: this run is not saved");
    }
}

void stage2(App& app, ServiceFactory& factory) {
    engine::Runtime& rt = app.rt;
    // The game-server client and the analytics client.
    app.networkcalls = factory.networkcalls(app);
    app.countly = factory.countly(app);
    // The splash's length, and no advert tapped yet.
    app.splashTime = 3000;
    app.didTapYesOnAd = false;
    // Off unless the build's settings say so: nothing in the game switches it on.
    app.isDebug = app.settings.isDebug;
    app.OS = rt.device().isIOS() ? "ios" : "android";
    // The sound manager, before any screen: an overlay opened ahead of the machine needs it too.
    app.makeSounds();
    rt.scenes().setMissingLog([&app](const std::string& line) { app.log.line(line); });
    // The store.
    std::optional<std::string> storeText = loadStore(app);
    // Defaults where absent (or unusable, or out of range: then the record as it was is kept aside).
    const int64_t now = rt.wallClock().now();
    const std::string deviceId = rt.device().identifier();
    const FillReport filled = app.storeTable.fillDefaults(now, rt.random());
    if (storeText && (!filled.unusable.empty() || !filled.corrected.empty()))
        keepChangedRecord(app, *storeText, filled);
    storeText.reset();  // a large record's text is not kept for the whole run
    app.history.load(app.loadsave, rt.files(), app.log);
    // A record copied from another device moves to this one.
    PlayerStore& store = app.storeTable;
    if (auto stored = store.text(store::deviceID.key); stored && !deviceId.empty() && *stored != deviceId) {
        rt.scenes().setVariable("oldAcountID", *stored);
        rt.scenes().setVariable("swtichAccount", true);
        store.set(store::deviceID, deviceId);
    }
    if (!store.text(store::deviceID.key)) store.set(store::deviceID, deviceId);
    // The server hears of it in the background; nothing here waits for a reply.
    if (rt.scenes().getVariable("swtichAccount") == true) app.networkcalls->submitUsersData(false, false);
    if (rt.scenes().getVariable("isFirstRun") == true) app.networkcalls->restoreUsersData();
    app.networkcalls->getMachineConfigs();
    app.isIOS = rt.device().isIOS();
    // Developer mode on the simulator or for the reserved name.
    const bool developer = rt.device().isSimulator() || (!app.settings.developerName.empty() &&
                                                         store.username() == app.settings.developerName);
    if (developer) {
        app.splashTime = 1000;
        app.developerMode = true;
        // The game log's lines are what a developer wants to read on the device, so they feed it.
        engine::WallClock* wall = &rt.wallClock();
        app.onScreenPrint = std::make_shared<OnScreenPrint>([wall] { return wall->now(); });
        std::weak_ptr<OnScreenPrint> print = app.onScreenPrint;
        app.log.onLine([print](const std::string& line) {
            if (auto p = print.lock()) p->add(line);
        });
    } else {
        rt.switches().setIdleTimer(false);
        rt.switches().setStatusBarVisible(false);
    }
    // Free spins never carry over to a new launch, unless a round was cut short: then the machine
    // finishes it, free spins and all.
    app.sessionStartSpins = store.get(store::spins);
    // (A record brought from another device, by a copy or the server's restore, finishes nothing:
    // that device may have finished the round itself.)
    const Json* round = store.find("round");
    app.finishLastRound = round && jsonFlag(*round, "open") && jsonText(*round, "device") == deviceId;
    if (!app.finishLastRound) store.set(store::freeSpins, 0);
    store.set(store::timesplayed, store.get(store::timesplayed) + 1);
    app.fonts = {"ChunkFive Ex", "Bebas Neue", "Star Jedi"};
    // The machine, then the splash over it.
    engine::SceneParams machine;
    machine.data["levelPath"] = app.machineName;
    rt.scenes().gotoScene(screens::kCore, machine);
    rt.settle();  // the machine is built now, before anything later in start-up needs it
    engine::OverlayOptions splash;
    splash.params.data["splashTimer"] = app.splashTime;
    App* a = &app;
    splash.params.onComplete = [a] { splashComplete(*a); };
    rt.scenes().showOverlay(screens::kSplash, splash);
    rt.settle();
    // In debug builds an unhandled error shows itself as a toast.
    if (app.isDebug) {
        // For the whole run: the hook is the app's, not a screen's.
        (void)rt.errors()
            .addListener([&rt](const engine::UnhandledError& e) {
                rt.toasts().show(e.message + ":" + e.stackTrace);
                return false;
            })
            .release();
    }
    // The memory meter is a developer's choice of the build's settings, not a step of the game's.
    if (app.settings.memoryMeterMs > 0) {
        app.fps = std::make_unique<MemoryMeter>(rt);
        app.fps->startFPS(app.settings.memoryMeterMs);
    }
    // The adverts, the store as start-up left it, and the analytics.
    app.adClass->init();
    app.saveStore();
    rt.events().emit(kCountlyListener, CountlyListenerEvent{"init"});
    // The crash reporter listens now: a crash record the last run left goes to it.
    engine::reportPreviousCrash(rt.files(), rt.errors());
}

}  // namespace

void runStartup(App& app, ServiceFactory& factory) {
    engine::Runtime& rt = app.rt;
    // The game's draws from the fixed seed or the clock; the looks' draws from those.
    rt.random().seed(app.fixedSeed ? *app.fixedSeed : static_cast<uint64_t>(rt.wallClock().now()));
    rt.cosmeticRandom().seed(rt.random().next() ^ 0x5eedULL);
    app.isExiting = false;
    // The app-wide modules, in the order each may rely on the one before.
    app.abBucket = factory.abBucket(app);
    factory.utility(app);
    app.adClass = factory.adClass(app);
    factory.loadsave(app);
    factory.toasts(app);
    app.promote = factory.promote(app);
    rt.installReporter().reportInstall();
    // The build's key and machine.
    app.appKey = app.settings.appKey;
    app.machineName = app.settings.machineName;
    // Everything that needs the modules above.
    stage2(app, factory);
    // The platform's "app started" comes once, when start-up has run, to every listener of the life
    // cycle (the analytics heartbeat starts here, so even a run that never reaches the collector ends
    // its session at exit).
    rt.lifecycle().start();
    rt.settle();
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
