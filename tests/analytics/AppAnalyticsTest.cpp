// The whole game's start-up with an analytics server set: the client is loaded early, started by
// "init" at the end of start-up and its heartbeat by the app's start, hears the ad mediation's events
// and the screens' design events, and writes the end of its session at exit for the next launch to
// send first.
#include <gtest/gtest.h>

#include <ctime>

#include "tests/analytics/GameLaunch.h"

using namespace analyticstest;

namespace {

struct AppLaunch : Launch {
    AppLaunch(const fs::path& documents, const std::string& url)
        : Launch(documents, url, "a1b2c3d4e5f6-3f7", std::time(nullptr)) {
        app.settings.avatarUrl = "https://avatars.example/a";
    }
    void adEvent(const std::string& phase) {  // as the ad mediation reports a network's event
        rt.events().emit(
            slots::kCountlyListener,
            slots::CountlyListenerEvent{"recordEvent",
                                        {{"key", "Ads:" + phase},
                                         {"count", 1},
                                         {"segmentation", {{"provider", "admob"}, {"phase", phase}}}}});
    }
};

TEST(AppAnalytics, FirstLaunchOfflineQueuesTheAdEventsAndTheNextLaunchSendsThemWithTheEnd) {
    TempDir docs;
    const int port = closedPort();
    {
        AppLaunch first(docs.dir, loopback(port));
        first.start();
        EXPECT_EQ(first.app.abBucket->bucket(), "B");  // the identifier ends in 7
        EXPECT_FALSE(first.countly().sessionStarted());
        first.adEvent("loaded");
        first.adEvent("displayed");
        const size_t requests = first.rt.http().log().entries().size();
        first.app.designEvent("Buttons:Mute");  // records nothing
        EXPECT_EQ(first.rt.http().log().entries().size(), requests);
        EXPECT_EQ(first.countly().queue().total(), 2u);
        // The heartbeat has run since the app started, session or not: the exit ends this run's
        // session, on disk as the exit returns.
        EXPECT_TRUE(first.countly().heartbeatRunning());
        const int64_t exitTime = first.rt.wallClock().now();
        first.rt.exit();
        EXPECT_EQ(first.countly().queue().total(), 3u);
        std::ifstream in(docs.dir / "cacheTable.json");
        const Json file = slots::parseJson(std::string{std::istreambuf_iterator<char>(in), {}}).value_or(Json());
        EXPECT_EQ(file["requests"]["a1b2c3d4e5f6-3f7"].back(),
                  Json({{"device_id", "a1b2c3d4e5f6-3f7"}, {"end_session", 1}, {"timestamp", std::to_string(exitTime)}}));
    }
    Collector collector(docs.file("server.db"), port);
    {
        AppLaunch second(docs.dir, loopback(port));
        second.start();
        EXPECT_TRUE(second.countly().sessionStarted());
        // The first run's end went too; it names no session the collector knows (that one never began).
        EXPECT_EQ(second.countly().queue().total(), 0u);
        EXPECT_EQ(collector.column("SELECT key FROM analytics_events ORDER BY id"),
                  (std::vector<std::string>{"Ads:loaded", "Ads:displayed"}));
        EXPECT_EQ(collector.column("SELECT json_extract(metrics, '$._os') FROM analytics_sessions"),
                  std::vector<std::string>{"Android"});
        second.rt.advance(10000);
        second.settle();
        second.rt.wallClock().set(std::time(nullptr) - 1);  // the device's clock as the server's
        second.rt.exit();
        EXPECT_EQ(second.countly().queue().total(), 1u);  // the end of this session
    }
    {
        AppLaunch third(docs.dir, loopback(port));
        third.start();
        // The first bulk request carried the last run's end; the new session stays open.
        EXPECT_EQ(collector.column("SELECT ended_at IS NOT NULL FROM analytics_sessions ORDER BY id"),
                  (std::vector<std::string>{"1", "0"}));
        auto bulks = third.rt.http().log().entries();
        EXPECT_TRUE(std::any_of(bulks.begin(), bulks.end(),
                                [](const auto& e) { return e.url.find("/i/bulk") != std::string::npos; }));
        EXPECT_EQ(collector.column("SELECT duration FROM analytics_sessions ORDER BY id"),
                  (std::vector<std::string>{"10", "0"}));
        EXPECT_EQ(third.countly().queue().total(), 0u);
    }
}

// The platform's "app started" comes once, as start-up ends, to every listener: the analytics heartbeat
// starts with it, and what the machine does at a start (the banner 3 s later, the badges) runs once.
TEST(AppAnalytics, StartUpSendsTheAppStartOnceAndTheMachinesStartRunsOnce) {
    TempDir docs;
    AppLaunch l(docs.dir, loopback(closedPort()));
    std::vector<engine::LifecycleEvent> heard;
    auto life = l.rt.lifecycle().addListener([&heard](engine::LifecycleEvent e) { heard.push_back(e); });
    int bannerShows = 0;
    engine::Scope scope;
    l.rt.on<slots::AdListenerEvent>(scope, slots::kAdListener, [&](const slots::AdListenerEvent& e) {
        if (e.adType == "banner" && e.intent == "show") ++bannerShows;
    });
    l.start();
    EXPECT_EQ(heard, std::vector<engine::LifecycleEvent>{engine::LifecycleEvent::Start});
    EXPECT_TRUE(l.countly().heartbeatRunning());
    l.rt.advance(4000);
    l.settle();
    EXPECT_EQ(bannerShows, 1);
    EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
