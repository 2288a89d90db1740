// The analytics client against servers on loopback: the forms of its requests, the session and its
// heartbeats, the queue and its bulk sends, user details, crash reports, the life cycle, and the queue
// file as it is found at load, as it is written and past its cap.
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "services/analytics/AbTest.h"
#include "tests/analytics/AnalyticsFixture.h"
#include "utilities/Format.h"

using namespace analyticstest;

namespace {

// Gives the exact text a JSON value has inside a query or form body: dumped without spaces, then
// escaped, so a hyphen comes out as %2D. The tests compare whole strings, so the order of the keys
// in each expected value counts as much as the values.
std::string q(const Json& j) {
    return slots::escape(j.dump());
}

// Counts from the client's own request log and not from a server, so attempts on a port where
// nobody listens are counted too. The part is matched anywhere in the URL, path or query.
int requestsWith(Client& c, const std::string& part) {
    int n = 0;
    for (const auto& e : c.rt.http().log().entries())
        if (e.url.find(part) != std::string::npos) ++n;
    return n;
}

// Whole queries are compared, not parsed ones, so a key that moves, goes missing or is encoded
// differently fails here.
TEST(CountlyRequests, EveryRequestHasItsQueryKeysInOrderAndItsJsonFormEncoded) {
    TempDir docs;
    Recorder server;
    engine::DeviceValues device;
    // An empty version has to go out as "-1" in the metrics below; with the default device values
    // the crash test sees "1.0".
    device.appVersion = "";  // the platform gives none
    // The slash at the end of the base URL must not double up: the recording server only has
    // handlers for /i and /i/bulk.
    Client c(docs.dir, server.url() + "/", "dev-4711", device);
    c.player.emailAddress = "ann@example.com";
    c.emit("init");
    c.settle();
    // The event only enters the queue, while "updateUser" makes a request of its own at once. That
    // is why the event turns up later, in the bulk body.
    c.event("Ads:loaded", 1);
    c.emit("updateUser");
    c.settle();

    const std::string key = std::string("app_key=") + kAppKey + "&device_id=dev-4711";
    auto begins = server.seen("/i", "begin_session");
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0].method, "GET");
    // The picture is the avatar URL, a slash, the player's "7" and ".png". The e-mail address is
    // there because the test set it before "init".
    EXPECT_EQ(begins[0].query, key + "&begin_session=1&token_session=1&metrics=" +
                                   q({{"_os", "Android"},
                                      {"_os_version", "13"},
                                      {"_device", "Desktop"},
                                      {"_resolution", "720x1280"},
                                      {"_app_version", "-1"}}) +
                                   "&user_details=" +
                                   q({{"name", "Player123456"},
                                      {"username", "Player123456"},
                                      {"picture", "https://avatars.example/a/7.png"},
                                      {"email", "ann@example.com"}}));
    auto users = server.seen("/i", "user_details");
    ASSERT_EQ(users.size(), 2u);
    // "updateUser" sends its fields in another order than the begin does and leaves the e-mail
    // address out, although the player still has one.
    EXPECT_EQ(users[1].query, key + "&user_details=" +
                                  q({{"username", "Player123456"},
                                     {"picture", "https://avatars.example/a/7.png"},
                                     {"name", "Player123456"}}));

    // The bulk send after the begin: nothing was queued yet, so the only one is forced.
    c.emit("none", Json::object(), true);
    c.settle();
    auto bulks = server.seen("/i/bulk");
    ASSERT_EQ(bulks.size(), 1u);
    EXPECT_EQ(bulks[0].method, "POST");
    // Only the app key is in the query. The device is named inside each record, so records left by
    // another device can be sent under their own identifier.
    EXPECT_EQ(bulks[0].query, std::string("app_key=") + kAppKey);
    EXPECT_EQ(bulks[0].contentType, "application/x-www-form-urlencoded");
    const Json record = {
        {"app_key", kAppKey},
        {"device_id", "dev-4711"},
        {"events", Json::array({{{"key", "Ads:loaded"}, {"count", 1}, {"segmentation", {{"n", 1}}}}})}};
    // The body is a single form field holding an array, even for one record.
    EXPECT_EQ(bulks[0].body, "requests=" + q(Json::array({record})));

    // Ten virtual seconds are one heartbeat. Its number is the seconds since the beat before, not
    // the length of the session so far.
    c.wait(10000);
    auto beats = server.seen("/i", "session_duration");
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].query, key + "&session_duration=10");
}

TEST(CountlyRequests, ADeviceNotSignedInIsNamedSoAndAnOddIdentifierCannotAddQueryKeys) {
    TempDir docs;
    Recorder server;
    {
        // Each client lives in its own block, so the first has let go of the shared documents
        // folder before the second opens it.
        Client c(docs.dir, server.url(), "not_signed_in");
        // A missing name and an empty one are different cases: nullopt is sent as "not_signed_in",
        // while the empty string further down stays empty.
        c.player.username = std::nullopt;
        c.emit("init");
        c.settle();
    }
    {
        // Sent raw, the "&" would end the device_id value and the rest would read as a second
        // begin_session key.
        Client c(docs.dir, server.url(), "odd&begin_session=1");
        c.player.username = "";
        c.emit("init");
        c.settle();
    }
    auto begins = server.seen("/i", "begin_session");
    ASSERT_EQ(begins.size(), 2u);
    // An identifier of plain letters, digits, hyphens and underscores goes out unescaped; the odd
    // one below is escaped throughout, its underscore included.
    EXPECT_NE(begins[0].query.find("&device_id=not_signed_in&"), std::string::npos);
    // Only the start is compared, because the real details go on with the picture where this short
    // object would close.
    EXPECT_NE(
        begins[0].query.find(q({{"name", "not_signed_in"}, {"username", "not_signed_in"}}).substr(0, 40)),
        std::string::npos);
    EXPECT_NE(begins[1].query.find("&device_id=odd%26begin%5Fsession%3D1&"), std::string::npos);
    // Thirty characters cover the empty name and reach the "us" of "username", which shows that
    // nothing was put in the empty name's place.
    EXPECT_NE(begins[1].query.find(q({{"name", ""}, {"username", ""}}).substr(0, 30)), std::string::npos);
}

TEST(CountlySession, OfflineEventsWaitInTheFileAndLeaveOnceTheCollectorComesUp) {
    TempDir docs;
    // The port is chosen before anything listens on it, because the client's URL is fixed when it
    // is built and the collector has to appear later at that same address.
    const int port = closedPort();
    Client c(docs.dir, loopback(port));
    c.emit("init");
    c.settle();
    for (int n = 1; n <= 3; ++n) c.event("Ads:loaded", n);
    // Stops 100 ms short of the retry; the 200 ms waited once the collector is up carry the clock
    // past it. Together they pin the delay from both sides.
    c.wait(4900);
    EXPECT_EQ(requestsWith(c, "begin_session=1"), 1);  // the retry comes 5 s after the failure
    EXPECT_EQ(c.queuedNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(c.countly->sessionStarted());

    Collector collector(docs.file("server.db"), port);
    c.wait(200);
    EXPECT_EQ(requestsWith(c, "begin_session=1"), 2);
    EXPECT_TRUE(c.countly->sessionStarted());
    EXPECT_EQ(requestsWith(c, "/i/bulk"), 1);  // at once
    EXPECT_EQ(collector.count("analytics_events"), 3u);
    EXPECT_EQ(c.queuedNumbers(), std::vector<int>{});

    // Then one bulk send on every second heartbeat answered with 200.
    c.event("Ads:displayed", 4);
    // The event waits through the first heartbeat, at 10 s, and leaves with the second, at 20 s,
    // so the bulk count must still be 1 here.
    c.wait(10000);
    EXPECT_EQ(requestsWith(c, "session_duration=10"), 1);
    EXPECT_EQ(requestsWith(c, "/i/bulk"), 1);
    c.wait(10000);
    EXPECT_EQ(requestsWith(c, "session_duration=10"), 2);
    EXPECT_EQ(requestsWith(c, "/i/bulk"), 2);
    EXPECT_EQ(collector.count("analytics_events"), 4u);
    c.wait(20000);  // an empty queue sends nothing
    EXPECT_EQ(requestsWith(c, "/i/bulk"), 2);
    c.event("Ads:displayed", 5);
    c.wait(20000);
    EXPECT_EQ(requestsWith(c, "/i/bulk"), 3);
    EXPECT_EQ(collector.count("analytics_events"), 5u);
    // The waits since the begin add up to 10 + 10 + 20 + 20 = 60 s, which is six heartbeats of 10
    // that the collector has summed.
    EXPECT_EQ(collector.column("SELECT duration FROM analytics_sessions"), std::vector<std::string>{"60"});
}

TEST(CountlySession, OneBeginAtATimeAndHeartbeatsThatAreNot200CountForNothing) {
    TempDir docs;
    Recorder server;
    // Only /i answers 500; bulk requests would still be acknowledged. So if no bulk request comes,
    // it is because the client did not send one.
    server.answer(500, "busy");
    Client c(docs.dir, server.url());
    c.emit("init");
    // Arrives while the first begin is still out and must not start another.
    c.emit("init");
    c.settle();
    EXPECT_EQ(server.seen("/i", "begin_session").size(), 1u);
    EXPECT_TRUE(c.countly->sessionStarted());  // an answer, even a 500, starts the session
    // Taken as a baseline, so the checks below count only bulk requests that heartbeats cause.
    const size_t bulksAfterBegin = server.seen("/i/bulk").size();
    c.event("Ads:loaded", 1);
    // Four heartbeats go out and all get a 500. Had they counted, the queued event would have left
    // on the second and there would be a bulk request by now.
    c.wait(40000);
    EXPECT_EQ(server.seen("/i", "session_duration").size(), 4u);
    EXPECT_EQ(server.seen("/i/bulk").size(), bulksAfterBegin);
    server.answer(200, "{}");
    // Two heartbeats answered with 200 make up one full pair, hence exactly one bulk request more.
    c.wait(20000);
    EXPECT_EQ(server.seen("/i/bulk").size(), bulksAfterBegin + 1);
}

TEST(CountlyQueue, ABacklogOf250DrainsAs100Then100Then50EachAfterTheLastAcknowledgment) {
    TempDir docs;
    Recorder server;
    Client c(docs.dir, server.url());
    // Everything is queued before "init", so the whole backlog is there when the begin is answered
    // and drains without waiting for heartbeats.
    for (int n = 0; n < 250; ++n) c.event("Ads:loaded", n);
    c.emit("init");
    c.settle();
    EXPECT_EQ(server.batches(), (std::vector<size_t>{100, 100, 50}));
    // The recording server holds each bulk request for 20 ms, so a batch sent before the last one
    // was acknowledged would have raised this to 2.
    EXPECT_EQ(server.maxBulksOut(), 1);
    EXPECT_EQ(c.queuedNumbers(), std::vector<int>{});
    EXPECT_EQ(c.countly->queue().total(), 0u);
}

// One reply to a bulk request that must not count as an acknowledgment. The name becomes part of
// the test's name, so it has to be letters and digits only.
struct Answer {
    const char* name;
    int status;
    const char* body;
};
class NotAcknowledged : public ::testing::TestWithParam<Answer> {};

TEST_P(NotAcknowledged, AnyAnswerButTheExactSuccessBodyKeepsTheRecords) {
    TempDir docs;
    Recorder server;
    // The begin still gets its normal 200, so the session starts and only the bulk acknowledgment
    // is in question.
    server.answerBulk(GetParam().status, GetParam().body);
    Client c(docs.dir, server.url());
    for (int n = 1; n <= 3; ++n) c.event("Ads:loaded", n);
    c.emit("init");
    c.settle();
    c.emit("none", Json::object(), true);
    c.settle();
    // The same three records go twice: once after the begin and once when forced. A refused batch
    // is neither dropped nor sent again by itself, or there would be more than two entries.
    EXPECT_EQ(server.batches(), (std::vector<size_t>{3, 3}));
    EXPECT_EQ(c.queuedNumbers(), (std::vector<int>{1, 2, 3}));
    // The same records leave once the body matches character for character, so the refusals had
    // not damaged or reordered the queue.
    server.answerBulk(200, R"({"result":"Success"})");
    c.emit("none", Json::object(), true);
    c.settle();
    EXPECT_EQ(c.queuedNumbers(), std::vector<int>{});
}
// The first three bodies differ from the accepted one by a space, a capital or a newline. The
// client has to compare the text itself, since parsed JSON would let the space and the newline
// through.
INSTANTIATE_TEST_SUITE_P(Answers, NotAcknowledged,
                         ::testing::Values(Answer{"SpaceAfterColon", 200, R"({"result": "Success"})"},
                                           Answer{"LowerCase", 200, R"({"result":"success"})"},
                                           Answer{"TrailingNewline", 200, "{\"result\":\"Success\"}\n"},
                                           Answer{"Empty", 200, ""},
                                           Answer{"ServerError", 500, R"({"result":"Server error"})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CountlyQueue, EventsQueuedDuringASendStayAndTheHeadOfTheFirstDevicesListGoesFirst) {
    TempDir docs;
    Recorder server;
    // Written before the client is built, because the queue is read at construction. The stream is
    // a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(docs.dir / "cacheTable.json")
        << Json{{"requests",
                 {{"old-device",
                   {{{"events", {{{"key", "orphan"}}}}},  // no device_id: can never be sent
                    {{"app_key", kAppKey}, {"device_id", "old-device"}, {"events", {{{"key", "old"}}}}}}}}}}
               .dump();
    Client c(docs.dir, server.url());
    c.event("Ads:loaded", 1);
    c.emit("init");
    // One frame lets the begin go out without waiting for its reply, so the next event is queued
    // in the middle of the exchange.
    c.rt.advance(engine::Runtime::kFrameMs);
    c.event("Ads:loaded", 2);  // while the begin (and then the bulk) is out
    c.settle();
    c.emit("none", Json::object(), true);  // finds the old device's list empty and removes it
    c.settle();
    c.emit("none", Json::object(), true);
    c.settle();
    // The old device's list first (its record without device_id left out), then this device's.
    ASSERT_EQ(server.batches(), (std::vector<size_t>{1, 2}));
    auto bulks = server.seen("/i/bulk");
    EXPECT_NE(bulks[0].body.find("old%2Ddevice"), std::string::npos);
    EXPECT_EQ(bulks[0].body.find("orphan"), std::string::npos);
    // The total is zero, so the record without a device_id is gone as well and does not stay at
    // the head of the list.
    EXPECT_EQ(c.countly->queue().total(), 0u);
}

// The file is the whole queue dumped as one JSON record, byte for byte, whatever the file held before
// (members beside "requests", records of any form, numbers and escapes) and whatever an event brings
// (text that is not UTF-8, from an ad network's message): each record's text is made once, the file
// joins them.
struct FileForm {
    const char* name;
    const char* file;  // nullptr: none
};
class QueueFileForm : public ::testing::TestWithParam<FileForm> {};

TEST_P(QueueFileForm, TheFileIsTheWholeQueueDumpedByteForByte) {
    TempDir docs;
    Json expected = Json::object();
    if (GetParam().file) {
        std::ofstream(docs.dir / "cacheTable.json") << GetParam().file;
        expected = slots::parseJson(GetParam().file).value();
    }
    if (!expected.contains("requests")) expected["requests"] = Json::object();
    auto dumped = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
    engine::Files files(docs.dir, docs.dir);
    auto read = [&docs] {
        std::ifstream in(docs.dir / "cacheTable.json");
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    slots::CountlyQueue queue(files);
    ASSERT_EQ(queue.load().kind, GetParam().file ? slots::CountlyQueue::Loaded::Read
                                                 : slots::CountlyQueue::Loaded::Missing);
    const slots::CountlyRequests requests("http://127.0.0.1:1", kAppKey, "dev-4711", "https://a.example");
    queue.verify("dev-4711");
    Json& mine = expected["requests"]["dev-4711"];
    if (mine.is_null()) mine = Json::array();
    for (const Json& params :
         {Json{{"key", "Ads:loaded"}, {"count", 1}, {"segmentation", {{"provider", "admob"}, {"n", 1.5}}}},
          Json{{"key", "Ads:Error"}, {"segmentation", {{"message", "caf\xc3\xa9 \xff\xfe cut"}}}},
          Json{{"key", "Ads:displayed"}, {"sum", 0.1}, {"duration", 12}}}) {
        queue.append("dev-4711", requests.eventRecord(params));
        mine.push_back(requests.eventRecord(params));
    }
    queue.append("dev-4711", requests.endSessionRecord(1767225600));
    mine.push_back(requests.endSessionRecord(1767225600));
    queue.flush();
    EXPECT_EQ(read(), dumped(expected));
    EXPECT_EQ(queue.text(), read());
    // An acknowledged batch leaves the head of the first list (lists found empty first go).
    std::optional<slots::CountlyQueue::Batch> batch;
    while (!(batch = queue.takeBatch())) {
        ASSERT_FALSE(expected["requests"].empty());
        expected["requests"].erase(expected["requests"].begin());
    }
    queue.remove(*batch);
    Json& first = expected["requests"].begin().value();
    first.erase(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(batch->taken));
    queue.flush();
    EXPECT_EQ(read(), dumped(expected));
}
INSTANTIATE_TEST_SUITE_P(
    Forms, QueueFileForm,
    ::testing::Values(
        FileForm{"NoFile", nullptr},
        FileForm{"OtherMembersAroundTheRequests",
                 R"({"version":2,"requests":{"old":[{"device_id":"old","end_session":1,"timestamp":"1"},7,"x",)"
                 R"({"events":[]}]},"note":{"a":[1,2.5,null,true]}})"},
        FileForm{"NoRequestsYet", R"({"z":"\u00e9t\u00e9","a":1})"},
        FileForm{"NumbersAndEscapes",
                 R"({"requests":{"dev-4711":[{"device_id":"dev-4711","n":1.0,"e":1e2,"neg":-0,)"
                 R"("big":12345678901234567890,"s":"tab\tquote\"slash\\\/ \ud83d\ude00 \u0001"}]}})"},
        FileForm{"EmptyLists", R"({"requests":{"a":[],"dev-4711":[]}})"},
        FileForm{"RepeatedKeys", R"({"requests":{"d":[1],"dev-4711":[],"d":[{"device_id":"d"}]}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CountlyQueue, PastOneThousandRecordsTheOldestGoWhetherFoundInTheFileOrQueued) {
    TempDir docs;
    // A file from a long time offline: 700 records of an earlier device id, then 600 of this one.
    Json file = {{"requests", {{"old-device", Json::array()}, {"dev-4711", Json::array()}}}};
    for (int n = 0; n < 1300; ++n) {
        const std::string device = n < 700 ? "old-device" : "dev-4711";
        file["requests"][device].push_back(
            {{"app_key", kAppKey}, {"device_id", device}, {"events", {{{"key", "k"}, {"segmentation", {{"n", n}}}}}}});
    }
    std::ofstream(docs.dir / "cacheTable.json") << file.dump();
    Client c(docs.dir, loopback(closedPort()));
    EXPECT_EQ(c.countly->queue().total(), 1000u);
    EXPECT_EQ(c.trace, std::vector<std::string>{"cacheTable.json held more than 1000 records: the oldest 300 dropped"});
    std::vector<int> expected(1000);
    std::iota(expected.begin(), expected.end(), 300);
    EXPECT_EQ(c.queuedNumbers(), expected);  // written back bounded, before anything else is queued
    for (int n = 1300; n < 1305; ++n) c.event("Ads:loaded", n);
    EXPECT_EQ(c.countly->queue().total(), 1000u);
    std::iota(expected.begin(), expected.end(), 305);
    EXPECT_EQ(c.queuedNumbers(), expected);
    EXPECT_EQ(c.countly->queue().size("old-device"), 395u);
}

TEST(CountlyQueue, AnAcknowledgedBatchRemovesOnlyItsOwnRecordsWhenTheCapDroppedSomeWhileItWasOut) {
    TempDir docs;
    engine::Files files(docs.dir, docs.dir);
    slots::CountlyQueue queue(files, 5);
    queue.load();
    auto record = [](int n) { return Json{{"device_id", "d"}, {"n", n}}; };
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(queue.append("d", record(n)), 0u);
    auto batch = queue.takeBatch();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->sent, 5u);
    for (int n = 6; n <= 8; ++n) EXPECT_EQ(queue.append("d", record(n)), 1u);  // 1, 2 and 3 go
    queue.remove(*batch);  // 4 and 5 were sent; 6 to 8 were not
    EXPECT_EQ(queue.text(), R"({"requests":{"d":[{"device_id":"d","n":6},{"device_id":"d","n":7},{"device_id":"d","n":8}]}})");
    EXPECT_EQ(queue.total(), 3u);
}

// What lies in the queue file's place before the client loads, and whether it should end up
// renamed with ".bad" added.
struct FoundFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool keptAside;
};
class QueueFileAtLoad : public ::testing::TestWithParam<FoundFile> {};

// A file that cannot be used is kept aside and the queue starts empty; what cannot even be moved (a
// folder in the file's place) is left as it is, and the run queues in memory without writing over it.
TEST_P(QueueFileAtLoad, AFileThatCannotBeUsedIsKeptAsideAndTheQueueStartsEmpty) {
    TempDir docs;
    // Has to run before the client is built, since that is when the file is looked at.
    GetParam().make(docs.dir);
    const int port = closedPort();
    Client c(docs.dir, loopback(port));
    EXPECT_EQ(c.countly->queue().total(), 0u);
    EXPECT_EQ(fs::exists(docs.dir / "cacheTable.json.bad"), GetParam().keptAside);
    c.event("Ads:loaded", 9);
    EXPECT_EQ(c.countly->queue().total(), 1u);
    // With a folder in the way nothing can be written, so the event counts in memory only. The
    // single trace line shows that queueing the event added no second message.
    if (fs::is_directory(docs.dir / "cacheTable.json")) {
        EXPECT_TRUE(c.countly->queue().held());
        EXPECT_EQ(c.trace.size(), 1u);
    } else {
        // Reading the file back shows that a fresh one was written in the old one's place and
        // holds only the new event.
        EXPECT_EQ(c.queuedNumbers(), std::vector<int>{9});
    }
}
INSTANTIATE_TEST_SUITE_P(
    Files, QueueFileAtLoad,
    ::testing::Values(
        FoundFile{"Missing", [](const fs::path&) {}, false},
        FoundFile{"NotJson", [](const fs::path& d) { std::ofstream(d / "cacheTable.json") << "{\"requ"; },
                  true},
        FoundFile{"RequestsNotARecord",
                  [](const fs::path& d) { std::ofstream(d / "cacheTable.json") << R"({"requests":[1]})"; },
                  true},
        FoundFile{"AListThatIsNotAList",
                  [](const fs::path& d) {
                      // The outer record is sound and only the device's list has the wrong type,
                      // yet the whole file is set aside.
                      std::ofstream(d / "cacheTable.json") << R"({"requests":{"dev-4711":7}})";
                  },
                  true},
        FoundFile{"AFolderInItsPlace",
                  [](const fs::path& d) { fs::create_directories(d / "cacheTable.json" / "x"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CountlyUser, UserDetailsWaitForTheSessionAndGenderGoesAsOneCapitalLetter) {
    TempDir docs;
    Recorder server;
    Client c(docs.dir, server.url());
    c.emit("setUserData", {{"gender", "female"}, {"byear", 1990}});
    c.emit("recordCustomUserParam", {{"key", "vip"}, {"value", 3}});
    // Long enough for the tries at 5 s and 10 s to find no session. The next ones fall at 15 s,
    // inside the 5 s waited after "init".
    c.wait(12000);
    EXPECT_EQ(server.seen("/i", "user_details").size(), 0u);  // no session: each call comes back every 5 s
    c.emit("init");
    c.settle();
    c.wait(5000);
    auto users = server.seen("/i", "user_details=");
    ASSERT_EQ(users.size(), 3u);  // the begin's, then the two that waited
    const std::string key = std::string("app_key=") + kAppKey + "&device_id=dev-4711&user_details=";
    // The two go out together as separate requests, so they may reach the server in either order.
    std::set<std::string> waited{users[1].query, users[2].query};
    // The gender is cut to its first letter as a capital and the year stays a number, while the
    // custom value 3 goes out as the text "3".
    EXPECT_EQ(waited, (std::set<std::string>{key + q({{"gender", "F"}, {"byear", 1990}}),
                                             key + q({{"custom", {{"vip", "3"}}}})}));
}

TEST(CountlyCrash, AnUnhandledErrorAfterInitIsReportedWithTheDeviceAndDeclaredHandled) {
    TempDir docs;
    Recorder server;
    engine::DeviceValues device;
    device.architecture = "x86_64";
    device.graphicsDriver = "llvmpipe 4.5";
    Client c(docs.dir, server.url(), "dev-4711", device);
    c.rt.device().setTextureMemoryUsed(3'000'000);
    // The result says whether the error was handled. It is false here because the client takes
    // errors over only with "init"; the same call gives true afterwards.
    EXPECT_FALSE(c.rt.errors().report({"early", ""}));  // before "init" the platform's default applies
    c.emit("init");
    c.settle();
    EXPECT_TRUE(c.rt.errors().report({"attempt to index nil", "\nstack traceback: core.lua:12"}));
    c.settle();
    auto crashes = server.seen("/i", "crash=");
    ASSERT_EQ(crashes.size(), 1u);
    // The meters are scaled: 2500 KB becomes 2.5, 3,000,000 of texture memory becomes 3000.0, and
    // 65432 ms becomes 65 whole seconds. The error field is the message with the stack trace
    // joined directly to it.
    EXPECT_EQ(crashes[0].query, std::string("app_key=") + kAppKey + "&device_id=dev-4711&crash=" +
                                    q({{"_os", "Android"},
                                       {"_os_version", "13"},
                                       {"_device", "Desktop"},
                                       {"_resolution", "720x1280"},
                                       {"_app_version", "1.0"},
                                       {"_cpu", "x86_64"},
                                       {"_opengl", "llvmpipe 4.5"},
                                       {"_ram_current", 2.5},
                                       {"_disk_current", 3000.0},
                                       {"_name", "attempt to index nil"},
                                       {"_error", "attempt to index nil\nstack traceback: core.lua:12"},
                                       {"_run", 65}}));
    EXPECT_EQ(c.countly->queue().total(), 0u);  // never queued
}

TEST(CountlyCrash, ACrashWhileOfflineIsLostSilentlyAndTheGameGoesOn) {
    TempDir docs;
    Client c(docs.dir, loopback(closedPort()));
    c.emit("init");
    c.settle();
    // Still true with no server there: being handled does not depend on the report arriving.
    EXPECT_TRUE(c.rt.errors().report({"boom", ""}));
    c.settle();
    EXPECT_EQ(c.countly->queue().total(), 0u);
    c.event("Ads:loaded", 1);
    EXPECT_EQ(c.queuedNumbers(), std::vector<int>{1});
}

TEST(CountlyLifecycle, SuspendStopsTheHeartbeatResumeRestartsItAndExitQueuesOneEnd) {
    TempDir docs;
    Recorder server;
    Client c(docs.dir, server.url());
    c.emit("init");
    c.settle();
    c.wait(10000);
    EXPECT_EQ(server.seen("/i", "session_duration").size(), 1u);
    c.rt.suspend();
    // Three heartbeats' worth of time passes while suspended, and the count must stay at 1.
    c.wait(30000);
    EXPECT_EQ(server.seen("/i", "session_duration").size(), 1u);
    EXPECT_EQ(c.countly->queue().total(), 0u);  // no end on suspend
    c.rt.resume();
    // A full interval after resuming brings exactly one heartbeat, with nothing made up for the
    // suspended time.
    c.wait(10000);
    EXPECT_EQ(server.seen("/i", "session_duration").size(), 2u);
    EXPECT_EQ(server.seen("/i", "begin_session").size(), 1u);  // the session goes on
    // Read just before the exit, so that it can be compared exactly with the timestamp in the end
    // record, which is stored as text.
    const int64_t exitTime = c.rt.wallClock().now();
    c.rt.exit();
    c.wait(20000);
    EXPECT_EQ(server.seen("/i", "session_duration").size(), 2u);
    // Read from disk and not from memory, because the file is all that the next launch gets.
    const Json q = c.queueFile();
    EXPECT_EQ(
        q["requests"]["dev-4711"],
        Json::array(
            {{{"device_id", "dev-4711"}, {"end_session", 1}, {"timestamp", std::to_string(exitTime)}}}));
}

TEST(CountlyLifecycle, WithTheCollectorDownAStartedAppEndsItsSessionAtExitAndSuspendAndExitLeaveTheFileOnDisk) {
    TempDir docs;
    Client c(docs.dir, loopback(closedPort()));
    c.emit("init");
    c.rt.lifecycle().start();  // as start-up ends
    c.wait(25000);             // the heartbeats find no session: they only ask for a begin
    EXPECT_FALSE(c.countly->sessionStarted());
    EXPECT_TRUE(c.countly->heartbeatRunning());
    auto onDisk = [&c] {  // read with no wait for the writer thread
        return slots::parseJson(c.fileText()).value_or(Json())["requests"]["dev-4711"];
    };
    c.event("Ads:loaded", 1);
    c.rt.suspend();
    ASSERT_EQ(onDisk().size(), 1u);
    c.rt.resume();
    c.event("Ads:loaded", 2);
    const int64_t exitTime = c.rt.wallClock().now();
    c.rt.exit();
    const Json list = onDisk();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]["events"][0]["segmentation"]["n"], 2);
    EXPECT_EQ(list[2], Json({{"device_id", "dev-4711"}, {"end_session", 1}, {"timestamp", std::to_string(exitTime)}}));
}

TEST(CountlyListener, DesignEventsRecordNothingAndOtherIntentsOnlyForceTheirSend) {
    TempDir docs;
    Recorder server;
    Client c(docs.dir, server.url());
    c.emit("init");
    c.settle();
    // Counts requests of every kind, so any request caused by the three calls below would show.
    const size_t before = server.seen().size();
    c.countly->analytics().addDesignEvent({"Buttons:Mute"});
    c.emit("switchUser", {{"id", "x"}});
    c.emit("systemEvent", {{"event", "applicationExit"}});
    c.settle();
    EXPECT_EQ(server.seen().size(), before);
    EXPECT_EQ(c.countly->queue().total(), 0u);
    c.event("Ads:loaded", 1);
    // The same intent as above, now with the force flag. The batch of 1 holds just the queued
    // event, so the intent itself added no record.
    c.emit("switchUser", Json::object(), true);
    c.settle();
    EXPECT_EQ(server.batches().back(), 1u);
}

TEST(AbBucket, TheLastDigitOfTheDeviceDecidesAndWithoutOneTheDrawDoes) {
    struct Case {
        const char* id;
        int draw;
        const char* bucket;
    };
    // The draws are set against the digits: 7 gives B although draw 1 means A, and the 4 in "0b4e"
    // gives A although draw 2 means B. Letters after the last digit are skipped, and "abcdef" and
    // the empty identifier have no digit, so there the draw decides.
    for (const Case& k : {Case{"9c1e-43f7", 1, "B"}, Case{"9c1e-0b4e", 2, "A"}, Case{"abcdef", 1, "A"},
                          Case{"abcdef", 2, "B"}, Case{"", 2, "B"}, Case{"x0", 2, "A"}}) {
        engine::Random random;
        random.script(k.draw);
        slots::AbTest ab(k.id, random);
        EXPECT_EQ(ab.bucket(), k.bucket) << k.id << " draw " << k.draw;
    }
    EXPECT_EQ(slots::houseAdMenuStringFor("A"), "Download our latest app!\nGet 10,000 free credits");
    EXPECT_EQ(slots::houseAdMenuStringFor("B"), "Get 10,000 free credits!\nTap and install out latest app");
}

}  // namespace
