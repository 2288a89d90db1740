/*
 * Checks that logged URLs have their secrets masked, and that the request log drops its oldest
 * entries when full while still matching replies to requests by id.
 */
#include <gtest/gtest.h>

#include "engine/net/HttpLog.h"

namespace {

TEST(RedactUrl, HidesSecretValuesAndCredentialsOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Parameter names match in any case, and an empty value is masked like a full one, as
    // session_token= shows. The fragment after # must survive.
    const Case cases[] = {
        {"https://game.example/get/app/restore/dev1/", "https://game.example/get/app/restore/dev1/"},
        {"https://a/i?app_key=abc&device_id=d", "https://a/i?app_key=***&device_id=d"},
        {"https://a/i?device_id=d&token=t1&PASSWORD=p#frag",
         "https://a/i?device_id=d&token=***&PASSWORD=***#frag"},
        {"https://a/i?apiKey=1&x=2&session_token=", "https://a/i?apiKey=***&x=2&session_token=***"},
        {"https://user:pw@host:8080/path?q=1", "https://***@host:8080/path?q=1"},
        {"https://a/i?flag&key", "https://a/i?flag&key"},  // no value, nothing to hide
        {"https://a/mail@x/", "https://a/mail@x/"},        // an @ in the path is not a credential
    };
    for (const auto& c : cases) EXPECT_EQ(engine::redactUrl(c.in), c.out) << c.in;
}

TEST(HttpLog, KeepsOnlyTheLatestEntries) {
    engine::HttpLog log;
    engine::HttpRequest r;
    // Five more than the log holds, so ids 1 to 5 fall out and the entry for id 6 becomes the
    // oldest.
    for (size_t i = 1; i <= engine::HttpLog::kMaxEntries + 5; ++i) {
        r.url = "http://a/" + std::to_string(i);
        log.sent(i, r);
    }
    EXPECT_EQ(log.entries().size(), engine::HttpLog::kMaxEntries);
    EXPECT_EQ(log.entries().front().url, "http://a/6");
    engine::HttpResponse ok;
    ok.status = 204;
    log.answered(engine::HttpLog::kMaxEntries + 5, ok);
    log.answered(1, ok);  // long gone: ignored
    EXPECT_EQ(log.lines().back(), "GET http://a/1005 204");
}

}  // namespace
