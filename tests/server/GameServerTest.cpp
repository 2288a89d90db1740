// The game's paths over real HTTP on loopback, in the forms the game speaks.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "ServerFixture.h"
#include "server/Input.h"
#include "utilities/Sha256.h"

namespace {

using namespace server_test;
using nlohmann::json;
using std::chrono::sys_days;
using std::chrono::year;

// Gives each test a server of its own on a fresh database in its own directory, with helpers that
// post scores and read the answers back, so no record passes from one test to another. submit
// notes the hash of every device id it can parse in `submitted`, and board looks the served hashes
// up there. A test that calls board must therefore post through submit or submitPlayer; an id sent
// some other way would come back as "?" and fail.
class GameServerTest : public ::testing::Test {
  protected:
    // Must stay above `server`: the server's initialiser calls dir.file, and members are destroyed
    // in reverse order, so the server goes before its directory object does.
    TempDir dir;
    std::unique_ptr<RunningServer> server = std::make_unique<RunningServer>(dir.file("players.db"));

    // The body is parsed here only to learn its device id; what goes over the wire is the text as
    // given. A body the parser rejects is still sent, so the server gives its own answer to it.
    // The id is noted before the reply is known, which does no harm, as the map is only used for
    // lookups. `app` picks the path alone and does not touch an appName field in the body.
    httplib::Result submit(const std::string& body, const std::string& app = "slots") {
        try {
            if (auto form = slots_server::parseForm(body); form.contains("deviceID"))
                submitted[slots::sha256Hex(form["deviceID"])] = form["deviceID"];
        } catch (const slots_server::Rejected&) {
        }
        return server->client().Post(("/post/" + app + "/score/").c_str(), body,
                                     "application/x-www-form-urlencoded");
    }
    // Posts a submission with every field a record keeps. An empty `name` becomes "P-" and the id
    // ("a" gives "P-a"), so a test that needs an empty name, or one without the id in it, has to
    // say so. The avatar is fixed at "3", which the expected records below rely on.
    void submitPlayer(const std::string& id, int64_t score, const std::string& name = "", int level = 1) {
        auto r = submit(formBody({{"deviceID", id},
                                  {"score", std::to_string(score)},
                                  {"username", name.empty() ? "P-" + id : name},
                                  {"appName", "slots"},
                                  {"userData", json{{"level", level}}.dump()},
                                  {"avatar", "3"}}));
        // Checked before the status, since r-> needs a reply. A fatal failure here leaves only
        // this helper; the calling test runs on.
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }
    // Expects a 200 and returns the parsed body, or null when there was no reply at all, so that
    // the caller's comparison fails and the test program goes on.
    json getJson(const std::string& path) {
        auto r = server->client().Get(path.c_str());
        EXPECT_TRUE(r);
        if (!r) return nullptr;
        EXPECT_EQ(r->status, 200) << path << ": " << r->body;
        // With exceptions off, a body that is not JSON becomes a discarded value, which equals no
        // expected object.
        return json::parse(r->body, nullptr, false);
    }
    // The board's players by the device ids the test sent: a board names each by its id's SHA-256.
    std::vector<std::string> board(const std::string& which) {
        std::vector<std::string> ids;
        const json reply = getJson("/get/slots/leaderboard/" + which + "/");
        for (const auto& e : reply["leaderboardData"]) {
            // The list keeps the order of the reply, so front() is the board's leader and back()
            // its last entry.
            const auto it = submitted.find(e["deviceID"].get<std::string>());
            EXPECT_NE(it, submitted.end()) << "not the hash of a device id sent: " << e["deviceID"];
            // An unknown hash still takes a place in the list, so the size and the other positions
            // stay as served.
            ids.push_back(it == submitted.end() ? "?" : it->second);
        }
        return ids;
    }
    std::map<std::string, std::string> submitted;  // SHA-256 of each device id sent: the id
    // Returns the reply's text, not a number. The status is not looked at: a refusal shows up as
    // its own words in the failed comparison, and a lost connection as "no reply".
    std::string rank(int64_t score) {
        auto r = server->client().Get(("/get/slots/currentrank/" + std::to_string(score) + "/").c_str());
        return r ? r->body : "no reply";
    }
};

TEST_F(GameServerTest, ASubmissionIsRestoredWithItsFieldsExactlyInTheFormTheClientFlattens) {
    // Holds what the layers on the way treat specially: & = % + spaces for the form encoding,
    // quotes for JSON, < for HTML, and a two-byte UTF-8 character. An escape applied twice or lost
    // makes the restored name differ.
    const std::string name = "Ann & Bob = 100% \"best\" <3 \xC3\xA9";
    auto r = submit(formBody({{"deviceID", "dev-A1"},
                              {"score", "2500"},
                              {"username", name},
                              {"appName", "slots"},
                              {"userData", R"({"level":7})"},
                              {"avatar", "12"}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);

    // The types change on the way: the score is sent as text and comes back as a number, userData
    // is sent as JSON text and comes back as an object, while the avatar stays a string.
    EXPECT_EQ(getJson("/get/slots/restore/dev-A1/"),
              (json{{"score", 2500}, {"username", name}, {"avatar", "12"}, {"userData", {{"level", 7}}}}));
    // An unknown device is an ordinary answer, an empty object, compared here as exact text.
    EXPECT_EQ(server->client().Get("/get/slots/restore/nobody-here/")->body, "{}");
    // Apps keep separate records.
    EXPECT_EQ(server->client().Get("/get/otherapp/restore/dev-A1/")->body, "{}");
}

TEST_F(GameServerTest, ALaterSubmissionReplacesTheScoreAndKeepsWhatItDoesNotCarry) {
    submitPlayer("dev-B", 900, "Bea", 4);
    // Carries the id and the score alone. The score falls from 900 to 50, so this also shows that
    // the last score counts, not the best one.
    ASSERT_EQ(submit(formBody({{"deviceID", "dev-B"}, {"score", "50"}}))->status, 200);
    EXPECT_EQ(getJson("/get/slots/restore/dev-B/"),
              (json{{"score", 50}, {"username", "Bea"}, {"avatar", "3"}, {"userData", {{"level", 4}}}}));
    // An empty name is a name ("No Name" on the boards), not an absent field.
    ASSERT_EQ(submit(formBody({{"deviceID", "dev-B"}, {"score", "60"}, {"username", ""}}))->status, 200);
    // An absent username would read as null here, which is not equal to "", so the check tells the
    // two apart.
    EXPECT_EQ(getJson("/get/slots/restore/dev-B/")["username"], "");
}

TEST_F(GameServerTest, OldAcountIdMovesTheOldDevicesRecordToTheNewId) {
    submitPlayer("old-phone", 7000, "Cem", 9);
    // The new id already has a record of its own, with level 1, which must give way to the one
    // moved in.
    submitPlayer("new-phone", 10, "fresh install", 1);
    // The empty userData carries no level. The 9 expected below can then only come from old-phone,
    // where a 1 would mean that the new phone's own record was kept.
    auto r = submit(formBody({{"deviceID", "new-phone"},
                              {"score", "7100"},
                              {"username", "Cem"},
                              {"appName", "slots"},
                              {"userData", "{}"},
                              {"avatar", "5"},
                              {"oldAcountID", "old-phone"}}));
    ASSERT_EQ(r->status, 200);
    // It is a move, not a copy: the old id must be left without a record.
    EXPECT_EQ(server->client().Get("/get/slots/restore/old-phone/")->body, "{}");
    // The old record's level survives the move; the submission's fields are written over it.
    EXPECT_EQ(getJson("/get/slots/restore/new-phone/"),
              (json{{"score", 7100}, {"username", "Cem"}, {"avatar", "5"}, {"userData", {{"level", 9}}}}));
    // Exactly one entry is expected. A stale one would be translated back to "old-phone" and show
    // by name.
    EXPECT_EQ(board("alltime"), (std::vector<std::string>{"new-phone"}));

    // An old id with no record: a plain submission.
    ASSERT_EQ(
        submit(formBody({{"deviceID", "third"}, {"score", "1"}, {"oldAcountID", "never-seen"}}))->status,
        200);
    EXPECT_EQ(getJson("/get/slots/restore/third/")["score"], 1);
}

TEST_F(GameServerTest, RankIsOnePlusThePlayersWithAHigherScore) {
    // The two players at 400 are there for the tie: neither counts as higher than the other.
    for (auto [id, score] : {std::pair{"a", 500}, {"b", 400}, {"c", 400}, {"d", 100}})
        submitPlayer(id, score);
    // Another app's score above all of these; if apps shared their ranking, every expected rank
    // would be one too low.
    submit(formBody({{"deviceID", "elsewhere"}, {"score", "999999"}}), "otherapp");
    // Traced through 500, 400, 400, 100: for 499 only the 500 is higher, so 2; for 400 still only
    // the 500, so 2; for 399 three are higher, so 4; for 0 all four are, so 5. A score nobody
    // holds is ranked the same way as one somebody does.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {1000, "1"}, {500, "1"}, {499, "2"}, {400, "2"}, {399, "4"}, {100, "4"}, {0, "5"}};
    for (const auto& [score, expected] : cases) EXPECT_EQ(rank(score), expected) << "score " << score;
}

TEST_F(GameServerTest, ABoardIsTheBestHundredBestFirstWithTheClientsEntryFields) {
    // The scores run from 10 to 1300 and grow with the number, so the best hundred are p130 down
    // to p31.
    for (int i = 1; i <= 130; ++i) submitPlayer("p" + std::to_string(i), i * 10);
    const json reply = getJson("/get/slots/leaderboard/alltime/");
    const auto& rows = reply["leaderboardData"];
    ASSERT_EQ(rows.size(), 100u);
    // The whole entry is compared, so an added field fails the test just as a missing one does.
    EXPECT_EQ(rows[0], (json{{"deviceID", slots::sha256Hex("p130")},
                             {"avatar", "3"},
                             {"username", "P-p130"},
                             {"score", 1300}}));
    // Index 0 is p130, so index 99 is p31, with a score of 310.
    EXPECT_EQ(rows[99]["deviceID"], slots::sha256Hex("p31"));
    // Strictly greater, which holds because no two players here have the same score.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_GT(rows[i - 1]["score"], rows[i]["score"]);
}

// A board once listed device ids, and an id is all a submission or a restore needs: anyone could read
// the leader's and overwrite the record. What a board lists now is no use for either.
TEST_F(GameServerTest, ABoardsDeviceIdsAreOneWayAndCannotTakeOverARecord) {
    // The name is given on purpose: the default one would contain the device id, and the search of
    // the boards' text below would find it there.
    submitPlayer("victim-device-1", 777, "Vic", 5);
    const json rows = getJson("/get/slots/leaderboard/alltime/")["leaderboardData"];
    ASSERT_EQ(rows.size(), 1u);
    const std::string listed = rows[0]["deviceID"];
    EXPECT_EQ(listed, slots::sha256Hex("victim-device-1"));
    // The listed hash is itself an acceptable device id, so the post succeeds with a 200. It must
    // land in a record of its own and leave the player's untouched.
    ASSERT_EQ(submit(formBody({{"deviceID", listed}, {"score", "1"}, {"username", "pwned"}}))->status, 200);
    EXPECT_EQ(getJson("/get/slots/restore/victim-device-1/"),
              (json{{"score", 777}, {"username", "Vic"}, {"avatar", "3"}, {"userData", {{"level", 5}}}}));
    // The raw text is searched, not the parsed entries, so the id is caught in whatever field it
    // might appear.
    for (const char* path : {"/get/slots/leaderboard/alltime/", "/get/slots/leaderboard/daily/"}) {
        auto r = server->client().Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->body.find("victim-device-1"), std::string::npos) << path;
    }
}

TEST_F(GameServerTest, BoardsFollowSubmissionsThatChangeThem) {
    // Scores run from 1001 for p1 to 1101 for p101, one player more than the board has room for.
    for (int i = 1; i <= 101; ++i) submitPlayer("p" + std::to_string(i), 1000 + i);
    // The board is read between the changes, not only at the end, so an answer kept from an
    // earlier reading would show as out of date.
    auto ids = board("alltime");
    ASSERT_EQ(ids.size(), 100u);
    EXPECT_EQ(ids.back(), "p2");  // p1 is the 101st
    // The leader drops to the bottom: p1 comes back on, the leader falls off.
    submitPlayer("p101", 5);
    // With p101 down to 5, the hundred places go to p100 (1100) through p1 (1001).
    ids = board("alltime");
    EXPECT_EQ(ids.front(), "p100");
    EXPECT_EQ(ids.back(), "p1");
    // A newcomer who beats everyone leads at once; one below the board's lowest changes nothing.
    submitPlayer("top", 99999);
    submitPlayer("low", 1);
    ids = board("alltime");
    EXPECT_EQ(ids.front(), "top");
    // The newcomer has pushed p1 off again, so the lowest score on the board is p2's 1002, far
    // above 1.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "low"), 0);
    // A move renames the entry on the board.
    ASSERT_EQ(submit(formBody({{"deviceID", "top2"}, {"score", "99999"}, {"oldAcountID", "top"}}))->status,
              200);
    // The new id posts the same score as the old one, so the first place itself does not change,
    // only whose id stands there.
    EXPECT_EQ(board("alltime").front(), "top2");
}

// Each case: a submission time, the time the boards are read, and which boards hold the player.
struct PeriodCase {
    // Becomes part of the test's name, so it must be unique and made of characters that googletest
    // takes there.
    const char* name;
    int64_t submitted, read;
    // There is no flag for the all-time board: it must hold the player in each case.
    bool daily, weekly, monthly;
};

// Joins the fixture with a parameter, so each case starts on a new server and an empty database.
class BoardPeriods : public GameServerTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(BoardPeriods, DatedBoardsHoldTheSubmissionsOfTheCurrentUtcPeriod) {
    const auto& c = GetParam();
    // The server's clock is set before the post and moved before the boards are read. The order
    // matters: the submission has to be dated with the first time and judged by the second.
    server->now = c.submitted;
    submitPlayer("player", 100);
    server->now = c.read;
    // There is a single player, so the size is 1 when the board holds them and 0 when it does not.
    EXPECT_EQ(board("daily").size(), c.daily ? 1u : 0u) << "daily";
    EXPECT_EQ(board("weekly").size(), c.weekly ? 1u : 0u) << "weekly";
    EXPECT_EQ(board("monthly").size(), c.monthly ? 1u : 0u) << "monthly";
    EXPECT_EQ(board("alltime").size(), 1u) << "alltime";
}

// 2026-03-01 is a Sunday, 2026-03-02 a Monday; 2028-02-29 a Tuesday.
const sys_days sun1{year(2026) / 3 / 1}, mon2{year(2026) / 3 / 2}, fri27feb{year(2026) / 2 / 27};
// Weeks start on Monday and are independent of months and years. Sunday 1 March to Monday 2 March
// is a new week in the same month, while Friday 27 February and Sunday 1 March share a week across
// two months. Likewise 31 December 2026, a Thursday, and 1 January 2027 share a week, so the
// weekly board keeps the player although day, month and year have all changed. The pairs one
// second apart pin down on which side of midnight a submission falls.
INSTANTIATE_TEST_SUITE_P(
    Utc, BoardPeriods,
    ::testing::Values(
        PeriodCase{"SameSecond", utc(mon2, 9), utc(mon2, 9), true, true, true},
        PeriodCase{"LastSecondOfTheDayReadAtMidnight", utc(mon2, 23, 59, 59),
                   utc(mon2 + std::chrono::days(1)), false, true, true},
        PeriodCase{"MidnightReadLaterThatDay", utc(mon2), utc(mon2, 23, 59, 59), true, true, true},
        PeriodCase{"SundayNightReadOnMonday", utc(sun1, 23, 59, 59), utc(mon2), false, false, true},
        PeriodCase{"MondayReadOnSunday", utc(mon2), utc(mon2 + std::chrono::days(6), 23), false, true, true},
        PeriodCase{"FebruaryReadInMarchSameWeek", utc(fri27feb, 10), utc(mon2 - std::chrono::days(1)), false,
                   true, false},
        PeriodCase{"LeapDayReadOnMarchFirst", utc(sys_days{year(2028) / 2 / 29}, 12),
                   utc(sys_days{year(2028) / 3 / 1}, 0, 0, 1), false, true, false},
        PeriodCase{"NewYear", utc(sys_days{year(2026) / 12 / 31}, 23, 59, 59),
                   utc(sys_days{year(2027) / 1 / 1}), false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameServerTest, RebuildAnswersAndTheBoardsStayRight) {
    submitPlayer("a", 10);
    // Read once before the rebuild, so that a wrong board afterwards can be put down to the
    // rebuild.
    EXPECT_EQ(board("weekly").size(), 1u);
    auto r = server->client().Get("/crons/create_json.php?updateTable=slots");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(board("weekly").size(), 1u);
}

TEST_F(GameServerTest, TheSupportPageNamesThePlayerEscapedAndAlwaysOffersTheCloseLink) {
    // The name holds both a tag and a bare ampersand, so the escaping of each is seen in one page.
    submitPlayer("dev-S", 4321, "<script>alert(1)</script> & co", 3);
    auto page = server->client().Get("/get/slots/webviewsupport/dev-S/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The ampersand has to be escaped before the angle brackets, or in the same pass; done after
    // them it would turn &lt; into &amp;lt; and this text would not be found.
    EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; co"), std::string::npos)
        << page->body;
    // Searches the whole page, so the page's own markup cannot contain a plain script tag either.
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    // The level comes out of the userData and the score is grouped by thousands, 4321 as 4,321.
    EXPECT_NE(page->body.find("Level 3, 4,321 credits."), std::string::npos) << page->body;

    // A known player, an unknown one, an id with an escaped < in it and an app name in capitals.
    // The status is left open; what counts is that even a page for a bad address can be closed.
    for (const char* path : {"/get/slots/webviewsupport/dev-S/", "/get/slots/webviewsupport/unknown-device/",
                             "/get/slots/webviewsupport/bad%3Cid/", "/get/BAD/webviewsupport/dev-S/"}) {
        auto r = server->client().Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_NE(r->body.find("href=\"velkin:close\""), std::string::npos) << path;
    }
}

// Requests the server must refuse with a 4xx and a plain reason, leaving the records as they were.
struct BadRequest {
    // Used as the test's name, like the one of PeriodCase.
    const char* name;
    const char* method;
    std::string path, body;
    int status;
    // Last and with a default, so that only a case about the type itself has to name one.
    const char* contentType = "application/x-www-form-urlencoded";
};

class BadRequests : public GameServerTest, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(BadRequests, AreRefusedWithAFourHundredAndChangeNothing) {
    // The record that most of the bad submissions aim at, so a partly applied one would show in
    // it.
    submitPlayer("victim", 777, "Vic", 5);
    const auto& c = GetParam();
    auto client = server->client();
    // Only "POST" sends the body and its type; another method text is sent as a GET, and those two
    // are then not used.
    auto r = std::string(c.method) == "POST" ? client.Post(c.path.c_str(), c.body, c.contentType)
                                             : client.Get(c.path.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
    // The reason must be empty or fail to parse as JSON. A bare number or a quoted string would
    // parse, and so would not do as a reason.
    EXPECT_TRUE(json::parse(r->body, nullptr, false).is_discarded() || r->body.empty())
        << "a refusal must not read as data: " << r->body;
    EXPECT_EQ(getJson("/get/slots/restore/victim/"),
              (json{{"score", 777}, {"username", "Vic"}, {"avatar", "3"}, {"userData", {{"level", 5}}}}));
    // A rank of 2 for a score of 0 means exactly one player above 0, the victim. It catches a
    // record stored under some other id, such as the 129-letter one with its score of 5, which
    // would make the rank 3.
    EXPECT_EQ(rank(0), "2");
}

// The path shared by the cases; its app is "slots", which is what the appName of the mismatch case
// disagrees with.
const std::string score = "/post/slots/score/";
// The bodies are written out by hand because several hold what an encoder would not produce, such
// as a field given twice or an escape cut off after %4. Apart from its one fault a body is
// otherwise acceptable, so the refusal can be put down to that fault. 9007199254740992 is 2^53,
// beyond which a double can no longer tell neighbouring integers apart; the twenty digits no
// longer fit a 64-bit integer at all. The statuses separate bad content (400), a wrong type (415),
// too much of it (413) and an unknown path or method (404).
INSTANTIATE_TEST_SUITE_P(
    Refused, BadRequests,
    ::testing::Values(
        BadRequest{"NegativeScore", "POST", score, "&deviceID=victim&score=-5", 400},
        BadRequest{"FractionalScore", "POST", score, "&deviceID=victim&score=12.5", 400},
        BadRequest{"ScoreOfLetters", "POST", score, "&deviceID=victim&score=lots", 400},
        BadRequest{"ScoreBeyondExactDoubles", "POST", score, "&deviceID=victim&score=9007199254740992", 400},
        BadRequest{"ScoreOfTwentyDigits", "POST", score, "&deviceID=victim&score=99999999999999999999", 400},
        BadRequest{"NoDeviceId", "POST", score, "&score=5", 400},
        BadRequest{"NoScore", "POST", score, "&deviceID=victim", 400},
        BadRequest{"DeviceIdWithSlash", "POST", score, "&deviceID=..%2Fvictim&score=5", 400},
        BadRequest{"DeviceIdTooLong", "POST", score, "&deviceID=" + std::string(129, 'a') + "&score=5", 400},
        BadRequest{"AvatarPath", "POST", score, "&deviceID=victim&score=5&avatar=..%2F..%2Fetc", 400},
        BadRequest{"UserDataNotJson", "POST", score, "&deviceID=victim&score=5&userData=level7", 400},
        BadRequest{"UserDataArray", "POST", score, "&deviceID=victim&score=5&userData=%5B7%5D", 400},
        BadRequest{"LevelNegative", "POST", score, "&deviceID=victim&score=5&userData=%7B%22level%22%3A-1%7D",
                   400},
        BadRequest{"LevelText", "POST", score,
                   "&deviceID=victim&score=5&userData=%7B%22level%22%3A%227%22%7D", 400},
        BadRequest{"NameTooLong", "POST", score, "&deviceID=victim&score=5&username=" + std::string(101, 'n'),
                   400},
        BadRequest{"NameNotUtf8", "POST", score, "&deviceID=victim&score=5&username=%FF%FE", 400},
        BadRequest{"NameWithNewline", "POST", score, "&deviceID=victim&score=5&username=a%0Ab", 400},
        BadRequest{"FieldTwice", "POST", score, "&deviceID=victim&score=5&score=6", 400},
        BadRequest{"BrokenEscape", "POST", score, "&deviceID=victim&score=5&username=%4", 400},
        BadRequest{"AppNameMismatch", "POST", score, "&deviceID=victim&score=5&appName=other", 400},
        BadRequest{"UpperCaseApp", "POST", "/post/Slots/score/", "&deviceID=victim&score=5", 400},
        BadRequest{"NotAForm", "POST", score, "{\"deviceID\":\"victim\",\"score\":5}", 415,
                   "application/json"},
        BadRequest{"BodyTooLarge", "POST", score, "&deviceID=victim&score=5&pad=" + std::string(10000, 'x'),
                   413},
        BadRequest{"RankOfLetters", "GET", "/get/slots/currentrank/abc/", "", 400},
        BadRequest{"RankNegative", "GET", "/get/slots/currentrank/-1/", "", 400},
        BadRequest{"UnknownBoard", "GET", "/get/slots/leaderboard/yearly/", "", 400},
        BadRequest{"RestoreBadId", "GET", "/get/slots/restore/a%20b/", "", 400},
        BadRequest{"RebuildWithoutApp", "GET", "/crons/create_json.php", "", 400},
        BadRequest{"RebuildBadApp", "GET", "/crons/create_json.php?updateTable=%2E%2E", "", 400},
        BadRequest{"UnknownPath", "GET", "/get/slots/everything/", "", 404},
        BadRequest{"GetOnTheScorePath", "GET", score, "", 404}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameServerApps, WithAConfigurationOnlyItsAppsAreServedAndEachGetsItsOwn) {
    TempDir dir;
    auto configs = slots_server::MachineConfigs::fromJson(json::parse(R"({
        "slots": {"forceUpdate": true, "promoteApps": {"packageID": "com.example.other"},
                  "ads": {"primaryAccount": {"banner": {"admob": 100}}}}
    })"));
    RunningServer server(dir.file("players.db"), configs);
    auto c = server.client();
    auto r = c.Get("/get/slots/machineconfigs/dev-1/");
    ASSERT_TRUE(r);
    // Compared as parsed JSON, so spacing and the order of members do not matter. The condition
    // keeps an absent configuration from being dereferenced; the comparison then simply fails.
    EXPECT_EQ(json::parse(r->body), configs.configFor("slots") ? *configs.configFor("slots") : json());
    // Checks a value from the text above directly, without going through configFor, which the line
    // before depends on.
    EXPECT_EQ(json::parse(r->body)["forceUpdate"], true);

    // One address for each GET route that takes an app, as each of them has to turn an unknown app
    // away. A new route of that kind belongs in this list.
    for (const char* path :
         {"/get/other/machineconfigs/dev-1/", "/get/other/restore/dev-1/", "/get/other/leaderboard/alltime/",
          "/get/other/currentrank/5/", "/crons/create_json.php?updateTable=other"}) {
        auto u = c.Get(path);
        ASSERT_TRUE(u) << path;
        EXPECT_EQ(u->status, 404) << path;
        EXPECT_EQ(u->body, "unknown app") << path;
    }
    // The submission itself is well formed, so the 404 can only be about the app.
    EXPECT_EQ(
        c.Post("/post/other/score/", "&deviceID=d&score=1", "application/x-www-form-urlencoded")->status,
        404);
}

TEST(GameServerApps, TheStarConfigurationServesEveryOtherApp) {
    TempDir dir;
    RunningServer server(dir.file("players.db"),
                         slots_server::MachineConfigs::fromJson(
                             json::parse(R"({"slots": {"forceUpdate": false}, "*": {"ads": {}}})")));
    // The app's own entry is used alone and not merged with the star's: there is no "ads" in it.
    EXPECT_EQ(server.client().Get("/get/slots/machineconfigs/d/")->body, R"({"forceUpdate":false})");
    EXPECT_EQ(server.client().Get("/get/anything/machineconfigs/d/")->body, R"({"ads":{}})");
}

TEST(GameServerApps, WithoutAConfigurationTheMachineConfigurationIsAbsentButNotData) {
    TempDir dir;
    RunningServer server(dir.file("players.db"));
    auto r = server.client().Get("/get/slots/machineconfigs/d/");
    // Only this answer is missing without a configuration. The fixture's server has none either
    // and still serves both "slots" and "otherapp".
    EXPECT_EQ(r->status, 404);
    EXPECT_TRUE(json::parse(r->body, nullptr, false).is_discarded());  // the client keeps its previous one
}

TEST(GameServerLimits, SubmissionsBeyondTheAddressesAllowanceAreRefused) {
    TempDir dir;
    // Starts from options without limits and sets just the one, so that no other limit can cause
    // the refusal.
    auto options = RunningServer::unlimited();
    options.submissionsPerMinute = 3;
    RunningServer server(dir.file("players.db"), {}, options);
    auto c = server.client();
    // Uses up the allowance of three with the scores 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.Post("/post/slots/score/", "&deviceID=d&score=" + std::to_string(i),
                         "application/x-www-form-urlencoded")
                      ->status,
                  200);
    auto refused = c.Post("/post/slots/score/", "&deviceID=d&score=99", "application/x-www-form-urlencoded");
    EXPECT_EQ(refused->status, 429);
    // In seconds, the length of the minute over which submissions are counted.
    EXPECT_EQ(refused->get_header_value("Retry-After"), "60");
    // The 2 is the last score within the allowance; a 99 would mean that the refused submission
    // was stored all the same.
    EXPECT_EQ(json::parse(c.Get("/get/slots/restore/d/")->body)["score"], 2);  // reads go on
}

}  // namespace
