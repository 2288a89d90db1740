/*
 * Exercises the scripted client, which answers from prepared replies without a network. Tests
 * queue replies by method and URL prefix, send requests, then call poll() to run the callbacks.
 * Both the requests and the log can be inspected afterwards.
 */
#include <gtest/gtest.h>

#include "engine/net/ScriptedHttpClient.h"

namespace {

using engine::HttpMethod;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::ScriptedHttpClient;

HttpRequest req(HttpMethod m, std::string url) {
    HttpRequest r;
    r.method = m;
    r.url = std::move(url);
    return r;
}

TEST(ScriptedHttpClient, MatchesByMethodAndPrefixInOrderAndAnswersOnNextPoll) {
    ScriptedHttpClient http;
    // The restore URL also matches the shorter prefix below, so the longer one is scripted first.
    // Each reply without repeat serves one request: restore takes the 2500 score, machineconfigs
    // takes "first", the first currentrank takes "second", and the next finds nothing left and
    // gets a transport error.
    http.replyWith(HttpMethod::Get, "https://game/get/app/restore/", 200, "{\"score\":2500}");
    http.replyWith(HttpMethod::Get, "https://game/get/app/", 200, "first");
    http.replyWith(HttpMethod::Get, "https://game/get/app/", 500, "second");
    http.replyWith(HttpMethod::Post, "https://game/post/", 200, "posted", /*repeat=*/true);

    std::vector<std::string> got;
    auto record = [&](const HttpResponse& r) {
        got.push_back(r.transportError ? "error" : std::to_string(r.status) + " " + r.body);
    };
    http.send(req(HttpMethod::Get, "https://game/get/app/restore/dev1/"), record);
    http.send(req(HttpMethod::Get, "https://game/get/app/machineconfigs/dev1/"), record);
    http.send(req(HttpMethod::Get, "https://game/get/app/currentrank/10/"), record);
    http.send(req(HttpMethod::Get, "https://game/get/app/currentrank/10/"), record);  // script used up
    http.send(req(HttpMethod::Post, "https://game/post/app/score/"), record);
    http.send(req(HttpMethod::Post, "https://game/post/app/score/"), record);
    http.send(req(HttpMethod::Get, "https://game/post/app/score/"), record);  // wrong method
    // Sending never runs a callback directly, even though the answers are already scripted.
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(http.inFlight(), 7u);

    http.poll();
    EXPECT_EQ(got, (std::vector<std::string>{"200 {\"score\":2500}", "200 first", "500 second", "error",
                                             "200 posted", "200 posted", "error"}));
    EXPECT_EQ(http.requests().size(), 7u);
    // The repeating Post reply is still available but has been used, so it does not count as
    // unused.
    EXPECT_EQ(http.unusedReplies(), 0u);
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST(ScriptedHttpClient, RequestFromACallbackWaitsForTheFollowingPoll) {
    ScriptedHttpClient http;
    http.replyWith(HttpMethod::Get, "http://a/", 200, "x", true);
    int second = 0;
    // The inner request is sent while poll() is delivering the outer reply. It must wait for the
    // next poll(), otherwise a callback that keeps sending could hold one poll() forever.
    http.send(req(HttpMethod::Get, "http://a/1"), [&](const HttpResponse&) {
        http.send(req(HttpMethod::Get, "http://a/2"), [&](const HttpResponse&) { ++second; });
    });
    http.poll();
    EXPECT_EQ(second, 0);
    http.poll();
    EXPECT_EQ(second, 1);
}

TEST(ScriptedHttpClient, RecordsRequestsAndLogsWithoutSecrets) {
    ScriptedHttpClient http;
    http.failWith(HttpMethod::Get, "https://stats/i");
    HttpRequest r = req(HttpMethod::Get, "https://stats/i?app_key=0123abcd&device_id=d1&begin_session=1");
    r.headers = {{"Authorization", "Bearer abc"}};
    // A null callback is accepted; the request is still recorded and logged.
    http.send(r, nullptr);
    // The entry exists from the moment of sending, marked pending, and poll() replaces that with
    // the outcome. Only the app_key value is masked, and the Authorization header does not appear
    // at all.
    EXPECT_EQ(http.log().lines(), (std::vector<std::string>{"GET https://stats/i?app_key=***&device_id=d1"
                                                            "&begin_session=1 pending"}));
    http.poll();
    EXPECT_EQ(http.log().lines().front(),
              "GET https://stats/i?app_key=***&device_id=d1&begin_session=1 error");
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.requests()[0].url, r.url);  // the request itself is kept whole for the test
}

}  // namespace
