#pragma once
// One launch of the whole game, with an analytics server set, over a documents folder that lasts
// across launches: start-up as on the phone, then the test plays it on the virtual clock and lets
// the network answer between frames.
#include <cstdint>
#include <string>

#include "app/App.h"
#include "game/Startup.h"
#include "machine/CoreScene.h"
#include "scenes/Popups.h"
#include "tests/analytics/AnalyticsFixture.h"

namespace analyticstest {

struct Launch {
    engine::Runtime rt;
    slots::App app{rt};
    slots::ServiceFactory services;

    Launch(const fs::path& documents, const std::string& url, const std::string& deviceId, int64_t wallClock)
        : rt(engine::Runtime::Mode::Virtual, 1, Client::backends(documents, deviceId, {})) {
        rt.wallClock().set(wallClock);
        app.settings.analyticsUrl = url;
        app.settings.appKey = kAppKey;
        rt.scenes().registerScene("core", [this] { return std::make_unique<slots::CoreScene>(app); });
        slots::registerPopups(rt.scenes(), app);
    }
    void start() {
        slots::runStartup(app, services);
        settle();
    }
    // Until nothing is in flight: each reply delivered, and a bulk send that waits for the queue's
    // file let through once the writer has caught up.
    void settle() {
        auto* client = dynamic_cast<slots::CountlyClient*>(app.countly.get());  // none when quiet
        for (int round = 0; round < 50 && (rt.http().inFlight() > 0 || (client && client->bulkWaitingForDisk()));
             ++round) {
            rt.http().waitForReplies(12000);
            if (client) client->flushQueue();
            rt.advance(engine::Runtime::kFrameMs);
        }
    }
    slots::CountlyClient& countly() { return dynamic_cast<slots::CountlyClient&>(*app.countly); }
};

}  // namespace analyticstest
