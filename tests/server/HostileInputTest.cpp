// The real slots-server against hostile JSON: a text nested a hundred thousand levels deep, wherever a
// path parses JSON, gets that path's ordinary answer to bad input, and the program goes on serving.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ServerFixture.h"
#include "ServerProcess.h"

namespace {

using namespace server_test;

// Deep enough that code which calls itself once per level would need a hundred thousand stack
// frames.
constexpr int kDeep = 100'000;

// deepList(2) gives [[]]. The brackets are balanced, so the text is valid JSON and nothing but its
// depth can be the reason for refusing it.
std::string deepList(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}
// A record with a deep member: the form that a dump of a record (not of a list) walks.
std::string deepRecord(int depth) {
    return R"({"a":)" + deepList(depth) + "}";
}
// deepObjects(2) gives {"a":{"a":1}}: here every level is a member of an object, so the nesting
// runs through keys and values and not through list items.
std::string deepObjects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"a":)";
    s += "1";
    s += std::string(depth, '}');
    return s;
}

// One request and the answer it must get. The body is a function, not a text, so that these large
// strings are built only when their case runs; a lambda without captures converts to the pointer.
// An empty `answer` is found in any reply, so it leaves the status as the only check.
struct HostileCase {
    const char* name;
    const char* path;
    const char* contentType;
    std::string (*body)();
    int status;
    const char* answer;  // a part of the reply's body
};

constexpr const char* kForm = "application/x-www-form-urlencoded";
constexpr const char* kJsonType = "application/json";

// The expected answer follows from where the deep text sits. As the request's own JSON, or as an
// entry of a bulk list, it makes the request a 400. Inside a form field of /i it costs only that
// field, and the request still succeeds.
const HostileCase kCases[] = {
    {"JsonBodyOnI", "/i", kJsonType, [] { return deepObjects(kDeep); }, 400, "not a JSON object"},
    {"JsonBodyWithDeepMetrics", "/i", kJsonType,
     [] {
         return R"({"app_key":"k","device_id":"d","begin_session":1,"metrics":)" + deepRecord(kDeep) + "}";
     },
     400, "not a JSON object"},
    {"FormMetricsOnI", "/i", kForm,
     [] { return "app_key=k&device_id=d&begin_session=1&metrics=" + urlencode(deepRecord(kDeep)); }, 200,
     "Success"},
    {"FormEventSegmentationOnI", "/i", kForm,
     [] {
         return "app_key=k&device_id=d&events=" +
                urlencode(R"([{"key":"Ads:loaded","segmentation":)" + deepRecord(kDeep) + "}]");
     },
     200, "Success"},
    {"FormUserDetailsOnI", "/i", kForm,
     [] { return "app_key=k&device_id=d&user_details=" + urlencode(deepRecord(kDeep)); }, 200, "Success"},
    {"FormCrashOnI", "/i", kForm,
     [] { return "app_key=k&device_id=d&crash=" + urlencode(deepRecord(kDeep)); }, 200, "Success"},
    {"BulkEntryWithDeepMetrics", "/i/bulk", kForm,
     [] {
         return "requests=" + urlencode(R"([{"app_key":"k","device_id":"d","begin_session":1,"metrics":)" +
                                        deepRecord(kDeep) + "}]");
     },
     400, "must be a JSON array"},
    {"BulkEntryDeepItself", "/i/bulk", kForm,
     [] { return "requests=" + urlencode("[" + deepObjects(kDeep) + "]"); }, 400, "must be a JSON array"},
    {"BulkJsonBody", "/i/bulk", kJsonType, [] { return R"({"requests":[)" + deepRecord(kDeep) + "]}"; }, 400,
     "not a JSON object"},
    {"BulkEntryEventsAsText", "/i/bulk", kForm,
     [] {
         const std::string events = R"([{"key":"k","segmentation":)" + deepRecord(kDeep) + "}]";
         // The events go in as a string, so the outer list is shallow and parses. The depth comes
         // to light only when that string is parsed in its turn.
         const nlohmann::json entry = {{"app_key", "k"}, {"device_id", "d"}, {"events", events}};
         return "requests=" + urlencode(nlohmann::json::array({entry}).dump());
     },
     200, "Success"},
    // The game's own path takes 8 KiB: deep enough to pass its size check, not its depth bound.
    {"ScoreUserData", "/post/slots/score/", kForm,
     [] {
         // 300 levels make some 600 brackets, about 1,800 bytes even if each is escaped to three
         // characters, so the size limit is not what stops it.
         return formBody({{"deviceID", "dev-1"}, {"score", "5"}, {"userData", deepRecord(300)}});
     },
     400, "userData is not a JSON object"},
    {"ScoreUserDataPastTheBodyLimit", "/post/slots/score/", kForm,
     [] {
         return formBody({{"deviceID", "dev-1"}, {"score", "5"}, {"userData", deepRecord(kDeep)}});
     },
     413, ""},  // refused by the HTTP layer's form limit, before any handler
};

// googletest finds this by its argument type and prints the name; without it a failure would show
// the struct's raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsRefusedOrIgnoredAndTheServerGoesOn) {
    const HostileCase& c = GetParam();
    TempDir dir;
    // A separate process for each case, so a crash ends the child and is reported as a failure
    // here, and does not take the test program with it.
    ServerProcess server({"--port", "0", "--db", dir.file("players.db"), "--requests-per-minute", "0"});
    ASSERT_GT(server.port(), 0);
    httplib::Client client("127.0.0.1", server.port());
    // A server that hangs fails the case after 20 seconds and does not block the run.
    client.set_read_timeout(20, 0);
    const std::string body = c.body();
    auto r = client.Post(c.path, body, c.contentType);
    ASSERT_TRUE(r) << "no answer: " << httplib::to_string(r.error());
    EXPECT_EQ(r->status, c.status) << r->body;
    EXPECT_NE(r->body.find(c.answer), std::string::npos) << r->body;

    // A rank of 1 for a score of 0 also shows that no player was stored, as the score cases post a
    // 5.
    auto alive = client.Get("/get/slots/currentrank/0/");
    ASSERT_TRUE(alive) << "the server stopped answering";
    EXPECT_EQ(alive->body, "1");
    // The same path must still take an ordinary session.
    EXPECT_EQ(client.Post("/i", "app_key=k&device_id=d&begin_session=1", kForm)->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileInput, ADeepConfigurationFileStopsTheProgramWithAMessage) {
    TempDir dir;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the server is started on it.
    std::ofstream(dir.file("deep.json")) << R"({"slots":)" << deepRecord(kDeep) << "}";
    ServerProcess server({"--port", "0", "--db", dir.file("p.db"), "--config", dir.file("deep.json")});
    EXPECT_EQ(server.port(), 0) << "it should not have started";
    // The signal is only a way to collect the status. A program that has already ended keeps its
    // own exit status; one still running would be reported as killed, and the check below would
    // fail.
    const int status = server.signalAndWait(SIGKILL);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
}

}  // namespace
