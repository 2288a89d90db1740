// The analytics collector over real HTTP on loopback, in the Countly write API's documented forms:
// parameters in the query, a form body or a JSON body; bulk lists with their own or a shared app key;
// the refusals; resent batches; and the operator's page.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "ServerFixture.h"
#include "ServerProcess.h"
#include "server/Analytics.h"
#include "utilities/Sha256.h"

namespace {

using namespace server_test;
using nlohmann::json;

// Replies are compared with this text character for character, so even a change of spacing in the
// server's JSON fails the tests.
constexpr const char* kSuccess = R"({"result":"Success"})";

// Every test starts with a server and a database file of its own. The order of the members
// matters: dir must exist before server takes a path from it, and as members are destroyed in
// reverse order, the server goes first and the directory after it.
class CollectorTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::unique_ptr<RunningServer> server = std::make_unique<RunningServer>(dir.file("players.db"));

    // The query is pasted into the URL as it stands, so callers must urlencode any value that
    // holds JSON. The result is empty when no reply came, so it has to be tested before its status
    // or body is read wherever that may happen.
    httplib::Result get(const std::string& query, const std::string& path = "/i") {
        return server->client().Get((path + "?" + query).c_str());
    }
    // The whole list travels as one form field named requests, while the shared app key goes in
    // the URL's query. The records themselves may carry their own app_key or leave it out.
    httplib::Result bulk(const json& requests, const std::string& appKey = "key1") {
        return server->client().Post(("/i/bulk?app_key=" + appKey).c_str(),
                                     "requests=" + urlencode(requests.dump()),
                                     "application/x-www-form-urlencoded");
    }
    // Gives the first column of every row as text, read through a second, read-only connection
    // while the server still has the file open, so it sees what the server has committed. An SQL
    // NULL comes back as the word "NULL". A query that does not prepare is reported as a test
    // failure and gives an empty list.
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
        // The statement must be finalized before the close, since sqlite3_close refuses while one
        // is open. After a failed prepare st is null, which sqlite3_finalize accepts as a no-op.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // A complete record that holds one event. The number n is what tells records apart: two calls
    // with the same key and n give identical JSON, which is how the resend test imitates a
    // repeated batch.
    static json event(const std::string& key, int n) {
        return {{"app_key", "key1"},
                {"device_id", "dev-1"},
                {"events", json::array({{{"key", key}, {"count", 1}, {"segmentation", {{"n", n}}}}})}};
    }
    // Ordering by id shows the order of storing, so the tests can check sequence as well as count.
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
    // The second event gave neither count nor sum: a missing count is stored as 1, while a missing
    // sum stays NULL and is shown here as "-".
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
    // The last case sends device_id with no value, which must be refused just like a missing one.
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
    // %7B decodes to a lone "{", which is neither a list nor complete JSON.
    EXPECT_EQ(server->client().Post("/i/bulk", "requests=%7B", "application/x-www-form-urlencoded")->status,
              400);

    // In a list: the shared key stands in for a record's own; a record without a device is skipped.
    auto r = bulk(json::array({{{"device_id", "dev-3"}, {"events", json::array({{{"key", "shared"}}})}},
                               {{"app_key", "key1"}, {"events", json::array({{{"key", "nobody"}}})}},
                               "not a record",
                               event("own", 1)}),
                  "key9");
    // The list as a whole succeeds although two of its four records were dropped. The first takes
    // key9 from the URL, and the last keeps its own key1.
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

// Events carry no id: identical events running are real (the game sends "Ads:loaded" so), and every
// record of every batch is stored, a batch sent again after a lost reply too, as Countly stores it.
TEST_F(CollectorTest, EveryRecordOfEveryBatchIsStoredRepeatsAndResendsToo) {
    ASSERT_EQ(bulk(json::array({event("Ads:loaded", 1)}))->body, kSuccess);
    ASSERT_EQ(bulk(json::array({event("Ads:loaded", 1), event("Ads:loaded", 2)}))->body, kSuccess);
    ASSERT_EQ(bulk(json::array({event("Ads:loaded", 2), event("Ads:loaded", 2)}))->body, kSuccess);
    json again = json::array({event("Ads:loaded", 3)});
    ASSERT_EQ(bulk(again)->body, kSuccess);
    ASSERT_EQ(bulk(again)->body, kSuccess);  // the reply was lost
    EXPECT_EQ(eventNumbers(), (std::vector<std::string>{"1", "1", "2", "2", "2", "3", "3"}));
    EXPECT_EQ(column("SELECT count(*) FROM sqlite_master WHERE name = 'analytics_last_batch'"),
              std::vector<std::string>{"0"});
}

// Counts, sums and durations out of their bounds refuse the event; what is no number is Countly's
// default (a count of 1, no sum, no duration).
TEST_F(CollectorTest, AnEventsCountSumAndDurationStayWithinBounds) {
    struct Case {
        const char* values;  // the event's members besides its key, as JSON
        const char* stored;  // count sum dur, or "refused"
    } cases[] = {
        {R"("count":3,"sum":2.5,"dur":12)", "3.0 2.5 12.0"},
        {R"()", "1.0 - -"},
        {R"("count":"7","sum":"2","dur":"x")", "1.0 - -"},
        {R"("count":0)", "1.0 - -"},
        {R"("count":2.9)", "2.0 - -"},
        {R"("count":1000000,"sum":-1e12,"dur":604800)", "1000000.0 -1000000000000.0 604800.0"},
        {R"("count":1000001)", "refused"},
        {R"("count":-1)", "refused"},
        {R"("count":0.5)", "refused"},
        {R"("count":1e300)", "refused"},
        {R"("sum":1.5e12)", "refused"},
        {R"("sum":-1e13)", "refused"},
        {R"("dur":-1)", "refused"},
        {R"("dur":604801)", "refused"},
        {R"("count":18446744073709551615)", "refused"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string key = "k" + std::to_string(n++);
        const std::string e =
            std::string(R"([{"key":")") + key + "\"" + (*c.values ? "," : "") + c.values + "}]";
        ASSERT_EQ(get("app_key=key1&device_id=dev-1&events=" + urlencode(e))->body, kSuccess) << c.values;
        const auto rows = column(
            "SELECT count || ' ' || ifnull(sum, '-') || ' ' || ifnull(dur, '-') FROM "
            "analytics_events WHERE key = '" +
            key + "'");
        EXPECT_EQ(rows, std::string(c.stored) == "refused" ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.stored})
            << c.values;
    }
}

// A heartbeat adds at most a day, and a device's sessions begun on one UTC
// day hold at most that day's seconds, however many sessions or heartbeats claim more.
TEST_F(CollectorTest, SessionTimeIsBoundedPerRequestAndPerDevice) {
    const std::string dev = "app_key=key1&device_id=dev-1";
    auto durations = [&] {
        return column("SELECT duration FROM analytics_sessions WHERE device_id = 'dev-1' ORDER BY id");
    };
    get(dev + "&begin_session=1");
    get(dev + "&session_duration=999999999");
    EXPECT_EQ(durations(), std::vector<std::string>{"86400"});
    get(dev + "&begin_session=1&session_duration=60");
    EXPECT_EQ(durations(), (std::vector<std::string>{"86400", "0"}));
    server->now += 86400;  // the next day's sessions have a day of their own
    get(dev + "&begin_session=1");
    for (int i = 0; i < 3; ++i) get(dev + "&session_duration=40000");
    get(dev + "&session_duration=-5");
    EXPECT_EQ(durations(), (std::vector<std::string>{"86400", "0", "86400"}));
    get("app_key=key1&device_id=dev-2&begin_session=1&session_duration=60");  // another device's own
    EXPECT_EQ(column("SELECT duration FROM analytics_sessions WHERE device_id = 'dev-2'"),
              std::vector<std::string>{"60"});
}

// Countly's modifiers in user_details.custom change the stored properties; they are never stored.
TEST_F(CollectorTest, CustomUserDetailModifiersApplyToTheStoredProperties) {
    auto details = [&](const std::string& custom) {
        return get("app_key=key1&device_id=dev-1&user_details=" + urlencode(R"({"custom":)" + custom + "}"));
    };
    ASSERT_EQ(
        details(R"({"coins":10,"best":5,"low":5,"name":"Ann","tags":["a"],"n":"text","ratio":1.5})")->body,
        kSuccess);
    struct Step {
        const char* custom;
        const char* property;
        const char* after;  // the property's stored JSON afterwards
    } steps[] = {
        {R"({"coins":{"$inc":5}})", "coins", "15"},
        {R"({"coins":{"$inc":-20}})", "coins", "-5"},
        {R"({"coins":{"$mul":-3}})", "coins", "15"},
        {R"({"ratio":{"$mul":2}})", "ratio", "3.0"},
        {R"({"fresh":{"$inc":2}})", "fresh", "2"},
        {R"({"zero":{"$mul":4}})", "zero", "0"},
        {R"({"coins":{"$inc":9223372036854775807}})", "coins", "9.223372036854776e+18"},
        {R"({"coins":{"$mul":1e308}})", "coins", "9.223372036854776e+18"},
        {R"({"n":{"$inc":1}})", "n", R"("text")"},
        {R"({"coins":{"$inc":"5"}})", "coins", "9.223372036854776e+18"},
        {R"({"best":{"$max":3}})", "best", "5"},
        {R"({"best":{"$max":8}})", "best", "8"},
        {R"({"low":{"$min":2}})", "low", "2"},
        {R"({"low":{"$min":4}})", "low", "2"},
        {R"({"top":{"$max":1}})", "top", "1"},
        {R"({"name":{"$setOnce":"Bob"}})", "name", R"("Ann")"},
        {R"({"first":{"$setOnce":"Bob"}})", "first", R"("Bob")"},
        {R"({"tags":{"$push":"a"}})", "tags", R"(["a","a"])"},
        {R"({"tags":{"$push":["b","c"]}})", "tags", R"(["a","a","b","c"])"},
        {R"({"tags":{"$addToSet":["a","d","d"]}})", "tags", R"(["a","a","b","c","d"])"},
        {R"({"tags":{"$pull":"a"}})", "tags", R"(["b","c","d"])"},
        {R"({"tags":{"$pull":["b","zz"]}})", "tags", R"(["c","d"])"},
        {R"({"list":{"$push":1}})", "list", "[1]"},
        {R"({"name":{"$push":1}})", "name", R"("Ann")"},
        {R"({"gone":{"$pull":1}})", "gone", "null"},
        {R"({"odd":{"$where":"1"}})", "odd", "null"},
        {R"({"plain":{"a":{"$inc":1}}})", "plain", R"({"a":{"$inc":1}})"},
        {R"({"name":"Cid"})", "name", R"("Cid")"},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(details(s.custom)->body, kSuccess) << s.custom;
        const auto stored = column("SELECT details FROM analytics_users");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(json::parse(stored[0])["custom"].value(s.property, json()), json::parse(s.after))
            << s.custom;
    }
    // Pushes would grow the stored details without end: an update past their bound is not applied.
    const std::string push = R"({"custom":{"big":{"$push":")" + std::string(100 * 1024, 'x') + R"("}}})";
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(server->client()
                      .Post("/i", "app_key=key1&device_id=dev-1&user_details=" + urlencode(push),
                            "application/x-www-form-urlencoded")
                      ->body,
                  kSuccess);
    const json stored = json::parse(column("SELECT details FROM analytics_users")[0]);
    EXPECT_EQ(stored["custom"]["big"].size(), 2u);
    EXPECT_EQ(stored["custom"]["name"], "Cid");
}
// old_device_id: the old device's data becomes the new id's and the old id is gone; the new id's own
// user details win where both have a value. Another app's device of the same id is its own.
TEST_F(CollectorTest, AnOldDeviceIdMergesTheOldDeviceIntoTheNew) {
    const std::string old = "app_key=key1&device_id=dev-old";
    get(old + "&begin_session=1&session_duration=30&events=" + urlencode(R"([{"key":"a"}])") +
        "&user_details=" + urlencode(R"({"name":"Old","custom":{"coins":5,"lvl":2}})") +
        "&crash=" + urlencode(R"({"_error":"boom","_os":"Android"})"));
    get("app_key=key2&device_id=dev-old&begin_session=1");
    get("app_key=key1&device_id=dev-new&user_details=" +
        urlencode(R"({"email":"n@x","custom":{"coins":9}})"));
    ASSERT_EQ(
        get("app_key=key1&device_id=dev-new&old_device_id=dev-old&events=" + urlencode(R"([{"key":"b"}])"))
            ->body,
        kSuccess);
    EXPECT_EQ(
        column("SELECT app_key || ' ' || device_id || ' ' || duration FROM analytics_sessions ORDER BY id"),
        (std::vector<std::string>{"key1 dev-new 30", "key2 dev-old 0"}));
    EXPECT_EQ(column("SELECT device_id || ' ' || key FROM analytics_events ORDER BY id"),
              (std::vector<std::string>{"dev-new a", "dev-new b"}));
    EXPECT_EQ(column("SELECT device_id FROM analytics_crashes"), std::vector<std::string>{"dev-new"});
    EXPECT_EQ(
        column("SELECT device_id || ' ' || details FROM analytics_users"),
        std::vector<std::string>{R"(dev-new {"custom":{"coins":9,"lvl":2},"email":"n@x","name":"Old"})"});
    // The same id again, or an old id with nothing stored, changes nothing.
    EXPECT_EQ(get("app_key=key1&device_id=dev-new&old_device_id=dev-new")->body, kSuccess);
    EXPECT_EQ(get("app_key=key1&device_id=dev-new&old_device_id=dev-none")->body, kSuccess);
    EXPECT_EQ(column("SELECT count(*) FROM analytics_users WHERE device_id = 'dev-new'"),
              std::vector<std::string>{"1"});
}

// With a salt, Countly's checksum256 (SHA-256 hex of the query or the body without the parameter, the
// salt after it) must come with every request; without one it is not looked at.
TEST(Collector, WithASaltEveryRequestCarriesAMatchingChecksum) {
    TempDir dir;
    slots_server::Database db(dir.file("analytics.db"));
    slots_server::AnalyticsCollector salted(db, {}, "pepper-salt");
    slots_server::AnalyticsCollector unsalted(db, {});
    auto params = [](const std::string& raw) {  // the tests' values need no decoding
        slots_server::AnalyticsCollector::Params p;
        std::istringstream in(raw);
        for (std::string pair; std::getline(in, pair, '&');)
            if (auto eq = pair.find('='); eq != std::string::npos)
                p.emplace(pair.substr(0, eq), pair.substr(eq + 1));
        return p;
    };
    auto sum = [](const std::string& payload) {
        std::string hex = slots::sha256Hex(payload + "pepper-salt");
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return hex;
    };
    const std::string request = "app_key=key1&device_id=dev-1&begin_session=1";
    const std::string lower = slots::sha256Hex(request + "pepper-salt");
    const std::string requests = "requests=" + urlencode(json::array({{{"device_id", "d"}}}).dump());
    constexpr const char* kNoMatch = R"({"result":"Request does not match checksum"})";
    struct Case {
        const char* name;
        std::string query, body;
        bool bulk;
        const char* reply;
    } cases[] = {
        {"InTheQuery", request + "&checksum256=" + sum(request), "", false, kSuccess},
        {"LowerCaseHex", request + "&checksum256=" + lower, "", false, kSuccess},
        {"FirstOfAQueryWithoutIt", "checksum256=" + sum("&" + request) + "&" + request, "", false, kSuccess},
        {"InTheBody", "", request + "&checksum256=" + sum(request), false, kSuccess},
        {"BodyChangedAfterSigning", "",
         "app_key=key1&device_id=dev-2&begin_session=1&checksum256=" + sum(request), false, kNoMatch},
        {"AnotherSalt", request + "&checksum256=" + slots::sha256Hex(request + "other"), "", false, kNoMatch},
        {"Missing", request, "", false, R"({"result":"Request does not have checksum"})"},
        {"Bulk", "app_key=key1", requests + "&checksum256=" + sum(requests), true, kSuccess},
        {"BulkWrongSum", "app_key=key1", requests + "&checksum256=" + sum(request), true, kNoMatch},
        {"BulkMissing", "app_key=key1", requests, true, R"({"result":"Request does not have checksum"})"},
    };
    for (const Case& c : cases) {
        auto p = params(c.query);
        for (auto& [k, v] : params(c.body))
            p.emplace(k, k == "requests" ? std::string(json::array({{{"device_id", "d"}}}).dump()) : v);
        const slots_server::RawRequest raw{c.query, c.body};
        const auto r = c.bulk ? salted.bulk(p, 1'700'000'000, raw) : salted.single(p, 1'700'000'000, raw);
        EXPECT_EQ(r.body, c.reply) << c.name;
        EXPECT_EQ(r.status, std::string_view(c.reply) == kSuccess ? 200 : 400) << c.name;
        const auto plain =
            c.bulk ? unsalted.bulk(p, 1'700'000'000, raw) : unsalted.single(p, 1'700'000'000, raw);
        EXPECT_EQ(plain.body, kSuccess) << c.name;
    }
}

// The program takes the salt from a file or from its environment, never from its command line, and
// then checks what arrives over the wire.
TEST(Collector, TheProgramTakesItsSaltFromAFileOrTheEnvironment) {
    TempDir dir;
    std::ofstream(dir.file("salt")) << "pepper-salt\r\n";
    const std::string request = "app_key=key1&device_id=dev-s&begin_session=1";
    const std::string signedRequest = request + "&checksum256=" + slots::sha256Hex(request + "pepper-salt");
    struct Case {
        const char* name;
        std::vector<std::string> args, environment;
    } cases[] = {
        {"File", {"--analytics-salt-file", dir.file("salt")}, {}},
        {"Environment", {}, {"SLOTS_ANALYTICS_SALT=pepper-salt"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--port", "0", "--db", dir.file(std::string(c.name) + ".db")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ServerProcess server(args, c.environment);
        ASSERT_GT(server.port(), 0) << c.name;
        httplib::Client client("127.0.0.1", server.port());
        auto plain = client.Get("/i?" + request);
        ASSERT_TRUE(plain) << c.name;
        EXPECT_EQ(plain->status, 400) << c.name;
        EXPECT_EQ(plain->body, R"({"result":"Request does not have checksum"})") << c.name;
        auto sent = client.Get("/i?" + signedRequest);
        ASSERT_TRUE(sent) << c.name;
        EXPECT_EQ(sent->body, kSuccess) << c.name;
        auto form = client.Post("/i", signedRequest, "application/x-www-form-urlencoded");
        ASSERT_TRUE(form) << c.name;
        EXPECT_EQ(form->body, kSuccess) << c.name;
    }
}

// The SDKs' picture upload sends /i as multipart/form-data: its fields count as a form's, its file
// part is ignored, and a body that does not parse is refused as one without a device.
TEST_F(CollectorTest, AMultipartBodyCarriesTheSameFieldsAsAForm) {
    const std::string type = "multipart/form-data; boundary=XyZ";
    const std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"app_key\"\r\n\r\nkey1\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"device_id\"\r\n\r\ndev-m\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"user_details\"\r\n\r\n{\"name\":\"Mo\"}\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"p.png\"\r\n"
        "Content-Type: image/png\r\n\r\n\x89PNG\r\n\x1a\n\r\n"
        "--XyZ--\r\n";
    auto r = server->client().Post("/i", body, type);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, kSuccess);
    EXPECT_EQ(column("SELECT json_extract(details, '$.name') FROM analytics_users WHERE device_id = 'dev-m'"),
              std::vector<std::string>{"Mo"});
    auto broken = server->client().Post("/i", body.substr(0, body.size() - 10), type);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 400);
    EXPECT_EQ(broken->body, R"({"result":"Missing parameter \"app_key\" or \"device_id\""})");
}

// The SDK's hour, day of week and time zone are kept with sessions and events (an event's own where it
// has them), and the page counts by them; a file from before these columns opens with its rows.
TEST(Collector, TheDevicesTimeOfDayIsKeptAndShownAndOlderFilesOpen) {
    TempDir dir;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("players.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, R"sql(
            CREATE TABLE analytics_sessions (id INTEGER PRIMARY KEY, app_key TEXT NOT NULL,
                device_id TEXT NOT NULL, began_at INTEGER NOT NULL, duration INTEGER NOT NULL DEFAULT 0,
                ended_at INTEGER, metrics TEXT NOT NULL DEFAULT '{}');
            CREATE TABLE analytics_events (id INTEGER PRIMARY KEY, app_key TEXT NOT NULL,
                device_id TEXT NOT NULL, key TEXT NOT NULL, count REAL NOT NULL, sum REAL, dur REAL,
                segmentation TEXT, at INTEGER NOT NULL);
            CREATE TABLE analytics_last_batch (app_key TEXT NOT NULL, device_id TEXT NOT NULL,
                fingerprints TEXT NOT NULL, PRIMARY KEY (app_key, device_id));
            INSERT INTO analytics_sessions (app_key, device_id, began_at)
                VALUES ('key1', 'dev-0', 1772625600);
            INSERT INTO analytics_events (app_key, device_id, key, count, at)
                VALUES ('key1', 'dev-0', 'old', 1, 1772625600);
        )sql",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    slots_server::ServerOptions o = RunningServer::unlimited();
    o.adminToken = "operator-token-0123456789";
    RunningServer server(dir.file("players.db"), {}, o);
    auto get = [&](const std::string& query) { return server.client().Get(("/i?" + query).c_str()); };
    ASSERT_EQ(get("app_key=key1&device_id=dev-1&begin_session=1&hour=21&dow=5&tz=120&events=" +
                  urlencode(R"([{"key":"x","hour":7,"dow":1},{"key":"y"}])"))
                  ->body,
              kSuccess);
    ASSERT_EQ(get("app_key=key1&device_id=dev-2&begin_session=1&hour=24&dow=7&tz=900&events=" +
                  urlencode(R"([{"key":"z","hour":-1}])"))
                  ->body,
              kSuccess);
    auto page =
        server.client().Get("/admin/analytics", {{"Authorization", "Bearer operator-token-0123456789"}});
    ASSERT_TRUE(page);
    const std::string& h = page->body;
    EXPECT_NE(h.find("<tr><td>07:00</td><td>0</td><td>1</td></tr>\n<tr><td>21:00</td><td>1</td><td>1</td></"
                     "tr>\n</table>"),
              std::string::npos)
        << h;
    EXPECT_NE(h.find("<tr><td>Monday</td><td>0</td><td>1</td></tr>\n<tr><td>Friday</td><td>1</td><td>1</td></"
                     "tr>\n</table>"),
              std::string::npos)
        << h;
    EXPECT_NE(h.find("<tr><td>2026-03-04</td><td>3</td><td>3</td>"), std::string::npos)
        << h;  // the old row too
    EXPECT_NE(h.find("<td>old</td><td>1</td>"), std::string::npos) << h;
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
    // A hundred records with 300 characters of padding each come to over 30,000 characters, about
    // three times the body refused above. Each has its own n, so none can be taken for a repeat.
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

// A bulk reads all its requests before it writes any; what it stores must be what the same requests
// store one by one through /i, whether a bulk carries the JSON values as they are or as texts.
TEST(Collector, ABulkStoresWhatTheSameRequestsStoreOneByOne) {
    const int64_t now = 1'700'000'000;
    // Requests touching every step, three devices, with entries a bulk skips in between.
    const json requests = json::array({
        {{"app_key", "key1"},
         {"device_id", "dev-a"},
         {"begin_session", "1"},
         {"hour", "9"},
         {"dow", "2"},
         {"tz", "-120"},
         {"metrics", {{"_os", "Android"}, {"_app_version", "1.2"}}},
         {"user_details",
          {{"name", "Ann"}, {"custom", {{"coins", {{"$inc", 5}}}, {"tags", {{"$push", "a"}}}}}}}},
        {{"app_key", "key1"}},
        {{"app_key", "key1"},
         {"device_id", "dev-a"},
         {"session_duration", "40"},
         {"timestamp", "1699999990"},
         {"events",
          json::array({{{"key", "Spin"}, {"count", 2}, {"sum", 1.5}, {"segmentation", {{"m", "tarkel"}}}},
                       {{"key", ""}},
                       {{"key", "Win"}, {"dur", 3}, {"hour", 23}, {"timestamp", 1699999000123}},
                       {{"key", "Huge"}, {"count", 1e300}}})}},
        {{"app_key", "key1"},
         {"device_id", "dev-b"},
         {"begin_session", "1"},
         {"crash", {{"_error", "boom\nat main"}, {"_os", "Linux"}, {"_app_version", "1.2"}}},
         {"user_details",
          {{"custom", {{"coins", {{"$inc", 7}}}, {"tags", {{"$push", json::array({"b", "c"})}}}}}}}},
        {{"app_key", "key1"},
         {"device_id", "dev-b"},
         {"old_device_id", "dev-a"},
         {"session_duration", "5"},
         {"user_details", {{"custom", {{"coins", {{"$mul", 3}}}, {"tags", {{"$pull", "a"}}}}}}}},
        {{"app_key", "key1"},
         {"device_id", 12345},
         {"begin_session", "1"},
         {"end_session", "1"},
         {"events", json::array({{{"key", "Ads:loaded"}}, {{"key", "Ads:loaded"}}})}},
        {{"app_key", "key1"}, {"device_id", "dev-b"}, {"end_session", "1"}, {"timestamp", "1700000000000"}},
    });
    // The same request with its JSON values as texts, as a query or a form carries them.
    auto asTexts = [](const json& r) {
        json out = json::object();
        for (auto it = r.begin(); it != r.end(); ++it)
            out[it.key()] = it->is_string() ? *it : json(it->dump());
        return out;
    };
    auto dumpTables = [](const std::string& path) {
        std::string out;
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        for (const char* sql :
             {"SELECT * FROM analytics_sessions ORDER BY id", "SELECT * FROM analytics_events ORDER BY id",
              "SELECT * FROM analytics_users ORDER BY app_key, device_id",
              "SELECT * FROM analytics_crashes ORDER BY id"}) {
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            out += std::string(sql) + "\n";
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const auto* t = sqlite3_column_text(st, i);
                    out += t ? reinterpret_cast<const char*>(t) : "NULL";
                    out += '|';
                }
                out += '\n';
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    };

    TempDir dir;
    std::vector<std::string> files;
    for (const char* way : {"one-by-one", "bulk-values", "bulk-texts"}) {
        files.push_back(dir.file(std::string(way) + ".db"));
        slots_server::Database db(files.back());
        slots_server::AnalyticsCollector collector(db, {"key1"});
        if (std::string_view(way) == "one-by-one") {
            for (const json& r : requests) {
                slots_server::AnalyticsCollector::Params p;
                for (auto it = r.begin(); it != r.end(); ++it)
                    p.emplace(it.key(), it->is_string() ? it->get<std::string>() : it->dump());
                const auto reply = collector.single(p, now);
                EXPECT_EQ(reply.status, r.contains("device_id") ? 200 : 400) << r.dump();
            }
        } else {
            json list = json::array();
            for (const json& r : requests)
                list.push_back(std::string_view(way) == "bulk-texts" ? asTexts(r) : r);
            EXPECT_EQ(collector.bulk({{"requests", list.dump()}}, now).body, kSuccess);
        }
    }
    const std::string expected = dumpTables(files[0]);
    // What the requests store, in short: the merge moved dev-a's session and events to dev-b.
    EXPECT_NE(expected.find("dev-b|Spin|2.0|1.5|NULL|{\"m\":\"tarkel\"}|1699999990|NULL|NULL|NULL|"),
              std::string::npos)
        << expected;
    EXPECT_NE(expected.find("boom|boom\nat main|Linux|1.2|"), std::string::npos) << expected;
    EXPECT_NE(expected.find("\"coins\":21"), std::string::npos) << expected;
    EXPECT_EQ(expected.find("Huge"), std::string::npos) << expected;
    EXPECT_EQ(expected.find("|dev-a|"), std::string::npos) << expected;
    for (size_t i = 1; i < files.size(); ++i) EXPECT_EQ(dumpTables(files[i]), expected) << files[i];
}
