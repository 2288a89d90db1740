// The game-server client and the leaderboard panel against the reference game server, running in this
// process on a loopback port with a database of the test's own, over real HTTP (curl).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "engine/display/ScrollView.h"
#include "engine/display/Shapes.h"
#include "tests/online/OnlineFixture.h"
#include "tests/server/ServerFixture.h"

using namespace onlinetest;

namespace {

struct Server {
    server_test::TempDir dir;
    server_test::RunningServer server;
    explicit Server(slots_server::MachineConfigs configs = {})
        : server(dir.file("players.db"), std::move(configs)) {}
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
    // A submission from some other player's phone, as the game writes it.
    void post(const std::string& device, int64_t score, const std::string& name,
              const std::string& avatar = "3", int level = 1) {
        auto c = server.client();
        auto r = c.Post("/post/slots/score/",
                        server_test::formBody({{"deviceID", device},
                                               {"score", std::to_string(score)},
                                               {"username", name},
                                               {"appName", "slots"},
                                               {"userData", "{\"level\":" + std::to_string(level) + "}"},
                                               {"avatar", avatar}}),
                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }
    // One column of the device's row, read straight from the database file.
    std::string column(const std::string& device, const std::string& name) {
        sqlite3* db = nullptr;
        std::string out = "<no row>";
        if (sqlite3_open_v2(dir.file("players.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            const std::string sql = "SELECT " + name + " FROM players WHERE app = 'slots' AND device_id = ?";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, device.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW) {
                    const unsigned char* t = sqlite3_column_text(st, 0);
                    out = t ? reinterpret_cast<const char*>(t) : "<null>";
                }
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
};

}  // namespace

TEST(GameServerNames, AppSegmentAvatarIdAndPathSegment) {
    struct Case {
        std::string in, segment;
    } segments[] = {
        {"Ab C!", "abc21"}, {"Slots", "slots"}, {"Tarkel Slots", "tarkelslots"}, {"Ünï", "c39cnc3af"}};
    for (const auto& c : segments) EXPECT_EQ(slots::appSegment(c.in), c.segment) << c.in;
    EXPECT_EQ(slots::avatarId("images/myprofile/avatars/12.png"), "12");
    EXPECT_EQ(slots::avatarId("12"), "12");
    // A device id never changes which path is asked for.
    EXPECT_EQ(slots::pathSegment("ab-12_x.y~"), "ab-12_x.y~");
    EXPECT_EQ(slots::pathSegment("../a/b?c#d"), "..%2Fa%2Fb%3Fc%23d");
    EXPECT_EQ(slots::pathSegment(".."), "%2E%2E");
    EXPECT_EQ(slots::wholeNumberText(1500), "1500");
    EXPECT_EQ(slots::wholeNumberText(2e15), "2000000000000000");
    // The panel's measures on the 720 x 1280 canvas.
    const auto L = slots::LeaderboardLayout::forCanvas(720, 1280);
    EXPECT_DOUBLE_EQ(L.panelW, 612);
    EXPECT_DOUBLE_EQ(L.panelH, 1088);
    EXPECT_DOUBLE_EQ(L.top, 38.4);
    EXPECT_DOUBLE_EQ(L.H, 77);  // ceil(76.16)
    EXPECT_DOUBLE_EQ(L.R, 115.5);
    EXPECT_DOUBLE_EQ(L.G, 12);  // ceil(11.55)
}

TEST(GameServerClient, AScoreReachesTheDatabaseWithItsFieldsAsTheyWere) {
    Server s;
    Documents docs;
    Launch game(docs.dir, s.url(), "phone-1");
    game.start();
    game.app.storeTable.set(slots::store::username, "Tom & Jerry = Best");
    game.app.storeTable.set(slots::store::avatar, "images/myprofile/avatars/12.png");
    game.app.storeTable.set(slots::store::level, 7);
    game.app.storeTable.setCredits(123456);
    EXPECT_EQ(game.client().scoreBody(),
              "&deviceID=phone%2D1&score=123456&username=Tom+%26+Jerry+%3D+Best&appName=slots"
              "&userData=%7B%22level%22%3A7%7D&avatar=12");
    game.client().submitUsersData(false, false);
    game.settle();
    EXPECT_EQ(s.column("phone-1", "username"), "Tom & Jerry = Best");
    EXPECT_EQ(s.column("phone-1", "score"), "123456");
    EXPECT_EQ(s.column("phone-1", "avatar"), "12");
    EXPECT_EQ(s.column("phone-1", "level"), "7");
    EXPECT_TRUE(game.toastTexts().empty());  // a silent submission is silent
}

TEST(GameServerClient, AFirstRunRestoresTheRecordThatMovedFromAnotherDevice) {
    Server s;
    s.post("old-phone", 900, "Someone Else");
    // The player's record, copied onto a new phone: start-up moves it on the server to the new id.
    Documents copied;
    writeStore(copied.dir, {{"deviceID", "old-phone"},
                            {"credits", 4321},
                            {"username", "Kat & Co"},
                            {"avatar", "12"},
                            {"level", 7}});
    {
        Launch moved(copied.dir, s.url(), "new-phone");
        moved.start();
        EXPECT_EQ(moved.rt.scenes().getVariable("swtichAccount"), false);
        EXPECT_EQ(moved.requestsTo("/post/slots/score/"), 1);
    }
    EXPECT_EQ(s.column("old-phone", "score"), "<no row>");
    EXPECT_EQ(s.column("new-phone", "score"), "4321");

    // A fresh install on the new phone gets it back.
    Documents fresh;
    Launch game(fresh.dir, s.url(), "new-phone");
    game.start();
    const slots::PlayerStore& st = game.app.storeTable;
    EXPECT_EQ(st.credits(), 4321);
    EXPECT_EQ(st.username(), "Kat & Co");
    EXPECT_EQ(st.level(), 7);
    EXPECT_EQ(st.avatar(), "12");
    EXPECT_EQ(st.get(slots::store::deviceID), "new-phone");
    ASSERT_NE(game.core(), nullptr);
    EXPECT_EQ(game.text("creditsText"), "4,321");  // the machine was brought up to date
    auto saved = slots::parseJson(*game.rt.files().readDocument("gamestore.json"));
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["credits"], 4321);
}

TEST(GameServerClient, ARankOf42IsStoredAndToasted) {
    Server s;
    for (int i = 0; i < 41; ++i) s.post("other-" + std::to_string(i), 5000 + i, "P" + std::to_string(i));
    Documents docs;
    Launch game(docs.dir, s.url(), "me");
    game.start();
    game.client().currentRank(game.app.storeTable.credits());
    game.settle();
    EXPECT_EQ(game.app.storeTable.get(slots::store::currentRank), 42);
    ASSERT_FALSE(game.toasts->shown().empty());
    const engine::Toast& t = game.toasts->shown().back();
    EXPECT_EQ(t.text, "NEW LEADERBOARD RANK: \n#42");
    EXPECT_EQ(t.durationMs, 2500);
    EXPECT_EQ(t.align, engine::ToastAlign::Left);
    auto saved = slots::parseJson(*game.rt.files().readDocument("gamestore.json"));
    EXPECT_EQ((*saved)["currentRank"], 42);
}

TEST(GameServerClient, AConfigurationWithForceUpdateIsFollowedByExactlyOneRestore) {
    Server s(slots_server::MachineConfigs::fromJson(
        {{"slots", {{"forceUpdate", true}, {"promoteApps", {{"packageID", "com.example.other"}}}}}}));
    s.post("me", 7777, "Back Up");
    Documents docs;
    writeStore(docs.dir, {{"deviceID", "me"}, {"credits", 10}});  // not a first run: no restore of its own
    Launch game(docs.dir, s.url(), "me");
    game.start();
    EXPECT_EQ(game.requestsTo("/machineconfigs/me/"), 1);
    EXPECT_EQ(game.requestsTo("/restore/me/"), 1);
    const slots::PlayerStore& st = game.app.storeTable;
    ASSERT_NE(st.find("machineConfig"), nullptr);
    EXPECT_EQ((*st.find("machineConfig"))["forceUpdate"], true);
    EXPECT_EQ(st.text("promotedApps.com.example.other"), "notSeen");
    EXPECT_EQ(st.credits(), 7777);
}

TEST(LeaderboardPanel, ShowsThePlayersOwnRowLightGreenAndTheRankBoxAbove30) {
    Server s;
    for (int i = 0; i < 40; ++i)
        s.post("other-" + std::to_string(i), 5000 + 100 * i, i == 3 ? "" : "Player " + std::to_string(i));
    Documents docs;
    writeStore(docs.dir,
               {{"deviceID", "me"}, {"credits", 1000}, {"username", "Me Myself"}, {"currentRank", 31}});
    Launch game(docs.dir, s.url(), "me");
    game.start();
    game.core()->buttonTap(slots::ButtonId::Leaderboards);
    game.settle();
    auto& panel = game.leaderboards();
    ASSERT_TRUE(panel.isShown());
    EXPECT_EQ(game.requestsTo("/crons/create_json.php"), 0);  // 31 is outside the list: no rebuild
    EXPECT_EQ(game.toastTexts(),
              (std::vector<std::string>{"Submitting Score", "Score submitted successfully.",
                                        "Loading highscores..."}));
    EXPECT_EQ(game.text("leaderboardTitle"), "All Time");
    EXPECT_EQ(game.text("leaderboardRankText"), "CURRENT RANK: 31");
    EXPECT_EQ(panel.rowCount(), 41u);
    auto* own = dynamic_cast<engine::RoundedRect*>(game.find("leaderboardOwnRow"));
    ASSERT_NE(own, nullptr);
    EXPECT_GT(own->fill.c1.g, own->fill.c1.r + 0.1f);  // light green
    EXPECT_GT(own->fill.c1.g, 0.8f);
    std::vector<std::string> texts;
    Launch::texts(*own->parent(), texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Me Myself", "1,000", "41"}));
    texts.clear();
    Launch::texts(*game.find("leaderboardRow1"), texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"Player 39", "8,900", "1"}));
    texts.clear();
    Launch::texts(*game.find("leaderboardRow37"), texts);  // the fourth player posted no name
    EXPECT_EQ(texts, (std::vector<std::string>{"No Name", "5,300", "37"}));

    // Rows R tall and G apart from G below the list's top, 95 % of the panel wide, centred; the
    // avatar fills the row's height at its left.
    const auto L = slots::LeaderboardLayout::forCanvas(720, 1280);
    const double listTop = L.top + L.H + 5 + L.G + L.H + L.G;
    auto* row2 = dynamic_cast<engine::Group*>(game.find("leaderboardRow2"));
    ASSERT_NE(row2, nullptr);
    const engine::Bounds card = row2->child(1).contentBounds();
    EXPECT_NEAR(card.yMin, listTop + (L.R + L.G) + L.G, 0.01);
    EXPECT_NEAR(card.yMax - card.yMin, L.R, 0.01);
    EXPECT_NEAR(card.xMax - card.xMin, 0.95 * L.panelW, 0.01);
    EXPECT_NEAR((card.xMin + card.xMax) / 2, 360, 0.01);
    const engine::Bounds avatar = row2->child(2).contentBounds();
    EXPECT_NEAR(avatar.xMin, card.xMin, 0.01);
    EXPECT_NEAR(avatar.yMin, card.yMin, 0.01);
    EXPECT_NEAR(avatar.yMax - avatar.yMin, L.R, 0.01);

    // The list scrolls under the finger; the machine below never hears of it.
    auto* list = dynamic_cast<engine::ScrollView*>(game.find("leaderboardList"));
    ASSERT_NE(list, nullptr);
    game.rt.drag(360, 1000, 360, 400, 300);
    game.rt.advance(2000);
    EXPECT_GT(list->scrollY(), 500);
    EXPECT_LE(list->scrollY(), list->maxScrollY());
    EXPECT_FALSE(game.core()->boolean.areReelsSpinning);

    // The chooser opens and closes on the title, and a board chosen there replaces the panel quietly.
    game.tapId("leaderboardBoards");
    EXPECT_TRUE(panel.chooserOpen());
    game.tapId("leaderboardBoards");
    EXPECT_FALSE(panel.chooserOpen());
    game.tapId("leaderboardBoards");
    game.tapId("leaderboardChoice-weekly");
    EXPECT_FALSE(panel.isShown());  // removed at once, built when the reply comes
    game.settle();
    ASSERT_TRUE(panel.isShown());
    EXPECT_EQ(game.text("leaderboardTitle"), "Weekly Leaders");
    EXPECT_EQ(game.toastTexts().size(), 3u);  // no loading toast this time
    game.tapId("leaderboardBoards");
    EXPECT_TRUE(panel.chooserOpen());
    game.tapId("leaderboardBoards");
    EXPECT_FALSE(panel.chooserOpen());

    game.tapId("leaderboardClose");
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(game.find("leaderboard"), nullptr);
    EXPECT_EQ(game.adEvents, (std::vector<std::string>{"inter show"}));
}

// The back key closes the panel as its X does (the interstitial asked once), and only while it is up.
TEST(LeaderboardPanel, TheBackKeyClosesItAsItsXDoes) {
    Server s;
    s.post("other", 5000, "Top");
    Documents docs;
    writeStore(docs.dir, {{"deviceID", "me"}, {"credits", 1000}});
    Launch game(docs.dir, s.url(), "me");
    game.start();
    EXPECT_FALSE(game.rt.key("back"));  // no panel, nobody listens
    for (const char* board : {"alltime", "weekly"}) {
        game.adEvents.clear();
        game.client().showLeaderboards(board, false);
        game.settle();
        ASSERT_TRUE(game.leaderboards().isShown()) << board;
        EXPECT_TRUE(game.rt.key("back")) << board;
        EXPECT_FALSE(game.leaderboards().isShown()) << board;
        EXPECT_EQ(game.find("leaderboard"), nullptr) << board;
        EXPECT_EQ(game.adEvents, (std::vector<std::string>{"inter show"})) << board;
        EXPECT_FALSE(game.rt.key("back")) << board;  // the closed panel no longer listens
    }
    // A panel replaced by a newer one leaves one listener: a single back closes what stands.
    game.client().showLeaderboards("alltime", false);
    game.settle();
    game.client().showLeaderboards("daily", false);
    game.settle();
    ASSERT_TRUE(game.leaderboards().isShown());
    EXPECT_TRUE(game.rt.key("back"));
    EXPECT_FALSE(game.leaderboards().isShown());
    EXPECT_FALSE(game.rt.key("back"));
}

TEST(LeaderboardPanel, ARankOf30AsksForARebuildFirstAndShowsNoRankBox) {
    Server s;
    s.post("other", 5000, "Top");
    Documents docs;
    writeStore(docs.dir, {{"deviceID", "me"}, {"credits", 1000}, {"currentRank", 30}});
    Launch game(docs.dir, s.url(), "me");
    game.start();
    game.client().showLeaderboards("alltime", false);
    game.settle();
    ASSERT_TRUE(game.leaderboards().isShown());
    std::vector<std::string> urls;
    for (const auto& e : game.rt.http().log().entries()) urls.push_back(e.url);
    ASSERT_GE(urls.size(), 2u);
    EXPECT_NE(urls[urls.size() - 2].find("/crons/create_json.php?updateTable=slots"), std::string::npos);
    EXPECT_NE(urls.back().find("/get/slots/leaderboard/alltime/"), std::string::npos);
    EXPECT_EQ(game.find("leaderboardRank"), nullptr);
    // The list starts right under the strip.
    auto* list = game.find("leaderboardList");
    const auto L = slots::LeaderboardLayout::forCanvas(720, 1280);
    EXPECT_NEAR(list->contentBounds().yMin, L.top + L.H + 5, 0.01);
    EXPECT_TRUE(game.toastTexts().empty());

    // The same with no rank at all: neither the rebuild nor the box.
    game.app.storeTable.set(slots::store::currentRank, -1);
    const int rebuilds = game.requestsTo("/crons/");
    game.client().showLeaderboards("daily", false);
    game.settle();
    EXPECT_EQ(game.requestsTo("/crons/"), rebuilds);
    EXPECT_EQ(game.find("leaderboardRank"), nullptr);
    EXPECT_EQ(game.text("leaderboardTitle"), "Daily Leaders");
}

// Two quick openings: the newer request wins and one panel stands.
TEST(LeaderboardPanel, TwoQuickOpeningsEndWithOnePanelOfTheNewerBoard) {
    Server s;
    s.post("other", 5000, "Top");
    Documents docs;
    Launch game(docs.dir, s.url(), "me");
    game.start();
    game.client().showLeaderboards("daily", false);
    game.client().showLeaderboards("monthly", false);
    game.settle();
    int panels = 0;
    for (const auto& c : game.rt.systemLayer().children()) panels += c->id == "leaderboard";
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(game.text("leaderboardTitle"), "Monthly Leaders");
}

// Tap spam over the panel, as a restless player gives it: the title, the boards in the chooser, drags
// on the list, taps on the panel, on the dark layer beside it, the X and the back key, and openings
// while one is up. One panel at most stands, its chooser opens only over it, every close asks for one
// interstitial, and once closed nothing of it stays on screen.
TEST(LeaderboardPanel, SoakOfTapsOpeningsAndCloses) {
    Server s;
    for (int i = 0; i < 12; ++i) s.post("other-" + std::to_string(i), 1000 * (i + 1), "Player " + std::to_string(i));
    Documents docs;
    writeStore(docs.dir, {{"deviceID", "me"}, {"credits", 1000}, {"currentRank", 45}});
    Launch game(docs.dir, s.url(), "me");
    game.start();
    auto& panel = game.leaderboards();
    engine::Random choice(17);
    const char* boards[] = {"daily", "weekly", "monthly", "alltime"};
    size_t closes = 0;
    for (int step = 0; step < 300; ++step) {
        const int pick = static_cast<int>(choice.uniformInt(1, 12));
        const bool shown = panel.isShown();
        if (!shown || pick == 1) {
            game.client().showLeaderboards(boards[choice.uniformInt(0, 3)], pick % 2 == 0);
            game.settle(50);
        } else if (pick <= 3) {
            game.tapId("leaderboardBoards");
        } else if (pick == 4 && panel.chooserOpen()) {
            game.tapId(std::string("leaderboardChoice-") + boards[choice.uniformInt(0, 3)]);
            game.settle(50);
        } else if (pick <= 6) {
            game.rt.drag(360, static_cast<double>(choice.uniformInt(300, 1000)), 360,
                         static_cast<double>(choice.uniformInt(300, 1000)), static_cast<double>(choice.uniformInt(0, 300)));
        } else if (pick <= 8) {
            game.rt.tap(static_cast<double>(choice.uniformInt(60, 660)), static_cast<double>(choice.uniformInt(130, 1120)));
        } else if (pick == 9) {
            game.rt.tap(20, static_cast<double>(choice.uniformInt(0, 1279)));  // the dark layer: closes
            closes += shown;
        } else if (pick == 10) {
            game.tapId("leaderboardClose");
            closes += shown;
        } else {
            closes += shown && game.rt.key("back");
        }
        game.rt.advance(50);
        int panels = 0;
        for (const auto& c : game.rt.systemLayer().children()) panels += c->id == "leaderboard";
        ASSERT_LE(panels, 1) << step;
        ASSERT_EQ(panels == 1, panel.isShown()) << step;
        ASSERT_TRUE(!panel.chooserOpen() || panel.isShown()) << step;
    }
    if (panel.isShown()) {
        game.tapId("leaderboardClose");
        ++closes;
    }
    EXPECT_EQ(game.find("leaderboard"), nullptr);
    EXPECT_EQ(game.find("leaderboardChooser"), nullptr);
    EXPECT_EQ(static_cast<size_t>(std::count(game.adEvents.begin(), game.adEvents.end(), "inter show")), closes);
    EXPECT_GT(closes, 20u);
    EXPECT_FALSE(game.rt.key("back"));
}

// The support page: over a dark layer, a "velkin:close" link closes it 200 ms later, a load error
// closes it at once with the toast. The web view is the scripted one here; the page is the server's.
TEST(SupportOverlay, ClosesOnItsCloseLinkAndOnALoadError) {
    Server s;
    Documents docs;
    Launch game(docs.dir, s.url(), "me");
    game.start();
    const int submissions = game.requestsTo("/score/");
    game.web->script({engine::ScriptedWebView::Step::link("http://x/velkin:close")});
    game.client().showSupportOverlay();
    EXPECT_EQ(game.requestsTo("/score/"), submissions + 1);  // the server hears the latest first
    ASSERT_TRUE(game.rt.webView().isOpen());
    EXPECT_EQ(game.rt.webView().url(), s.url() + "/get/slots/webviewsupport/me/");
    const engine::WebRect r = game.rt.webView().rect();
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 25);
    EXPECT_EQ(r.width, 700);
    EXPECT_EQ(r.height, 700);
    ASSERT_NE(game.find("supportOverlay"), nullptr);
    game.rt.advance(17);  // the page follows its close link: refused
    EXPECT_EQ(game.rt.webView().refused(), (std::vector<std::string>{"http://x/velkin:close"}));
    game.rt.advance(150);
    EXPECT_TRUE(game.rt.webView().isOpen());
    game.rt.advance(100);
    EXPECT_FALSE(game.rt.webView().isOpen());
    EXPECT_EQ(game.find("supportOverlay"), nullptr);

    game.web->script({engine::ScriptedWebView::Step::failure(game.client().supportUrl(), "offline")});
    game.client().showSupportOverlay();
    game.rt.advance(17);
    EXPECT_FALSE(game.rt.webView().isOpen());
    EXPECT_EQ(game.find("supportOverlay"), nullptr);
    EXPECT_EQ(game.toastTexts().back(), "Something went wrong! Check your connection.");
    game.settle();
}

// The machine asks for the rank after the reels stop on every twentieth spin outside free spins.
TEST(GameServerClient, TheTwentiethSpinBringsTheRank) {
    Server s;
    s.post("other", 5000000, "Far Ahead");
    Documents docs;
    writeStore(docs.dir, {{"deviceID", "me"}, {"credits", 1000}, {"stats", {{"spins", 18}}}});
    Launch game(docs.dir, s.url(), "me");
    game.start();
    auto spin = [&] {
        game.tapId("spinButton");
        for (int t = 0; t < 600 && game.core()->boolean.areReelsSpinning; ++t) game.rt.advance(100);
        game.settle();
    };
    spin();  // the 19th
    EXPECT_EQ(game.requestsTo("/currentrank/"), 0);
    if (game.app.storeTable.freeSpins() > 0) GTEST_SKIP() << "the 19th spin won free spins";
    spin();  // the 20th
    EXPECT_EQ(game.requestsTo("/currentrank/"), 1);
    EXPECT_EQ(game.app.storeTable.get(slots::store::currentRank), 2);
    EXPECT_EQ(game.toastTexts().back(), "NEW LEADERBOARD RANK: \n#2");
}
