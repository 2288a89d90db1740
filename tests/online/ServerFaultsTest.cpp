// Every request of the game-server client against a server that misbehaves in one way: nothing
// listening, a connection reset, bytes that are not HTTP, a 200 whose body is garbage, and a server
// that takes the request and never answers (the 5 s time-out). The player sees the toasts the game
// names for what they asked for, or nothing; the store keeps what it had; the game plays on.
// Three games run against it at once, so the stalled form costs one time-out in all.
#include <gtest/gtest.h>

#include "tests/online/OnlineFixture.h"
#include "tests/support/FaultyServer.h"

using namespace onlinetest;

namespace {

using testsupport::Fault;
using testsupport::FaultyServer;

// Lets every game's replies come, in real time, all at once.
void settleAll(std::initializer_list<Launch*> games) {
    for (int round = 0; round < 2000; ++round) {
        bool busy = false;
        for (Launch* g : games) {
            if (g->rt.http().inFlight() == 0) continue;
            busy = true;
            g->rt.http().waitForReplies(5);
            g->rt.advance(engine::Runtime::kFrameMs);
        }
        if (!busy) break;
    }
    for (Launch* g : games) g->rt.advance(300);
}

struct Named {
    Fault fault;
    const char* name;
};

class ServerFaults : public ::testing::TestWithParam<Named> {};

}  // namespace

TEST_P(ServerFaults, EveryRequestEndsInItsToastOrSilenceAndTheGamePlaysOn) {
    const Fault fault = GetParam().fault;
    // A reply that is HTTP (whatever its body) is no failure of the request: only the body counts.
    const bool answered = fault == Fault::GarbageBody;
    FaultyServer server(fault);

    // A: a first run (restore and configuration at start-up), then the rank, then the leaderboards
    // button's verbose submission while the record is moving from another device.
    Documents docsA;
    Launch a(docsA.dir, server.url(), "phone-a");
    // B: a record copied from another device (start-up's silent submission), then a board with the
    // rank near the top (the rebuild first).
    Documents docsB;
    writeStore(docsB.dir, {{"deviceID", "old-b"}, {"credits", 5555}, {"currentRank", 10}, {"level", 4}});
    Launch b(docsB.dir, server.url(), "phone-b");
    // C: a board with no rank known (the board straight away).
    Documents docsC;
    writeStore(docsC.dir, {{"deviceID", "phone-c"}, {"credits", 777}});
    Launch c(docsC.dir, server.url(), "phone-c");

    slots::runStartup(a.app, a.services);
    slots::runStartup(b.app, b.services);
    slots::runStartup(c.app, c.services);
    const slots::Json storeA = a.app.storeTable.json();
    a.rt.scenes().setVariable("swtichAccount", true);
    a.rt.scenes().setVariable("oldAcountID", "old-a");
    a.client().currentRank(a.app.storeTable.credits());
    a.core()->buttonTap(slots::ButtonId::Leaderboards);
    b.client().showLeaderboards("weekly", false);
    c.client().showLeaderboards("daily", false);
    settleAll({&a, &b, &c});

    // Restore, configuration and rank: nothing changed, no toast of theirs.
    EXPECT_EQ(a.app.storeTable.credits(), 1000);
    EXPECT_EQ(a.app.storeTable.get(slots::store::currentRank), -1);
    EXPECT_EQ(a.app.storeTable.find("machineConfig"), nullptr);
    EXPECT_EQ(a.app.storeTable.json()["username"], storeA["username"]);
    // The verbose submission: its error toast and no board, or (answered) success and a board whose
    // reply does not decode: header, strip and no rows.
    if (answered) {
        EXPECT_EQ(a.toastTexts(),
                  (std::vector<std::string>{"Submitting Score", "Score submitted successfully.",
                                            "Loading highscores..."}));
        EXPECT_EQ(a.rt.scenes().getVariable("swtichAccount"), false);
        ASSERT_TRUE(a.leaderboards().isShown());
        EXPECT_EQ(a.leaderboards().rowCount(), 0u);
        EXPECT_EQ(a.text("leaderboardTitle"), "All Time");
        a.tapId("leaderboardClose");
        EXPECT_FALSE(a.leaderboards().isShown());
    } else {
        EXPECT_EQ(a.toastTexts(),
                  (std::vector<std::string>{"Submitting Score", "Error, please try again later"}));
        EXPECT_EQ(a.rt.scenes().getVariable("swtichAccount"), true);  // kept for the next submission
        EXPECT_FALSE(a.leaderboards().isShown());
    }
    // The silent submission clears the switch whatever became of it, and says nothing.
    EXPECT_EQ(b.rt.scenes().getVariable("swtichAccount"), false);
    EXPECT_EQ(b.app.storeTable.credits(), 5555);
    EXPECT_EQ(b.app.storeTable.level(), 4);
    // The boards: the error toast and no panel, or an empty panel.
    for (Launch* g : {&b, &c}) {
        if (answered) {
            EXPECT_TRUE(g->toastTexts().empty());
            ASSERT_TRUE(g->leaderboards().isShown());
            EXPECT_EQ(g->leaderboards().rowCount(), 0u);
        } else {
            EXPECT_EQ(g->toastTexts(), (std::vector<std::string>{"Error - please try again later"}));
            EXPECT_FALSE(g->leaderboards().isShown());
        }
    }
    EXPECT_EQ(b.requestsTo("/crons/create_json.php"), 1);
    EXPECT_EQ(b.requestsTo("/leaderboard/weekly/"), answered ? 1 : 0);
    EXPECT_EQ(c.requestsTo("/crons/"), 0);

    // The support page over the same server: a load error closes it with its toast.
    c.web->script({engine::ScriptedWebView::Step::failure(c.client().supportUrl(), "no page")});
    if (c.leaderboards().isShown()) c.tapId("leaderboardClose");
    c.client().showSupportOverlay();
    c.rt.advance(50);
    EXPECT_FALSE(c.rt.webView().isOpen());
    EXPECT_EQ(c.toastTexts().back(), "Something went wrong! Check your connection.");

    // Nothing is stuck: the machine still spins and ends its spin.
    slots::CoreScene* core = c.core();
    ASSERT_NE(core, nullptr);
    const double before = c.app.storeTable.get(slots::store::spins);
    c.tapId("spinButton");
    for (int t = 0;
         t < 600 && (core->boolean.areReelsSpinning || c.app.storeTable.get(slots::store::spins) == before);
         ++t)
        c.rt.advance(100);
    EXPECT_FALSE(core->boolean.areReelsSpinning);
    EXPECT_EQ(c.app.storeTable.get(slots::store::spins), before + 1);
    // The support page's own silent submission may still be on its way: going now abandons it.
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerFaults,
                         ::testing::Values(Named{Fault::Refused, "Refused"}, Named{Fault::Reset, "Reset"},
                                           Named{Fault::NotHttp, "NotHttp"},
                                           Named{Fault::GarbageBody, "GarbageBody"},
                                           Named{Fault::Stall, "Stall"}),
                         [](const ::testing::TestParamInfo<Named>& i) { return std::string(i.param.name); });
