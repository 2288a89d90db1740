// The client against a server that misbehaves in one way on every request: nobody listening, a
// connection reset, bytes that are not HTTP, a body cut short, status 500, a 200 with garbage, and
// a server that takes the request and never answers (past the 10 s time-out). Nothing reaches the
// player, nothing queued is lost, and frames go on while requests are out.
#include <gtest/gtest.h>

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

}  // namespace
