// The analytics collector over real HTTP on loopback, in the Countly write API's documented forms:
// parameters in the query, a form body or a JSON body; bulk lists with their own or a shared app key;
// the refusals; resent batches; and the operator's page.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "ServerFixture.h"

namespace {

using namespace server_test;
using nlohmann::json;

constexpr const char* kSuccess = R"({"result":"Success"})";

class CollectorTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::unique_ptr<RunningServer> server = std::make_unique<RunningServer>(dir.file("players.db"));

    httplib::Result get(const std::string& query, const std::string& path = "/i") {
        return server->client().Get((path + "?" + query).c_str());
    }
    httplib::Result bulk(const json& requests, const std::string& appKey = "key1") {
        return server->client().Post(("/i/bulk?app_key=" + appKey).c_str(),
                                     "requests=" + urlencode(requests.dump()),
                                     "application/x-www-form-urlencoded");
    }
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        sqlite3_open_v2(dir.file("players.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(st, 0);
                out.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
        else
            ADD_FAILURE() << sqlite3_errmsg(db);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    static json event(const std::string& key, int n) {
        return {{"app_key", "key1"},
                {"device_id", "dev-1"},
                {"events", json::array({{{"key", key}, {"count", 1}, {"segmentation", {{"n", n}}}}})}};
    }
    std::vector<std::string> eventNumbers() {
        return column("SELECT json_extract(segmentation, '$.n') FROM analytics_events ORDER BY id");
    }
};

TEST_F(CollectorTest, ASessionItsHeartbeatsAndItsEndAreStoredAsTheyCome) {
    const std::string dev = "app_key=key1&device_id=dev-1";
    auto r = get(dev + "&begin_session=1&token_session=1&metrics=" +
                 urlencode(R"({"_os":"Android","_app_version":"1.0"})") +
                 "&user_details=" + urlencode(R"({"name":"Ann","username":"Ann"})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, kSuccess);
    EXPECT_EQ(get(dev + "&session_duration=10")->body, kSuccess);
    EXPECT_EQ(get(dev + "&session_duration=10")->body, kSuccess);
    EXPECT_EQ(get(dev + "&user_details=" + urlencode(R"({"custom":{"vip":"3"}})"))->body, kSuccess);
    const int64_t end = server->now + 25;
    server->now += 30;  // the end comes a little later; a time ahead of the server's clock is now
    ASSERT_EQ(
        bulk(json::array({{{"device_id", "dev-1"}, {"end_session", 1}, {"timestamp", std::to_string(end)}}}))
            ->body,
        kSuccess);
    EXPECT_EQ(column("SELECT duration || ' ' || ended_at || ' ' || json_extract(metrics, '$._os') "
                     "FROM analytics_sessions"),
              std::vector<std::string>{"20 " + std::to_string(end) + " Android"});
    EXPECT_EQ(column("SELECT details FROM analytics_users"),
              std::vector<std::string>{R"({"custom":{"vip":"3"},"name":"Ann","username":"Ann"})"});
}

// Seconds of 10 digits or milliseconds of 13, as Countly takes them; any other form is no time (now),
// and a time ahead of the server's clock is now.
TEST_F(CollectorTest, ATimestampIsTenOrThirteenDigitsAndNeverInTheFuture) {
    const int64_t now = server->now;
    const std::string past = std::to_string(now - 3600);
    struct Case {
        std::string stamp;
        int64_t at;
    } cases[] = {
        {past, now - 3600},
        {past + "123", now - 3600},
        {past.substr(0, 9), now},
        {past + "1", now},
        {past + "12", now},
        {past + "1234", now},
        {std::to_string(now + 3600), now},
        {std::to_string(now + 3600) + "000", now},
        {"-" + past, now},
        {"soon", now},
        {"0", now},
    };
    for (const Case& c : cases) {
        const std::string device = "dev-" + c.stamp;
        ASSERT_EQ(get("app_key=key1&device_id=" + urlencode(device) +
                      "&begin_session=1&timestamp=" + urlencode(c.stamp) + "&events=" +
                      urlencode(R"([{"key":"k","count":1,"timestamp":)" + json(c.stamp).dump() + "}]"))
                      ->body,
                  kSuccess)
            << c.stamp;
        EXPECT_EQ(column("SELECT began_at FROM analytics_sessions WHERE device_id = '" + device + "'"),
                  std::vector<std::string>{std::to_string(c.at)})
            << c.stamp;
        EXPECT_EQ(column("SELECT at FROM analytics_events WHERE device_id = '" + device + "'"),
                  std::vector<std::string>{std::to_string(c.at)})
            << c.stamp;
    }
}

TEST_F(CollectorTest, ADeviceIdWithANulByteIsRefused) {
    auto r = get("app_key=key1&device_id=dev%00-1&begin_session=1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, R"({"result":"Missing parameter \"app_key\" or \"device_id\""})");
    ASSERT_EQ(bulk(json::array({{{"device_id", std::string("dev\0-2", 6)}, {"begin_session", 1}},
                                {{"device_id", "dev-3"}, {"begin_session", 1}}}))
                  ->body,
              kSuccess);
    EXPECT_EQ(column("SELECT device_id FROM analytics_sessions"), std::vector<std::string>{"dev-3"});
}

TEST_F(CollectorTest, TheSdksOtherCallsAreAnsweredAsCountlyDoes) {
    for (const char* path : {"/o/sdk?method=rc&app_key=key1&device_id=d", "/o/ping"}) {
        auto r = server->client().Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
        EXPECT_EQ(r->body, std::string_view(path).starts_with("/o/sdk") ? "{}" : kSuccess) << path;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << path;
    }
    auto posted = server->client().Post("/o/sdk", "method=rc&app_key=key1&device_id=d",
                                        "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->body, "{}");
}

TEST_F(CollectorTest, TheSameRequestIsTakenFromAFormBodyOrAJsonBody) {
    auto form = server->client().Post(
        "/i", "app_key=key1&device_id=dev-2&events=" + urlencode(R"([{"key":"a","count":2,"sum":1.5}])"),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->body, kSuccess);
    auto body = server->client().Post(
        "/i",
        json{{"app_key", "key1"}, {"device_id", "dev-2"}, {"events", json::array({{{"key", "b"}}})}}.dump(),
        "application/json");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->body, kSuccess);
    EXPECT_EQ(
        column("SELECT key || ' ' || count || ' ' || ifnull(sum, '-') FROM analytics_events ORDER BY id"),
        (std::vector<std::string>{"a 2.0 1.5", "b 1.0 -"}));
}

TEST_F(CollectorTest, RequestsWithoutAnAppKeyOrADeviceAreRefusedAndBulkListsSkipThem) {
    struct Case {
        std::string query;
        int status;
        std::string body;
    };
    for (const Case& c :
         {Case{"device_id=d", 400, R"({"result":"Missing parameter \"app_key\" or \"device_id\""})"},
          Case{"app_key=key1", 400, R"({"result":"Missing parameter \"app_key\" or \"device_id\""})"},
          Case{"app_key=key1&device_id=", 400,
               R"({"result":"Missing parameter \"app_key\" or \"device_id\""})"}}) {
        auto r = get(c.query);
        ASSERT_TRUE(r) << c.query;
        EXPECT_EQ(r->status, c.status) << c.query;
        EXPECT_EQ(r->body, c.body) << c.query;
    }
    auto missing = server->client().Post("/i/bulk", "app_key=key1", "application/x-www-form-urlencoded");
    EXPECT_EQ(missing->status, 400);
    EXPECT_EQ(missing->body, R"({"result":"Missing parameter \"requests\""})");
    EXPECT_EQ(server->client().Post("/i/bulk", "requests=%7B", "application/x-www-form-urlencoded")->status,
              400);

    // In a list: the shared key stands in for a record's own; a record without a device is skipped.
    auto r = bulk(json::array({{{"device_id", "dev-3"}, {"events", json::array({{{"key", "shared"}}})}},
                               {{"app_key", "key1"}, {"events", json::array({{{"key", "nobody"}}})}},
                               "not a record",
                               event("own", 1)}),
                  "key9");
    EXPECT_EQ(r->body, kSuccess);
    EXPECT_EQ(column("SELECT app_key || ' ' || key FROM analytics_events ORDER BY id"),
              (std::vector<std::string>{"key9 shared", "key1 own"}));
}

TEST(Collector, WithAppKeysGivenOnlyThoseAreTaken) {
    TempDir dir;
    slots_server::ServerOptions o = RunningServer::unlimited();
    o.analyticsAppKeys = {"good"};
    RunningServer server(dir.file("players.db"), {}, o);
    auto bad = server.client().Get("/i?app_key=bad&device_id=d&begin_session=1");
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(bad->body, R"({"result":"App does not exist"})");
    EXPECT_EQ(server.client().Get("/i?app_key=good&device_id=d&begin_session=1")->body, kSuccess);
}

TEST_F(CollectorTest, ABatchSentAgainAfterALostReplyIsStoredOnce) {
    const json first = json::array({event("Ads:loaded", 1), event("Ads:loaded", 2)});
    ASSERT_EQ(bulk(first)->body, kSuccess);
    ASSERT_EQ(bulk(first)->body, kSuccess);  // the same batch: the reply was lost
    // Again, with what was queued meanwhile behind it.
    ASSERT_EQ(
        bulk(json::array({event("Ads:loaded", 1), event("Ads:loaded", 2), event("Ads:loaded", 3)}))->body,
        kSuccess);
    ASSERT_EQ(bulk(json::array({event("Ads:loaded", 4)}))->body, kSuccess);
    EXPECT_EQ(eventNumbers(), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Another device's batch is its own, whatever it holds.
    json other = event("Ads:loaded", 4);
    other["device_id"] = "dev-2";
    ASSERT_EQ(bulk(json::array({other}))->body, kSuccess);
    EXPECT_EQ(eventNumbers().size(), 5u);
}

constexpr const char* kAdminToken = "operator-token-0123456789";

slots_server::ServerOptions withAdminToken(const std::string& token = kAdminToken) {
    auto o = RunningServer::unlimited();
    o.adminToken = token;
    return o;
}

TEST_F(CollectorTest, TheAdminPageCountsAndEscapesWhatItShows) {
    server.reset();
    server = std::make_unique<RunningServer>(dir.file("players.db"), slots_server::MachineConfigs(),
                                             withAdminToken());
    server->now = utc(std::chrono::sys_days(std::chrono::year(2026) / 3 / 3), 23, 59);
    get("app_key=key1&device_id=dev-1&begin_session=1");
    server->now = utc(std::chrono::sys_days(std::chrono::year(2026) / 3 / 4), 0, 1);
    get("app_key=key1&device_id=dev-1&begin_session=1");
    get("app_key=key1&device_id=dev-2&begin_session=1");
    bulk(json::array({event("<b>Ads:Error</b>", 1), event("<b>Ads:Error</b>", 2)}));
    get("app_key=key1&device_id=dev-secret-id&crash=" +
        urlencode(R"({"_name":"<script>alert(1)</script>","_os":"Android","_app_version":"1.0"})"));
    auto page =
        server->client().Get("/admin/analytics", {{"Authorization", std::string("Bearer ") + kAdminToken}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const std::string& h = page->body;
    EXPECT_NE(h.find("<tr><td>2026-03-04</td><td>2</td><td>2</td>"), std::string::npos);
    EXPECT_NE(h.find("<tr><td>2026-03-03</td><td>1</td><td>1</td>"), std::string::npos);
    EXPECT_NE(h.find("<td>&lt;b&gt;Ads:Error&lt;/b&gt;</td><td>2</td><td>2</td>"), std::string::npos);
    EXPECT_NE(h.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(h.find("<script>"), std::string::npos);
    EXPECT_EQ(h.find("dev-secret-id"), std::string::npos);  // device ids are shortened
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
}

// Behind a proxy on this machine every client is local: the page wants the operator's token too,
// and without one set it stays closed and says how to open it.
TEST(Collector, TheAdminPageOpensToTheOperatorsTokenOnly) {
    auto basic = [](const std::string& user, const std::string& password) {
        return httplib::make_basic_authentication_header(user, password).second;
    };
    const std::string token = kAdminToken;
    struct Case {
        const char* name;
        std::string configured;     // the server's token; empty: none
        std::string authorization;  // the request's header; empty: none
        int status;
        const char* says;  // a part of the body
    } cases[] = {
        {"NoTokenSet", "", "Bearer " + token, 403, "SLOTS_ADMIN_TOKEN"},
        {"NoTokenSetNoHeader", "", "", 403, "SLOTS_ADMIN_TOKEN"},
        {"NoHeader", token, "", 401, "token"},
        {"Bearer", token, "Bearer " + token, 200, "<h1>Analytics</h1>"},
        {"BasicFromABrowser", token, basic("operator", token), 200, "<h1>Analytics</h1>"},
        {"BasicAnyUser", token, basic("", token), 200, "<h1>Analytics</h1>"},
        {"WrongToken", token, "Bearer operator-token-0123456780", 401, "token"},
        {"TokenPrefix", token, "Bearer " + token.substr(0, token.size() - 1), 401, "token"},
        {"TokenAndMore", token, "Bearer " + token + "x", 401, "token"},
        {"TokenAsUserName", token, basic(token, ""), 401, "token"},
        {"BrokenBase64", token, "Basic !!!", 401, "token"},
        {"OtherScheme", token, "Token " + token, 401, "token"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RunningServer server(dir.file("players.db"), {}, withAdminToken(c.configured));
        httplib::Headers headers;
        if (!c.authorization.empty()) headers.emplace("Authorization", c.authorization);
        auto r = server.client().Get("/admin/analytics", headers);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, c.status) << c.name;
        EXPECT_NE(r->body.find(c.says), std::string::npos) << c.name << ": " << r->body;
        if (c.status == 401) {
            EXPECT_TRUE(r->get_header_value("WWW-Authenticate").starts_with("Basic ")) << c.name;
        }
        EXPECT_EQ(r->body.find(token), std::string::npos) << c.name;
    }
}

TEST(Collector, TheAdminPageIsForThisMachineOnly) {
    for (const char* a : {"127.0.0.1", "127.8.9.10", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(slots_server::isLoopbackAddress(a)) << a;
    for (const char* a : {"10.0.0.1", "192.168.1.2", "::ffff:10.0.0.1", "2001:db8::1", "", "1127.0.0.1"})
        EXPECT_FALSE(slots_server::isLoopbackAddress(a)) << a;
}

TEST_F(CollectorTest, TheGamesOwnPathsKeepTheirBodyLimitWhileABulkBatchMayBeLarge) {
    auto big =
        server->client().Post("/post/slots/score/", "&deviceID=v&score=5&pad=" + std::string(10000, 'x'),
                              "application/x-www-form-urlencoded");
    EXPECT_EQ(big->status, 413);
    json batch = json::array();
    for (int n = 0; n < 100; ++n) {
        json e = event("Ads:Error", n);
        e["events"][0]["segmentation"]["response"] = std::string(300, 'r');
        batch.push_back(e);
    }
    auto r = bulk(batch);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, kSuccess);
    EXPECT_EQ(eventNumbers().size(), 100u);
}

}  // namespace
