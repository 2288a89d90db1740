// What the client makes of the forms a reply may take, over real HTTP from a small server on loopback
// that answers each path with a body the test gives: the restore's flattening and merge, the machine
// configuration's forceUpdate and promoted app, the rank's number, the trace in debug mode.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "tests/online/OnlineFixture.h"
#include "utilities/Format.h"
#include "utilities/Sha256.h"

using namespace onlinetest;

namespace {

// Answers GET and POST with the body set for the longest matching path prefix; 404 and "" otherwise.
class CannedServer {
  public:
    // The port is bound here, before the thread starts, so url() is right as soon as the
    // constructor returns. The constructor then waits until the server is running: a launch made
    // straight after it finds somebody listening, and the destructor's stop() meets a server that
    // has begun.
    CannedServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            // The library runs handlers on its own threads while the test may be calling answer(),
            // so the map is read under the lock.
            std::lock_guard<std::mutex> lock(m_);
            const std::string* best = nullptr;
            size_t bestLength = 0;
            // rfind(prefix, 0) can only match at the start of the path, so this is a "starts with"
            // test. With "/get/" and "/get/slots/restore/" both set, a restore request matches
            // both, and the second wins by 19 characters to 5, whatever order they were set in.
            for (const auto& [prefix, body] : bodies_)
                if (req.path.rfind(prefix, 0) == 0 && prefix.size() >= bestLength)
                    best = &body, bestLength = prefix.size();
            // The pointer decides, not the text: any body that was set goes out with status 200,
            // and only a path without a match is a 404. The body is copied into the response while
            // the lock is held, so a later answer() cannot change it halfway.
            if (best)
                res.set_content(*best, "text/plain");
            else
                res.status = 404;
        };
        // Both methods share one handler, so a prefix answers a submission as readily as a fetch;
        // a test need not say which it expects.
        http_.Get(".*", handler);
        http_.Post(".*", handler);
        // The system picks a free port, so tests running side by side do not collide.
        port_ = http_.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until stop() is called, hence a thread of its own.
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes the listening call return and join() waits for it. Without the join the thread
    // member would be destroyed while still joinable, which ends the program, and a handler could
    // outlive the map it reads.
    ~CannedServer() {
        http_.stop();
        thread_.join();
    }
    // May be called again while the server runs: the new body replaces the old one for that
    // prefix, and the port stays the same for the launches that follow.
    void answer(const std::string& prefix, std::string body) {
        std::lock_guard<std::mutex> lock(m_);
        bodies_[prefix] = std::move(body);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::map<std::string, std::string> bodies_;
};

// The device id is the one each launch below is given. A record already on disk means the game is
// not on its first run, so start-up asks for no restore of its own. The 1000 credits are the "kept
// 1000" of the logged refusals.
const slots::Json kStore = {{"deviceID", "me"},
                            {"credits", 1000},
                            {"username", "Kept"},
                            {"level", 3},
                            {"stats", {{"spins", 12}, {"highestRank", 0}}}};

struct RestoreCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores only.
    const char* name;
    // Sent as it stands, so it need not be JSON.
    const char* reply;
    // An empty record here means that the reply must change nothing in kStore.
    slots::Json expect;  // fields of the store after the restore (others as kStore)
    std::vector<std::string> absent = {};
    std::string logged = "";  // a line the game log must hold
};

class RestoreForms : public ::testing::TestWithParam<RestoreCase> {};

}  // namespace

// Only the restore path is answered; whatever else the game asks for gets a 404. The test works
// out the merged record by itself from kStore and the case, then compares it with the store in
// memory and with the file.
TEST_P(RestoreForms, TheReplyIsMergedIntoTheStore) {
    const RestoreCase& c = GetParam();
    CannedServer server;
    server.answer("/get/slots/restore/me/", c.reply);
    Documents docs;
    writeStore(docs.dir, kStore);
    Launch game(docs.dir, server.url(), "me");
    game.start();
    game.client().restoreUsersData();
    game.settle();
    slots::Json want = kStore;
    // Records are merged one level deep, other values replaced. A case that gives only highestRank
    // 4 under stats would still want spins 12 from kStore; a record kStore lacks, such as extra,
    // is entered whole.
    for (const auto& [k, v] : c.expect.items()) {
        if (v.is_object() && want.contains(k))
            for (const auto& [k2, v2] : v.items()) want[k][k2] = v2;
        else
            want[k] = v;
    }
    const slots::Json& got = game.app.storeTable.json();
    // Only wanted fields are compared, so the store may hold more, such as values the game fills
    // in itself. That is why fields that must not appear need the separate absent list.
    for (const auto& [k, v] : want.items()) {
        if (!v.is_object()) {
            EXPECT_EQ(got[k], v) << k;
            continue;
        }
        // Member by member for the same reason: a record such as diamonds may hold members the
        // case does not name.
        for (const auto& [k2, v2] : v.items()) EXPECT_EQ(got[k][k2], v2) << k << "." << k2;
    }
    // For example, userData sent as an object gives its level to the top level and leaves no
    // userData behind.
    for (const auto& k : c.absent) EXPECT_FALSE(game.app.storeTable.has(k)) << k;
    if (!c.logged.empty()) {
        // The whole line must match, with the refused value and the kept one in it.
        const auto& lines = game.app.log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.logged), lines.end()) << c.logged;
    }
    // Saved as it stands in memory.
    auto saved = slots::parseJson(*game.rt.files().readDocument("gamestore.json"));
    ASSERT_TRUE(saved);
    // A merge that changed memory without saving would pass every check above and fail here, as
    // the file would still hold the old 1000 credits.
    EXPECT_EQ((*saved)["credits"], game.app.storeTable.json()["credits"]);
    EXPECT_EQ((*saved)["level"], game.app.storeTable.json()["level"]);
}

// Depth decides what happens to a record. One at the top of the reply is flattened: its own name
// is dropped and its members land at the top of the store. One inside it is merged under its own
// name. So {"x":{"stats":{"highestRank":4}}} loses x and changes one member of stats, while
// promotedApps sent without a wrapper scatters its package ids over the top level. A score lands
// in credits. One refused value does not spoil the rest: a username beside a bad score is still
// taken.
INSTANTIATE_TEST_SUITE_P(
    Replies, RestoreForms,
    ::testing::Values(
        RestoreCase{"OnlyAScore", R"({"score":2500})", {{"credits", 2500}}},
        RestoreCase{"UserDataAsAnObject", R"({"userData":{"level":7}})", {{"level", 7}}, {"userData"}},
        RestoreCase{"UserDataAsText", R"({"userData":"{\"level\":7}"})", {{"userData", "{\"level\":7}"}}},
        RestoreCase{"ASubRecordMergedMemberByMember",
                    R"({"x":{"stats":{"highestRank":4}}})",
                    {{"stats", {{"spins", 12}, {"highestRank", 4}}}}},
        RestoreCase{"ANewSubRecordIsMade", R"({"x":{"extra":{"a":1}}})", {{"extra", {{"a", 1}}}}},
        RestoreCase{"UnknownPlainFieldsAreKept",
                    R"({"emailAddress":"a@b.example","score":5})",
                    {{"emailAddress", "a@b.example"}, {"credits", 5}}},
        // What the store cannot take keeps what it had: credits that are not a number, a record
        // replaced by a number, a name with a dot (the store reads it as a step into a record).
        RestoreCase{"ANumberAsDecimalTextIsTakenAsTheNumber", R"({"score":"2500"})", {{"credits", 2500}}},
        RestoreCase{
            "AScoreOfLettersIsRefused", R"({"score":"lots","username":"New"})", {{"username", "New"}}},
        RestoreCase{"ARecordIsNotReplacedByANumber", R"({"stats":5})", {}},
        // Names are taken whole, dots and all: a flattened one lands at the top level under its whole
        // name (stats.spins itself is untouched), a package id of a merged record in that record.
        RestoreCase{"ANameWithADotIsStoredWhole", R"({"stats.spins":99})", {{"stats.spins", 99}}},
        RestoreCase{"PackageIdsOfAMergedRecordAreKept",
                    R"({"x":{"promotedApps":{"com.a.b":"installed","com.c.d":"closed"}}})",
                    {{"promotedApps", {{"com.a.b", "installed"}, {"com.c.d", "closed"}}}}},
        RestoreCase{"PackageIdsOfAFlattenedRecordGoToTheTopLevel",
                    R"({"promotedApps":{"com.a.b":"installed"}})",
                    {{"com.a.b", "installed"}}},
        // Numbers the record could not hold keep the player's own, and the refusal is logged.
        RestoreCase{"ANegativeScoreIsRefused",
                    R"({"score":-5000,"username":"New"})",
                    {{"username", "New"}},
                    {},
                    "restore: credits -5000 is out of range; kept 1000"},
        RestoreCase{"AScoreNotWholeIsRefused",
                    R"({"score":2500.75})",
                    {},
                    {},
                    "restore: credits 2500.75 is out of range; kept 1000"},
        RestoreCase{"AnEndlessScoreIsRefused", R"({"score":1e308})", {}},
        RestoreCase{"ANegativeScoreAsTextIsRefused", R"({"score":"-5000"})", {}},
        RestoreCase{"ANullScoreIsRefused",
                    R"({"score":null})",
                    {},
                    {},
                    "restore: credits null is out of range; kept 1000"},
        RestoreCase{"LevelsTheRecordCannotHoldAreRefused", R"({"userData":{"level":0},"level":3.5})", {}},
        RestoreCase{"ANegativeLevelIsRefused", R"({"userData":{"level":-5}})", {}},
        RestoreCase{"ABetOfHalfIsRefused", R"({"betAmount":0.5})", {{"betAmount", 5}}},
        RestoreCase{"AnEndlessBoostIsRefused", R"({"doubleCredits":1e308})", {{"doubleCredits", -1}}},
        RestoreCase{"DiamondsOutOfRangeAreRefused",
                    R"({"x":{"diamonds":{"totalDiamonds":-40}}})",
                    {{"diamonds", {{"totalDiamonds", 0}}}}},
        RestoreCase{"NumbersInRangeAreTaken",
                    R"({"score":0,"userData":{"level":1000000},"betAmount":25,"doubleCredits":1767229200})",
                    {{"credits", 0}, {"level", 1000000}, {"betAmount", 25}, {"doubleCredits", 1767229200}}},
        RestoreCase{"AnAvatarAsANumberIsWrittenAsText", R"({"avatar":12})", {{"avatar", "12"}}},
        RestoreCase{"NotJsonChangesNothing", "<html>oops</html>", {}},
        RestoreCase{"AListChangesNothing", "[1,2,3]", {}},
        RestoreCase{"AnEmptyRecordChangesNothing", "{}", {}}),
    [](const ::testing::TestParamInfo<RestoreCase>& i) { return std::string(i.param.name); });

// A restore that lifts the level brings the new level's need with it: 108 diamonds at level 10 are
// 108 of 11,330, not a level-up.
TEST(RestoreLevels, ALevelLiftedByARestoreNeedsItsOwnDiamonds) {
    CannedServer server;
    server.answer("/get/slots/restore/me/", R"({"userData":{"level":10}})");
    Documents docs;
    slots::Json store = kStore;
    // Level 1 rather than kStore's 3, so that the need before the restore is the 108 checked
    // below.
    store["level"] = 1;
    writeStore(docs.dir, store);
    Launch game(docs.dir, server.url(), "me");
    game.start();
    ASSERT_NE(game.core(), nullptr);
    ASSERT_TRUE(game.core()->isBuilt());
    EXPECT_EQ(game.core()->number.nextLevelDiamonds, 108);
    game.client().restoreUsersData();
    game.settle();
    EXPECT_EQ(game.app.storeTable.level(), 10);
    // The scene keeps this need as a number of its own, so changing the level in the store is not
    // enough. Were it still 108, the payout below would meet it exactly.
    EXPECT_EQ(game.core()->number.nextLevelDiamonds, 11330);
    EXPECT_EQ(game.text("usersLevel"), "LEVEL 10");
    game.core()->runDiamondPayout(360, 1100, 108);
    game.rt.advance(1100);
    EXPECT_EQ(game.app.storeTable.level(), 10);
    // Shows that the diamonds did arrive; without this the unchanged level would prove nothing.
    EXPECT_EQ(game.app.storeTable.get(slots::store::totalDiamonds), 108);
    // A level-up may be owed before it is carried out, so the level alone would not show one that
    // is still to come.
    EXPECT_FALSE(game.core()->state().owed.owes(slots::OwedSteps::Step::LevelUp));
}

// The value's presence counts, not its sense: 0 and "no" both ask for a restore. A configuration
// without the field asks for none, like false and null.
TEST(MachineConfigForms, ForceUpdateAnythingButFalseOrNullRestoresOnce) {
    struct Case {
        const char* config;
        int restores;
    } cases[] = {{R"({"forceUpdate":true})", 1}, {R"({"forceUpdate":0})", 1},
                 {R"({"forceUpdate":"no"})", 1}, {R"({"forceUpdate":false})", 0},
                 {R"({"forceUpdate":null})", 0}, {R"({"ads":{}})", 0}};
    for (const auto& c : cases) {
        CannedServer server;
        server.answer("/get/slots/machineconfigs/me/", c.config);
        // An empty record changes nothing in the store, so the case turns on the request alone.
        server.answer("/get/slots/restore/me/", "{}");
        Documents docs;
        writeStore(docs.dir, kStore);
        Launch game(docs.dir, server.url(), "me");
        game.start();
        // The count covers the whole launch, so a second restore would show as 2.
        EXPECT_EQ(game.requestsTo("/restore/"), c.restores) << c.config;
        // The configuration is stored whole, a null forceUpdate and fields such as ads included.
        EXPECT_EQ(game.app.storeTable.json()["machineConfig"], slots::Json::parse(c.config)) << c.config;
    }
}

// Three launches share one documents folder, each starting from the store the one before it saved.
// The server stays up throughout and changes its answer before the third.
TEST(MachineConfigForms, APromotedAppIsEnteredOnceAndAFailedFetchKeepsTheOldConfiguration) {
    CannedServer server;
    server.answer("/get/slots/machineconfigs/me/",
                  R"({"promoteApps":{"packageID":"com.example.next"},"v":2})");
    Documents docs;
    slots::Json stored = kStore;
    stored["promotedApps"] = {{"com.example.seen", "installed"}};
    // An older version than the server's 2, so that a fetched configuration can be told from the
    // stored one.
    stored["machineConfig"] = {{"v", 1}};
    writeStore(docs.dir, stored);
    {
        // The inner scope ends this launch before the next one opens the same folder.
        Launch game(docs.dir, server.url(), "me");
        game.start();
        EXPECT_EQ(game.app.storeTable.json()["promotedApps"],
                  (slots::Json{{"com.example.seen", "installed"}, {"com.example.next", "notSeen"}}));
        EXPECT_EQ(game.app.storeTable.json()["machineConfig"]["v"], 2);
        game.app.storeTable.set("promotedApps.com.example.next", "installed");
        // The next launch reads the store from disk, so the changed state must be written before
        // this one ends.
        game.app.saveStore();
    }
    // Known already: its state stays. Then the server answers garbage: the configuration stays.
    {
        // The server still offers the same package; entering it again would put it back to
        // notSeen.
        Launch game(docs.dir, server.url(), "me");
        game.start();
        EXPECT_EQ(game.app.storeTable.text("promotedApps.com.example.next"), "installed");
    }
    server.answer("/get/slots/machineconfigs/me/", "<<garbage>>");
    Launch game(docs.dir, server.url(), "me");
    game.start();
    // The 2 can only come from the saved store, since this launch's reply held no configuration.
    EXPECT_EQ(game.app.storeTable.json()["machineConfig"]["v"], 2);
}

// White space around the number is allowed, but the rest must be a number to its end: " 7\n" is 7,
// while "12abc" is refused whole and not read as 12.
TEST(RankForms, OnlyANumberIsARank) {
    struct Case {
        const char* body;
        // kStore has no rank, and -1 is what the store gives for a missing one.
        double rank;  // -1: unchanged
    } cases[] = {{"42", 42}, {" 7\n", 7}, {"1234567", 1234567}, {"forty-two", -1}, {"", -1}, {"12abc", -1}};
    for (const auto& c : cases) {
        CannedServer server;
        server.answer("/get/slots/currentrank/", c.body);
        Documents docs;
        writeStore(docs.dir, kStore);
        Launch game(docs.dir, server.url(), "me");
        game.start();
        game.client().currentRank(1000);
        game.settle();
        EXPECT_EQ(game.app.storeTable.get(slots::store::currentRank), c.rank) << c.body;
        // A refused reply is also silent: the player gets no toast about it.
        if (c.rank < 0)
            EXPECT_TRUE(game.toastTexts().empty()) << c.body;
        else
            EXPECT_EQ(game.toastTexts().back(),
                      "NEW LEADERBOARD RANK: \n#" + slots::number_format(c.rank, 0));
    }
}

// Our server lists players by the SHA-256 of their device id, an older one by the id itself: the
// player's own row is found either way, and no other.
TEST(BoardForms, TheOwnRowIsTheOneWithTheIdOrItsHash) {
    // The last case is the hash without its final digit, 63 of 64, so a match on the beginning of
    // the hash is not enough.
    struct Case {
        std::string listed;
        bool own;
    } cases[] = {{"me", true},
                 {slots::sha256Hex("me"), true},
                 {"other", false},
                 {slots::sha256Hex("other"), false},
                 {slots::sha256Hex("me").substr(0, 63), false}};
    for (const auto& c : cases) {
        CannedServer server;
        // Opening the board from the machine's button submits the score first, so that request
        // needs its answer too.
        server.answer("/post/slots/score/", R"({"result":"ok"})");
        // The prefix stops before the board's name, so it answers whichever board is asked for.
        // The second row's name and score differ from the player's own, which leaves the id as the
        // only thing to know it by.
        server.answer(
            "/get/slots/leaderboard/",
            slots::Json{{"leaderboardData",
                         {{{"deviceID", "someone"}, {"avatar", "1"}, {"username", "A"}, {"score", 900}},
                          {{"deviceID", c.listed}, {"avatar", "2"}, {"username", "B"}, {"score", 800}}}}}
                .dump());
        Documents docs;
        writeStore(docs.dir, kStore);
        Launch game(docs.dir, server.url(), "me");
        game.start();
        game.core()->buttonTap(slots::ButtonId::Leaderboards);
        game.settle();
        ASSERT_TRUE(game.leaderboards().isShown()) << c.listed;
        // Both rows must stand in every case, so a missing own row below means a row left
        // unmarked, not one left out.
        EXPECT_EQ(game.leaderboards().rowCount(), 2u) << c.listed;
        EXPECT_EQ(game.find("leaderboardOwnRow") != nullptr, c.own) << c.listed;
    }
}

TEST(DebugTrace, RepliesAreFramedByBannerLinesInDebugModeOnly) {
    CannedServer server;
    server.answer("/get/slots/currentrank/", "42");
    Documents docs;
    writeStore(docs.dir, kStore);
    Launch game(docs.dir, server.url(), "me");
    game.start();
    game.client().currentRank(1000);
    game.settle();
    const std::string rule(50, '-');
    // Looks for the opening title and checks the seven lines around it: a rule, the title, a rule,
    // the reply indented by four spaces, a rule, the closing title, a rule. A wrong line fails the
    // test through its own check, while the return value only says whether the title was found.
    auto traced = [&] {
        const auto& lines = game.app.log.lines();
        // Written as i + 6 < size because the size is unsigned: size - 6 would wrap round on a log
        // of fewer than six lines.
        for (size_t i = 0; i + 6 < lines.size(); ++i)
            if (lines[i + 1] == "-- GET USERS RANK RESPONSE") {
                EXPECT_EQ(lines[i], rule);
                EXPECT_EQ(lines[i + 2], rule);
                EXPECT_EQ(lines[i + 3], "    42");
                EXPECT_EQ(lines[i + 4], rule);
                EXPECT_EQ(lines[i + 5], "-- END GET USERS RANK RESPONSE");
                EXPECT_EQ(lines[i + 6], rule);
                return true;
            }
        return false;
    };
    // Must come before the debug run: the search covers the whole log and could not tell which
    // request left a trace.
    EXPECT_FALSE(traced());
    // Set on the running game, so the flag has to work without a new launch.
    game.app.isDebug = true;
    game.client().currentRank(1000);
    game.settle();
    EXPECT_TRUE(traced());
}

TEST(Exiting, NothingIsSentWhileTheAppIsExiting) {
    CannedServer server;
    Documents docs;
    writeStore(docs.dir, kStore);
    Launch game(docs.dir, server.url(), "me");
    game.start();
    // Taken after start-up, whose own requests are in the log already.
    const size_t before = game.rt.http().log().entries().size();
    game.app.isExiting = true;
    // Both flags are true on purpose: the silent form, false and false, would leave the toast
    // check below with nothing to catch.
    game.client().submitUsersData(true, true);
    game.client().restoreUsersData();
    game.client().getMachineConfigs();
    game.client().currentRank(5);
    game.client().showLeaderboards("alltime", true);
    game.client().showSupportOverlay();
    // Gives a request sent by mistake the time to be answered and its toast the time to appear.
    game.settle();
    EXPECT_EQ(game.rt.http().log().entries().size(), before);
    EXPECT_TRUE(game.toastTexts().empty());
    // The support page opens in the web view and not through the HTTP client, so the request log
    // alone would not show it.
    EXPECT_FALSE(game.rt.webView().isOpen());
}
