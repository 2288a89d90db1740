#pragma once
// One launch of the app over a documents folder that persists across launches, with recording forms
// of the services start-up loads. Shared by the start-up and the store-file tests.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Events.h"
#include "game/Startup.h"

namespace slots::testing {

using Log = std::vector<std::string>;

// Recording forms of the modules start-up loads: each notes when it is loaded and what it is asked.
struct RecordingFactory final : ServiceFactory {
    Log& log;
    explicit RecordingFactory(Log& l) : log(l) {}
    struct Net final : NetworkCalls {
        Log& log;
        explicit Net(Log& l) : log(l) {}
        void submitUsersData(bool a, bool b) override {
            log.push_back(std::string("submitUsersData(") + (a ? "true" : "false") + "," +
                          (b ? "true" : "false") + ")");
        }
        void restoreUsersData() override { log.push_back("restoreUsersData"); }
        void getMachineConfigs() override { log.push_back("getMachineConfigs"); }
        void currentRank(double) override { log.push_back("currentRank"); }
    };
    struct Ads final : AdClass {
        Log& log;
        explicit Ads(Log& l) : log(l) {}
        void init() override { log.push_back("adClass:init"); }
        std::string getOS() const override { return "android"; }
    };
    std::unique_ptr<AbBucket> abBucket(App& app) override {
        return log.push_back("load abBucket"), ServiceFactory::abBucket(app);
    }
    void utility(App&) override { log.push_back("load utility"); }
    std::unique_ptr<AdClass> adClass(App&) override {
        return log.push_back("load adClass"), std::make_unique<Ads>(log);
    }
    void loadsave(App&) override { log.push_back("load loadsave"); }
    void toasts(App&) override { log.push_back("load toasts"); }
    std::unique_ptr<Promote> promote(App& app) override {
        return log.push_back("load promote"), ServiceFactory::promote(app);
    }
    std::unique_ptr<NetworkCalls> networkcalls(App&) override {
        return log.push_back("load networkcalls"), std::make_unique<Net>(log);
    }
    std::unique_ptr<Countly> countly(App& app) override {
        return log.push_back("load countly"), ServiceFactory::countly(app);
    }
};

struct Probe final : engine::Scene {
    Log& log;
    std::string name;
    Probe(Log& l, std::string n) : log(l), name(std::move(n)) {}
    void create(const engine::SceneParams& p) override {
        log.push_back("show " + name + " " + p.data.dump());
    }
};

// One launch of the app over a documents folder that persists across launches.
struct Launch {
    Log log;
    engine::RecordingStorePopup* storePopup = nullptr;  // owned by the runtime
    engine::RecordingInstallReporter* install = nullptr;
    engine::Runtime rt;
    App app{rt};
    RecordingFactory factory{log};
    std::function<void()> splashDone;

    // `files`: a documents folder of the test's own making (one that fails on cue); else plain files.
    explicit Launch(const std::filesystem::path& documents, engine::DeviceValues device = deviceValues(),
                    std::unique_ptr<engine::Files> files = nullptr)
        : rt(engine::Runtime::Mode::Virtual, 1, backends(documents, std::move(device), std::move(files))) {
        rt.wallClock().set(1767225600);
        app.settings.developerName = "Player12345";
        for (auto name : {"core", "scenes.welcome"})
            rt.scenes().registerScene(name, [this, name] { return std::make_unique<Probe>(log, name); });
        rt.scenes().registerScene("scenes.splashScene", [this] {
            auto p = std::make_unique<Probe>(log, "scenes.splashScene");
            return p;
        });
        countly = rt.events().on<CountlyListenerEvent>(
            kCountlyListener,
            [this](const CountlyListenerEvent& e) { log.push_back("countlyListener " + e.intent); });
    }
    engine::Subscription countly;
    static engine::DeviceValues deviceValues() {
        engine::DeviceValues v;
        v.identifier = "device-A";
        return v;
    }
    engine::Backends backends(const std::filesystem::path& docs, engine::DeviceValues device,
                              std::unique_ptr<engine::Files> files) {
        engine::Backends b;
        b.files = files ? std::move(files) : std::make_unique<engine::Files>(SLOTS_RESOURCES_DIR, docs);
        b.device = std::make_unique<engine::DeviceInfo>(std::move(device));
        auto popup = std::make_unique<engine::RecordingStorePopup>();
        storePopup = popup.get();
        b.storePopup = std::move(popup);
        auto reporter = std::make_unique<engine::RecordingInstallReporter>();
        install = reporter.get();
        b.installReporter = std::move(reporter);
        return b;
    }
    void start() {
        runStartup(app, factory);
        rt.advance(17);
    }
    // The splash closes: start-up handed it the completion to call.
    void closeSplash() {
        auto* splash = rt.scenes().overlay();
        ASSERT_NE(splash, nullptr);
        auto done = splash->params().onComplete;
        ASSERT_TRUE(done);
        done();
        rt.advance(17);
    }
    Json saved() {
        auto text = rt.files().readDocument("gamestore.json");
        return text ? parseJson(*text).value_or(Json()) : Json();  // linear, whatever the record holds
    }
};

// A fresh documents folder of its own (two in one test never share one), removed with it.
struct TempDocs {
    static inline std::atomic<int> made{0};
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("slots-startup-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    TempDocs() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~TempDocs() { std::filesystem::remove_all(dir); }
};

}  // namespace slots::testing
