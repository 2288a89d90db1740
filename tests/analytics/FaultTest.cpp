// The client against a server that misbehaves in one way on every request: nobody listening, a
// connection reset, bytes that are not HTTP, a body cut short, status 500, a 200 with garbage, and
// a server that takes the request and never answers (past the 10 s time-out). Nothing reaches the
// player, nothing queued is lost, and frames go on while requests are out; and however long the
// collector stays out of reach, one begin-session chain at most.
#include <gtest/gtest.h>

#include <set>

#include "engine/platform/Toasts.h"
#include "tests/analytics/AnalyticsFixture.h"
#include "tests/support/FaultyServer.h"

using namespace analyticstest;

namespace {

using testsupport::Fault;
using testsupport::FaultyServer;

struct Form {
    const char* name;
    Fault fault;
    bool answers;  // an answer that is not a network error starts the session
};
class Faults : public ::testing::TestWithParam<Form> {};

TEST_P(Faults, NothingReachesThePlayerNothingQueuedIsLostAndFramesGoOn) {
    TempDir docs;
    FaultyServer server(GetParam().fault);
    Client c(docs.dir, server.url());
    for (int n = 1; n <= 3; ++n) c.event("Ads:loaded", n);
    c.emit("init");
    c.emit("setUserData", {{"gender", "male"}});
    EXPECT_TRUE(c.rt.errors().report({"boom", "\ntrace"}));
    // While the requests are out, frames and timers run as ever.
    const uint64_t frames = c.rt.frameCount();
    c.rt.advance(1000);
    EXPECT_EQ(c.rt.frameCount(), frames + 60);
    c.settle();
    EXPECT_EQ(c.countly->sessionStarted(), GetParam().answers);
    c.event("Ads:displayed", 4);
    c.emit("none", Json::object(), true);
    c.wait(GetParam().fault == Fault::Stall ? 1000 : 25000);  // retries, heartbeats, bulk sends
    EXPECT_EQ(c.queuedNumbers(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(c.countly->queue().total(), 4u);
    auto* toasts = dynamic_cast<engine::RecordingToasts*>(&c.rt.toasts());
    ASSERT_NE(toasts, nullptr);
    EXPECT_TRUE(toasts->texts().empty());
    if (GetParam().fault != Fault::Refused) {
        EXPECT_GT(server.requests(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Faults,
    ::testing::Values(Form{"Refused", Fault::Refused, false}, Form{"Reset", Fault::Reset, false},
                      Form{"NotHttp", Fault::NotHttp, false}, Form{"ShortBody", Fault::ShortBody, false},
                      Form{"Status500", Fault::Status500, true},
                      Form{"GarbageBody", Fault::GarbageBody, true}, Form{"Stall", Fault::Stall, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With the collector unreachable, a suspend and resume and a long play, with "init" asked again now and
// then: one begin-session chain at most, so the attempts grow with the time played (one per 5 s
// retry), never with its square.
struct Unreachable {
    const char* name;
    Fault fault;
    int minutes;
};
class OneBeginChain : public ::testing::TestWithParam<Unreachable> {};

TEST_P(OneBeginChain, SuspendResumeAndLongPlayKeepTheBeginAttemptsLinearInTime) {
    TempDir docs;
    FaultyServer server(GetParam().fault);
    Client c(docs.dir, server.url());
    c.emit("init");
    c.rt.lifecycle().start();  // as start-up ends: the heartbeat runs from now on
    std::set<uint64_t> begins;  // request ids, noted every second (the log keeps only the latest)
    size_t beginsOut = 0;
    auto play = [&](int seconds) {
        for (int s = 0; s < seconds; ++s) {
            c.rt.advance(1000);
            size_t out = 0;
            for (const auto& e : c.rt.http().log().entries())
                if (e.url.find("begin_session=1") != std::string::npos) {
                    begins.insert(e.id);
                    if (!e.done) ++out;
                }
            beginsOut = std::max(beginsOut, out);
            c.settle();
            if (s % 60 == 59) c.emit("init");  // another caller: no chain of its own
        }
    };
    play(30);
    c.rt.suspend();
    c.rt.resume();
    int played = 30;
    for (int minutes : {10, 20, 40}) {
        if (minutes > GetParam().minutes) break;
        play(minutes * 60 - played);
        played = minutes * 60;
        // One attempt, then one 5 s (and a frame or so) after each failure.
        EXPECT_LE(begins.size(), static_cast<size_t>(played / 5 + 1)) << minutes << " minutes";
        EXPECT_GE(begins.size(), static_cast<size_t>(played / 6)) << minutes << " minutes";
    }
    EXPECT_EQ(beginsOut, 1u);
    EXPECT_FALSE(c.countly->sessionStarted());
    if (GetParam().fault != Fault::Refused) {
        EXPECT_EQ(static_cast<size_t>(server.requests()), begins.size());  // no heartbeat goes out
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, OneBeginChain,
                         ::testing::Values(Unreachable{"Refused", Fault::Refused, 40},
                                           Unreachable{"Reset", Fault::Reset, 10},
                                           Unreachable{"NotHttp", Fault::NotHttp, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
