#pragma once
// The whole game, headless on the virtual clock, talking real HTTP (curl) to a server on loopback:
// the reference game server in this process (tests/server's RunningServer), or a misbehaving one.
// Replies come in real time; settle() waits for them and lets the game handle them.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"
#include "app/Events.h"
#include "game/Startup.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/platform/Toasts.h"
#include "machine/CoreScene.h"
#include "scenes/Popups.h"
#include "scenes/LeaderboardPanel.h"
#include "services/online/GameServerClient.h"
#include "utilities/JsonFiles.h"

namespace onlinetest {

namespace fs = std::filesystem;

// A documents folder of the test's own, kept across launches, removed with it.
struct Documents {
    static inline std::atomic<int> made{0};
    fs::path dir = fs::temp_directory_path() /
                   ("slots-online-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    Documents() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Documents() { fs::remove_all(dir); }
};

struct Launch {
    engine::RecordingToasts* toasts = nullptr;  // owned by the runtime
    engine::ScriptedWebView* web = nullptr;     // owned by the runtime
    engine::Runtime rt;
    slots::App app{rt};
    slots::ServiceFactory services;
    std::vector<std::string> adEvents;
    engine::Subscription adListener;

    Launch(const fs::path& documents, const std::string& serverUrl, const std::string& deviceId)
        : rt(engine::Runtime::Mode::Virtual, 1, backends(documents, deviceId, toasts, web)) {
        rt.wallClock().set(1767225600);
        app.settings.gameServerUrl = serverUrl;
        app.settings.machineName = "tarkel";
        rt.scenes().registerScene("core", [this] { return std::make_unique<slots::CoreScene>(app); });
        slots::registerPopups(rt.scenes(), app);
        adListener = rt.events().on<slots::AdListenerEvent>(
            slots::kAdListener,
            [this](const slots::AdListenerEvent& e) { adEvents.push_back(e.adType + " " + e.intent); });
    }
    static engine::Backends backends(const fs::path& documents, const std::string& deviceId,
                                     engine::RecordingToasts*& toasts, engine::ScriptedWebView*& web) {
        engine::Backends b;
        b.files = std::make_unique<engine::Files>(SLOTS_RESOURCES_DIR, documents);
        engine::DeviceValues device;
        device.identifier = deviceId;
        b.device = std::make_unique<engine::DeviceInfo>(device);
        b.http = std::make_unique<engine::CurlHttpClient>();
        auto view = std::make_unique<engine::ScriptedWebView>();
        web = view.get();
        b.webView = std::move(view);
        b.toasts = [&toasts](const engine::PlatformTime& t) {
            auto made = std::make_unique<engine::RecordingToasts>(t.nowMs);
            toasts = made.get();
            return made;
        };
        return b;
    }

    void start() {
        slots::runStartup(app, services);
        settle();
    }
    // Every request in flight answered (or timed out) and handled, and the frames after it run.
    void settle(double afterMs = 100) {
        for (int round = 0; round < 20 && rt.http().inFlight() > 0; ++round) {
            rt.http().waitForReplies(8000);
            rt.advance(engine::Runtime::kFrameMs);
        }
        rt.advance(afterMs);
    }
    slots::GameServerClient& client() {
        auto* c = dynamic_cast<slots::GameServerClient*>(app.networkcalls.get());
        EXPECT_NE(c, nullptr);
        return *c;
    }
    slots::LeaderboardPanel& leaderboards() {
        auto* panel = dynamic_cast<slots::LeaderboardPanel*>(&client().leaderboards());
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    slots::CoreScene* core() { return dynamic_cast<slots::CoreScene*>(rt.scenes().currentScene()); }
    engine::DisplayObject* find(const std::string& id) { return rt.stage().root().findById(id); }
    std::string text(const std::string& id) {
        auto* t = dynamic_cast<engine::Text*>(find(id));
        return t ? t->text() : "<no text " + id + ">";
    }
    void tapId(const std::string& id) {
        engine::DisplayObject* o = find(id);
        ASSERT_NE(o, nullptr) << id;
        const engine::Bounds b = o->contentBounds();
        rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    std::vector<std::string> toastTexts() const { return toasts->texts(); }
    int requestsTo(const std::string& part) const {
        int n = 0;
        for (const auto& e : const_cast<engine::Runtime&>(rt).http().log().entries())
            if (e.url.find(part) != std::string::npos) ++n;
        return n;
    }
    // Every text shown in the tree under `root`, in tree order.
    static void texts(const engine::DisplayObject& o, std::vector<std::string>& out) {
        if (auto* t = dynamic_cast<const engine::Text*>(&o)) out.push_back(t->text());
        if (auto* g = dynamic_cast<const engine::Group*>(&o))
            for (const auto& c : g->children()) texts(*c, out);
    }
};

inline void writeStore(const fs::path& documents, const slots::Json& record) {
    std::ofstream(documents / "gamestore.json") << record.dump();
}

}  // namespace onlinetest
