#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/display/Display.h"
#include "engine/platform/AdStandIns.h"
#include "engine/runtime/Driver.h"

using namespace engine;

namespace {
// Members are built in the order declared, so the runtime and the output stream must stay above
// the driver that is constructed from them. The callbacks capture this, so a Game must stay where
// it was built.
struct Game {
    Runtime rt;
    std::ostringstream out, err;
    Driver driver{rt, out};
    int spins = 0;
    Game() {
        // The position is the centre: the button covers x 260 to 460 and y 1050 to 1250, which is
        // why the dump shows 260,1050 and a tap at 360 1150 hits it.
        Rect& spin = newRect(rt.sceneLayer(), 360, 1150, 200, 200);
        spin.id = "spinButton";
        spin.onTap([this](const TapEvent&) {
            ++spins;
            // The text appears one virtual second after the tap, so a script has to wait that long
            // before a dump can show it.
            rt.after(1000, [this](auto&) {
                newText(rt.sceneLayer(), "no win spin again", 360, 900, "Bebas Neue", 30);
            });
            return true;
        });
        driver.addDump("spins", [this](std::ostream& o) { o << spins << "\n"; });
    }
    int play(const std::string& script) {
        std::istringstream in(script);
        return driver.run(in, err);
    }
};
}  // namespace

TEST(Driver, PlaysAScriptOnTheVirtualClockAndDumps) {
    Game g;
    // The first tap comes at 0 ms and the second at 500 ms, with the spins dump between them. By
    // the tree dump at 1500 ms the texts of both taps are due.
    EXPECT_EQ(g.play("seed 7\nnow 1767225600   # new year\n\ntap-id spinButton\nwait 500\ndump spins\n"
                     "tap 360 1150\nwait 1000\ndump tree\ndump overlay\nexit\ntap 0 0\n"),
              0);
    EXPECT_EQ(g.spins, 2);
    const std::string out = g.out.str();
    // The dump was taken before the second tap, so it shows 1 although the final count is 2.
    EXPECT_NE(out.find("1\n"), std::string::npos);
    EXPECT_NE(out.find("rect id=spinButton rect=260,1050,200x200 alpha=100%"), std::string::npos) << out;
    EXPECT_NE(out.find("text text=\"no win spin again\""), std::string::npos);
    EXPECT_NE(out.find("none\n"), std::string::npos);
    EXPECT_TRUE(g.driver.exited());
    EXPECT_EQ(g.rt.wallClock().now(), 1767225601);  // 1.5 s of play after `now`
}

// `hold-id` keeps the finger still on the object's centre for its time: no move in between.
TEST(Driver, HoldIdKeepsTheFingerStillForItsTime) {
    Game g;
    Rect& pad = newRect(g.rt.sceneLayer(), 200, 300, 100, 100);
    pad.id = "pad";
    std::vector<std::pair<TouchPhase, double>> seen;
    pad.onTouch([&](const TouchEvent& e) {
        seen.emplace_back(e.phase, g.rt.now());
        EXPECT_EQ(e.x, 200);
        EXPECT_EQ(e.y, 300);
        return true;
    });
    ASSERT_EQ(g.play("wait 100\nhold-id pad 700\n"), 0) << g.err.str();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, TouchPhase::Began);
    EXPECT_EQ(seen[1].first, TouchPhase::Ended);
    EXPECT_NEAR(seen[1].second - seen[0].second, 700, Runtime::kFrameMs);
}

// The message is a fragment to look for in the error text, not the whole of it. The name becomes
// part of the test's name, so it has to be letters and digits.
struct BadLine {
    const char* name;
    const char* script;
    const char* message;
};

class DriverErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(DriverErrors, StopWithTheLineAndAReason) {
    Game g;
    EXPECT_EQ(g.play(std::string("wait 10\n") + GetParam().script + "\ntap-id spinButton\n"), 2);
    EXPECT_NE(g.err.str().find("script line 2: "), std::string::npos) << g.err.str();
    EXPECT_NE(g.err.str().find(GetParam().message), std::string::npos) << g.err.str();
    EXPECT_EQ(g.spins, 0);  // nothing after the bad line ran
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DriverErrors,
    ::testing::Values(BadLine{"UnknownCommand", "jump 3", "unknown command 'jump'"},
                      BadLine{"WaitForAWord", "wait soon", "'soon' is not a number"},
                      BadLine{"TapWithOneNumber", "tap 10", "'tap' takes 2 numbers"},
                      BadLine{"TapIdOfNothing", "tap-id nothing", "no visible object with id 'nothing'"},
                      BadLine{"DumpOfNothing", "dump everything", "cannot dump 'everything'"},
                      BadLine{"AlertWithNoneOpen", "alert 1", "no open alert"},
                      BadLine{"ScreenshotWithoutFile", "screenshot", "takes one file name"},
                      BadLine{"NegativeWait", "wait -5", "0 or more"},
                      BadLine{"WaitOfElevenDays", "wait 1e9", "at most 86400000 ms"},
                      BadLine{"WaitOfThirtyThousandYears", "wait 1e15", "at most 86400000 ms"},
                      BadLine{"WaitOfTheLargestTimes", "wait 1e300", "at most 86400000 ms"},
                      BadLine{"WaitBeyondEveryNumber", "wait 1e400", "'1e400' is too large"},
                      BadLine{"DragOfOneDayAndMore", "drag 0 0 10 10 1e8", "at most 86400000 ms"},
                      BadLine{"HoldIdOfNothing", "hold-id nothing 700", "no visible object with id"},
                      BadLine{"HoldIdWithoutTime", "hold-id spinButton", "'hold-id' takes an object id"},
                      BadLine{"HoldIdOfANegativeTime", "hold-id spinButton -5", "'hold-id' takes an"},
                      BadLine{"HoldIdOfOneDayAndMore", "hold-id spinButton 1e8", "at most 86400000 ms"},
                      BadLine{"NegativeSeed", "seed -1", "'seed' takes one whole number"},
                      BadLine{"SeedBeyondSixtyFourBits", "seed 1e300", "'seed' takes one whole number"},
                      BadLine{"SeedOfAFraction", "seed 7.5", "'seed' takes one whole number"},
                      BadLine{"NowFarInTheFuture", "now 1e300", "'now' takes whole seconds"},
                      BadLine{"NowFarInThePast", "now -1e300", "'now' takes whole seconds"},
                      BadLine{"NowAfterTheYear9999", "now 253402300800", "'now' takes whole seconds"},
                      BadLine{"AlertButtonBeyondEveryButton", "alert 1e20", "'alert' takes a button number"},
                      BadLine{"AlertButtonOfAFraction", "alert 1.5", "'alert' takes a button number"},
                      BadLine{"WaitRepliesForAWord", "wait-replies soon", "'soon' is not a number"},
                      BadLine{"WaitRepliesOfAnHour", "wait-replies 3600000", "waits from 0 to 600000 ms"},
                      BadLine{"AdOfNoNetwork", "ad nowhere fill",
                              "no scripted ad network 'nowhere'; one of: admob applovin chartboost vungle"},
                      BadLine{"AdWithoutWhat", "ad admob", "'ad' takes a network and fill, fail or late MS"},
                      BadLine{"AdOfAnUnknownKind", "ad admob explode", "takes fill, fail or late MS, not 'explode'"},
                      BadLine{"AdFillWithMore", "ad admob fill banner", "'ad NETWORK fill' takes nothing more"},
                      BadLine{"AdLateWithoutTime", "ad vungle late", "'ad NETWORK late' takes a time"},
                      BadLine{"AdLateOfElevenDays", "ad vungle late 1e9", "'ad NETWORK late' takes a time"},
                      BadLine{"AdCloseWithNoneShowing", "ad close", "no full-screen advert is showing"},
                      BadLine{"AdClickWithNoneShowing", "ad click", "no full-screen advert is showing"},
                      BadLine{"AdCloseOfAWord", "ad close now", "'ad close' takes nothing, or 'early'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines at the edges of what each command takes run, and leave the runtime where they say.
struct GoodLine {
    const char* name;
    const char* script;
    double clockMs;     // the virtual clock after the script
    uint64_t seed;      // the game's generator draws as if seeded with this
    int64_t wallClock;  // seconds since 1970 after the script
};

class DriverEdges : public ::testing::TestWithParam<GoodLine> {};

TEST_P(DriverEdges, RunAndLeaveTheRuntimeAsTheySay) {
    Game g;
    // Stops here on a refused script, since the state checks below would mean nothing after a
    // partial run.
    ASSERT_EQ(g.play(GetParam().script), 0) << g.err.str();
    EXPECT_EQ(g.err.str(), "");
    EXPECT_DOUBLE_EQ(g.rt.now(), GetParam().clockMs);
    EXPECT_EQ(g.rt.wallClock().now(), GetParam().wallClock);
    // The seed is checked through the next draw: a fresh generator with the expected seed must
    // give the same number. That holds only if the script itself took no draws.
    Random expected(GetParam().seed);
    EXPECT_EQ(g.rt.random().next(), expected.next());
}

// 9007199254740993 is 2^53 + 1 and would turn into 9007199254740992 on its way through a double,
// giving another sequence. In the last row the wait carries the wall clock a day past the largest
// time that now takes: the limit is on the command's argument, not on the running clock.
INSTANTIATE_TEST_SUITE_P(
    Lines, DriverEdges,
    ::testing::Values(
        // Tinier than a double holds exactly (strtod says ERANGE): a wait of no frames.
        GoodLine{"WaitOfASubnormalTime", "seed 3\nnow 1767225600\nwait 1e-320\n", 0, 3, 1767225600},
        GoodLine{"WaitOfTheSmallestTime", "seed 3\nnow 1767225600\nwait 4.9e-324\n", 0, 3, 1767225600},
        // Above 2^53 a double cannot hold every whole number; the seed is read exactly.
        GoodLine{"SeedAboveWhatADoubleHolds", "seed 9007199254740993\nnow 100\n", 0, 9007199254740993u, 100},
        // Every command at the top of its range at once.
        GoodLine{"EachAtItsLargest", "seed 18446744073709551615\nnow 253402300799\nwait 86400000\n", 86400000,
                 18446744073709551615u, 253402300799 + 86400}),
    [](const auto& info) { return std::string(info.param.name); });

// A huge line (a pasted file, a runaway generator) is named, never echoed whole.
struct LongLine {
    const char* name;
    std::string prefix;  // the line is this, then a megabyte of one letter
    const char* message;
};

class DriverLongLines : public ::testing::TestWithParam<LongLine> {};

TEST_P(DriverLongLines, AreCutInTheMessage) {
    Game g;
    // The prefix is followed by 1048576 letters with no space between, so they lengthen the last
    // word of the line.
    const std::string line = GetParam().prefix + std::string(1 << 20, 'x');
    EXPECT_EQ(g.play("wait 10\n" + line + "\n"), 2);
    const std::string err = g.err.str();
    // Searching backwards from position 0 can match only at the start, so the error has to begin
    // with this text.
    EXPECT_EQ(err.rfind("script line 2: " + std::string(GetParam().message), 0), 0u) << err.substr(0, 300);
    EXPECT_LT(err.size(), 400u);
    // The quoted line is its first kShownBytes bytes, then an ellipsis and the line end.
    EXPECT_NE(err.find(line.substr(0, Driver::kShownBytes) + "\u2026\n"), std::string::npos)
        << err.substr(0, 300);
}

// The letters run straight on from each prefix: "wait 1" becomes one long word that starts like a
// number but is none, and "dump x" asks for a dump that does not exist.
INSTANTIATE_TEST_SUITE_P(Lines, DriverLongLines,
                         ::testing::Values(LongLine{"UnknownCommand", "jump", "unknown command 'jumpxxx"},
                                           LongLine{"NotANumber", "wait 1", "'1xxx"},
                                           LongLine{"NoSuchObject", "tap-id spin", "no visible object"},
                                           LongLine{"NoSuchDump", "dump x", "cannot dump 'xxx"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriverShown, CutsAtACharacterBoundary) {
    // 79 bytes of ASCII, then a two-byte letter across the 80th byte: the cut backs up before it.
    const std::string text = std::string(79, 'a') + "\xC3\xA9" + "tail";
    // A cut at exactly 80 bytes would keep the first half of the two-byte letter and leave broken
    // UTF-8.
    EXPECT_EQ(Driver::shown(text), std::string(79, 'a') + "\u2026");
    // Text within the limit comes back unchanged, with no ellipsis.
    EXPECT_EQ(Driver::shown("short"), "short");
}

// The game closing itself (the debug console's reset does) ends the run there: the wait it happens
// in stops, and the lines after it are not played, as the app would not be there to play them.
TEST(Driver, TheRunEndsWhenTheGameExits) {
    Game g;
    Rect& quit = newRect(g.rt.sceneLayer(), 100, 100, 50, 50);
    quit.id = "quitButton";
    quit.onTap([&g](const TapEvent&) {
        g.rt.after(100, [&g](auto&) { g.rt.exit(); });
        return true;
    });
    EXPECT_EQ(g.play("tap-id quitButton\nwait 1000\n# a comment\ntap-id spinButton\ndump spins\n"), 0);
    EXPECT_TRUE(g.driver.exited());
    EXPECT_EQ(g.spins, 0);
    EXPECT_EQ(g.out.str(), "");
    EXPECT_LT(g.rt.now(), 200);  // the frame it exited in was the wait's last
    EXPECT_NE(g.err.str().find("script line 2: the game exited; the lines after it are not played"),
              std::string::npos)
        << g.err.str();
    // The script's own `exit` says nothing of the sort.
    Game h;
    EXPECT_EQ(h.play("exit\ntap-id spinButton\n"), 0);
    EXPECT_EQ(h.err.str(), "");
}

// Scripting the ad networks sets up the run, as seed and now do: it does not start the game.
TEST(Driver, AdNetworkSetUpComesBeforeTheStart) {
    Game g;
    bool started = false;
    g.driver.setStart([&](std::optional<uint64_t>) { started = true; });
    std::string error;
    for (const char* line : {"ad admob fail", "ad vungle late 250", "ad applovin fill"}) {
        EXPECT_TRUE(g.driver.runLine(line, error)) << error;
        EXPECT_FALSE(started) << line;
    }
    EXPECT_FALSE(g.driver.runLine("ad close", error));  // the player's part starts it
    EXPECT_TRUE(started);
}

// Every ad command reaches the network's path it names, and the network then says what it would on
// the phone, at the next frame.
struct DrivenAds : ::testing::Test {
    Game g;
    std::vector<std::string> heard;  // "admob loaded interstitial", "vungle adView", ...
    DrivenAds() {
        auto note = [this](const AdEvent& e) {
            std::string what = e.provider + " " + (e.phase.empty() ? e.type : e.phase + " " + e.type);
            if (e.isError) what += " error: " + e.response;
            if (e.isCompletedView) what += *e.isCompletedView ? " watched" : " cut short";
            heard.push_back(what);
        };
        admob().init("app", note);
        vungle().init("vungle", "vungleapp", note);
        vungle().setCurrentProvider("vungle");
        g.play("wait 20\n");  // their start-up events
        heard.clear();
    }
    AdMob& admob() { return *g.rt.adNetworkAs<AdMob>("admob"); }
    GenericAds& vungle() { return *g.rt.adNetworkAs<GenericAds>("vungle"); }
    bool heardOf(const std::string& what) const {
        return std::find(heard.begin(), heard.end(), what) != heard.end();
    }
    std::string dumped(const std::string& network) {
        g.out.str("");
        g.play("dump ads\n");
        const std::string all = g.out.str();
        const size_t at = all.find(network + " ");
        return at == std::string::npos ? "" : all.substr(at, all.find('\n', at) - at);
    }
};

TEST_F(DrivenAds, FillCachesEveryKindAndLaterLoadsFill) {
    EXPECT_EQ(dumped("admob"), "admob started cached=none loads=fill late=0 showing=none banner=down");
    ASSERT_EQ(g.play("ad admob fill\nwait 20\n"), 0) << g.err.str();
    EXPECT_EQ(heard, (std::vector<std::string>{"admob loaded banner", "admob loaded interstitial",
                                               "admob loaded rewardedVideo"}));
    EXPECT_EQ(dumped("admob"),
              "admob started cached=banner,interstitial,rewardedVideo loads=fill late=0 showing=none banner=down");
    // A network the game never started caches nothing: its SDK is not running.
    ASSERT_EQ(g.play("ad chartboost fill\nwait 20\n"), 0);
    EXPECT_EQ(dumped("chartboost"), "chartboost not-started cached=none loads=fill late=0 showing=none");
}

TEST_F(DrivenAds, FailDropsWhatIsCachedAndLaterLoadsFail) {
    g.play("ad admob fill\nwait 20\nad admob fail\n");
    EXPECT_EQ(dumped("admob"), "admob started cached=none loads=fail late=0 showing=none banner=down");
    heard.clear();
    admob().load("interstitial", "unit");
    g.play("wait 20\n");
    EXPECT_EQ(heard, (std::vector<std::string>{"admob failed interstitial error: No fill"}));
    EXPECT_FALSE(admob().isLoaded("interstitial"));
    // Vungle, which caches by itself, has nothing to show either.
    g.play("ad vungle fail\n");
    EXPECT_FALSE(vungle().isAdAvailable());
}

TEST_F(DrivenAds, LateLoadsSettleThatMuchLater) {
    g.play("ad admob late 500\n");
    admob().load("interstitial", "unit");
    g.play("wait 400\n");
    EXPECT_FALSE(admob().isLoaded("interstitial"));
    EXPECT_TRUE(heard.empty());
    g.play("wait 200\n");
    EXPECT_TRUE(admob().isLoaded("interstitial"));
    EXPECT_EQ(heard, (std::vector<std::string>{"admob loaded interstitial"}));
    EXPECT_EQ(dumped("admob"), "admob started cached=interstitial loads=fill late=500 showing=none banner=down");
}

TEST_F(DrivenAds, ClickAndCloseEndTheAdvertShowingSoTheNextCanShow) {
    g.play("ad admob fill\nwait 20\n");
    admob().show("interstitial");
    g.play("wait 20\n");
    EXPECT_EQ(dumped("admob"),
              "admob started cached=banner,rewardedVideo loads=fill late=0 showing=interstitial banner=down");
    heard.clear();
    ASSERT_EQ(g.play("ad click\nad close\nwait 20\n"), 0) << g.err.str();
    EXPECT_EQ(heard, (std::vector<std::string>{"admob clicked interstitial", "admob closed interstitial"}));
    heard.clear();
    admob().show("rewardedVideo");  // no longer "An advert is showing already"
    g.play("wait 20\n");
    EXPECT_EQ(heard, (std::vector<std::string>{"admob displayed rewardedVideo"}));
}

// A video closed at its end earns its reward; closed early it does not (AdMob sends no reward,
// Vungle says the view was cut short).
struct CloseCase {
    const char* name;
    const char* command;
    std::vector<std::string> admob, vungle;
};

class DrivenAdCloses : public DrivenAds, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DrivenAdCloses, TellWhetherTheVideoWasWatched) {
    const CloseCase& c = GetParam();
    g.play("ad admob fill\nwait 20\n");
    for (bool isAdMob : {true, false}) {
        if (isAdMob)
            admob().show("rewardedVideo");
        else
            vungle().show("interstitial", {false, true});
        g.play("wait 20\n");
        heard.clear();
        ASSERT_EQ(g.play(std::string(c.command) + "\nwait 20\n"), 0) << g.err.str();
        EXPECT_EQ(heard, isAdMob ? c.admob : c.vungle);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ads, DrivenAdCloses,
    ::testing::Values(CloseCase{"AtTheEnd", "ad close", {"admob reward rewardedVideo", "admob closed rewardedVideo"},
                                {"vungle adView watched", "vungle adEnd", "vungle cachedAdAvailable"}},
                      CloseCase{"Early", "ad close early", {"admob closed rewardedVideo"},
                                {"vungle adView cut short", "vungle adEnd", "vungle cachedAdAvailable"}}),
    [](const auto& info) { return std::string(info.param.name); });
