// The mediation over the scripted networks: which account a launch draws, which networks start, how
// a request walks the weights and the fixed order, the banner's cache wait, the simulator's rules,
// the preloads, and what every network event sends to analytics.
#include <gtest/gtest.h>

#include "tests/ads/AdsFixture.h"

namespace {

using adstest::AdsFixture;
using adstest::Json;
using adstest::Lines;
using slots::AdMediation;

// --- The account draw -----------------------------------------------------------------------------

struct DrawCase {
    const char* name;
    // Swaps the key order of the accounts, which decides whose percentage range comes first.
    bool secondaryFirst;
    int d;
    const char* account;
};

class AccountDraw : public ::testing::TestWithParam<DrawCase> {};

// A draw from 1 to 100 is matched against ranges laid end to end in key order. With primary first
// it owns 1 to 75 and secondary 76 to 100; reversed, secondary owns 1 to 25 and primary 26 to 100.
TEST_P(AccountDraw, FallsInTheAccountsPercentageRange) {
    const DrawCase& c = GetParam();
    Json accounts = adstest::accounts();
    // The swap has an effect only because Json keeps its keys in the order of insertion; with
    // sorted keys the primary account would come first either way.
    if (c.secondaryFirst)
        accounts = Json{{"secondaryAccount", accounts["secondaryAccount"]},
                        {"primaryAccount", accounts["primaryAccount"]}};
    EXPECT_EQ(AdMediation::selectAccount(accounts, "android", c.d), c.account);
}

// The draws sit on both sides of each border, 75 and 76 in one order and 25 and 26 in the other,
// where an off-by-one in the range test would show.
INSTANTIATE_TEST_SUITE_P(Draws, AccountDraw,
                         ::testing::Values(DrawCase{"First", false, 1, "primaryAccount"},
                                           DrawCase{"LastOfPrimary", false, 75, "primaryAccount"},
                                           DrawCase{"FirstOfSecondary", false, 76, "secondaryAccount"},
                                           DrawCase{"Hundred", false, 100, "secondaryAccount"},
                                           DrawCase{"SecondaryVisitedFirst", true, 25, "secondaryAccount"},
                                           DrawCase{"ThenPrimary", true, 26, "primaryAccount"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs through all hundred draws instead of sampling, so the share is exact and the test does not
// depend on chance.
TEST(AccountDraw, SplitsSeventyFiveToTwentyFiveWhateverTheOrderAndSkipsAccountsWithoutThePlatform) {
    Json accounts = adstest::accounts();
    const Json reversed{{"secondaryAccount", accounts["secondaryAccount"]},
                        {"primaryAccount", accounts["primaryAccount"]}};
    for (const Json* a : std::vector<const Json*>{&accounts, &reversed}) {
        int primary = 0;
        // The comparison adds 1 for each draw that lands on the primary account.
        for (int d = 1; d <= 100; ++d)
            primary += AdMediation::selectAccount(*a, "android", d) == "primaryAccount";
        EXPECT_EQ(primary, 75);
    }
    // Only the accounts with a block for the platform are visited; a draw past their sum takes the last.
    accounts["secondaryAccount"].erase("ios");
    // With the secondary account's ios block gone, only the primary range of 1 to 75 is left. The
    // draw of 90 lies past it and falls back to the last account visited.
    EXPECT_EQ(AdMediation::selectAccount(accounts, "ios", 90), "primaryAccount");
    // With no account to visit there is no last one to fall back on, so the result is empty
    // instead of a name.
    EXPECT_EQ(AdMediation::selectAccount(Json::object(), "ios", 1), std::nullopt);
}

// --- Start-up --------------------------------------------------------------------------------------

TEST_F(AdsFixture, StartsTheNetworksWhoseSettingsArePresentInOrderUnderTheDrawnAccount) {
    // The first number given to start is the account draw, and 80 lies in the secondary account's
    // range of 76 to 100. The ids in the init calls below must therefore be that account's.
    start({80});
    EXPECT_EQ(ads->selectedAccount(), "secondaryAccount");
    EXPECT_EQ(logged("Ads - User selected:"), Lines{"Ads - User selected: secondaryAccount"});
    EXPECT_EQ(callsOf("init"), (Lines{"admob: init pub2~app", "vungle: init vungle vungleapp2",
                                      "chartboost: init cb2", "applovin: init"}));
    EXPECT_FALSE(dynamic_cast<engine::AppLovinStandIn&>(standIn("applovin")).verboseLogging());
    // The signature is handed to Chartboost at start and must not turn up in a log line. A failure
    // prints the line that holds it.
    for (const auto& l : log) EXPECT_EQ(l.find("cb-signature"), std::string::npos) << l;
}

TEST_F(AdsFixture, ANetworkWithoutItsSettingsStaysUnstartedAndIsPassedOver) {
    // Two ways of lacking settings are tried, an empty value for Chartboost and no block at all
    // for Vungle. Both are set before start, which is when the networks are started from the
    // settings.
    app.settings.ads["primaryAccount"]["android"]["chartboost"]["appSignature"] = "";
    app.settings.ads["primaryAccount"]["android"].erase("vungle");
    nothingFills();
    start();
    EXPECT_EQ(callsOf("init"), (Lines{"admob: init pub1~app", "applovin: init"}));
    // Chartboost has an ad ready and still must not show it, because it was not started. The walk
    // names all four providers and ends without a show.
    standIn("chartboost").makeReady("interstitial");
    request("video", "show");
    EXPECT_EQ(logged("Ads - Trying to show"),
              (Lines{"Ads - Trying to show vungle video", "Ads - Trying to show applovin video",
                     "Ads - Trying to show admob video", "Ads - Trying to show chartboost video"}));
    EXPECT_TRUE(callsOf("show").empty());
}

// --- Banners ---------------------------------------------------------------------------------------

TEST_F(AdsFixture, TwoBannerShowsInARowShowOneBanner) {
    start();
    rt.advance(2000);  // the preload has cached a banner
    // Drops the calls and log lines of the start and the preload, so that the checks below see
    // only what the requests cause.
    clear();
    request("banner", "show");
    request("banner", "show");
    EXPECT_EQ(callsOf("show"), Lines{"admob: show banner bottom"});
    EXPECT_TRUE(ads->bannerShowing());
    // Two requests leave one failure line: the first one shows its banner, the second finds the
    // slot taken and its walk ends without a show.
    EXPECT_EQ(logged("Ads - Failed to load:").size(), 1u);
    // Hidden, the slot is free again; a banner no longer cached starts loading.
    standIn("admob").makeUnready("banner");
    // The banner was made unready first, so hiding it must also ask for a new load; a banner still
    // cached would need none.
    request("banner", "hide");
    EXPECT_FALSE(ads->bannerShowing());
    EXPECT_EQ(callsOf("hide"), Lines{"admob: hide"});
    EXPECT_EQ(callsOf("load"), Lines{"admob: load banner pub1/banner"});
}

TEST_F(AdsFixture, ABannerNotYetCachedIsCheckedAgainEverHalfASecondLongerAndShownThroughAFreshRequest) {
    nothingFills();
    start();
    // Two seconds take the test past the preload at 1.5 s, so that clear removes its load calls as
    // well.
    rt.advance(2000);
    clear();
    const double t0 = rt.now();
    request("banner", "show");
    rt.advance(2000);
    // A request while the wait is pending goes straight to the pick: a show that AdMob refuses.
    request("banner", "show");
    EXPECT_EQ(callsOf("show"), Lines{"admob: show banner bottom"});
    // The banner becomes ready 7 s after the first request, between the checks at 6 s and 9 s, so
    // it must wait for the one at 9 s. The last advance runs to 12 s and leaves room for that
    // check.
    rt.advance(7000 - 2000);
    standIn("admob").makeReady("banner");
    rt.advance(5000);
    Lines waits;
    std::vector<double> at;
    // The log and its times run in parallel, so the same index gives a line and the moment it was
    // written, here counted from the first request.
    for (size_t k = 0; k < log.size(); ++k)
        if (log[k].rfind("Ads - banner not cached", 0) == 0 || log[k] == "Ads - Banner cached lets show it") {
            waits.push_back(log[k]);
            at.push_back(std::round(logTimes[k] - t0));
        }
    EXPECT_EQ(waits, (Lines{"Ads - banner not cached trying again in 1.5 seconds",
                            "Ads - banner not cached trying again in 2 seconds",
                            "Ads - banner not cached trying again in 2.5 seconds",
                            "Ads - banner not cached trying again in 3 seconds",
                            "Ads - Banner cached lets show it"}));
    // Checks at 0, then 1.5 s, 2 s, 2.5 s and 3 s apart (to the frame).
    ASSERT_EQ(at.size(), 5u);
    // Running sums of the waits: 0, then 1500, 1500 + 2000 = 3500, 3500 + 2500 = 6000 and 6000 +
    // 3000 = 9000 ms.
    const double expected[] = {0, 1500, 3500, 6000, 9000};
    // The tolerance of 17 ms is about one frame at 60 frames a second, since a timer can fire only
    // when a frame is stepped.
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(at[k], expected[k], 17) << k;
    // The first show is the refused one from the request made during the wait, the second the one
    // that follows once the banner is cached. Only the second fills the slot.
    EXPECT_EQ(callsOf("show"), (Lines{"admob: show banner bottom", "admob: show banner bottom"}));
    EXPECT_TRUE(ads->bannerShowing());
}

TEST_F(AdsFixture, ABannerErrorFreesTheSlotAndTriesOnceMore) {
    start();
    rt.advance(2000);
    request("banner", "show");
    ASSERT_TRUE(ads->bannerShowing());
    clear();
    engine::AdEvent failed;
    failed.provider = "admob";
    failed.phase = "failed";
    failed.type = "banner";
    failed.isError = true;
    failed.response = "Network error";
    ads->adEvent(failed);
    EXPECT_FALSE(ads->bannerShowing());
    EXPECT_EQ(logged("Ads - Failed to load:").size(), 1u);  // the walk of one provider was done already
    request("banner", "show");
    EXPECT_EQ(callsOf("show"), Lines{"admob: show banner bottom"});
}

// --- Interstitials and videos ----------------------------------------------------------------------

struct WalkCase {
    const char* name;
    Json weights;  // null: no ads entry
    int d;
    std::vector<std::pair<const char*, const char*>> ready;  // network, ad type
    Lines tried;
    Lines shown;
};

// AdsFixture is already a test class, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second test base.
struct Walk : AdsFixture, ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walk, TriesTheProvidersInTurnAndStopsAtTheFirstReady) {
    const WalkCase& c = GetParam();
    if (!c.weights.is_null()) weights("video", c.weights);
    nothingFills();
    // The 1 always draws the primary account, and the case's own number is then the draw against
    // the weights.
    start({1, c.d});
    rt.advance(2000);
    // The ads are made ready only after the preload time has passed, so just the networks named by
    // the case can show.
    for (const auto& [net, adType] : c.ready) standIn(net).makeReady(adType);
    clear();
    request("video", "show");
    Lines tried;
    // Cuts the provider out of the log line: the prefix is 21 characters long and the ending "
    // video" 6, so "Ads - Trying to show admob video" leaves "admob".
    for (const auto& l : logged("Ads - Trying to show ")) tried.push_back(l.substr(21, l.size() - 21 - 6));
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(callsOf("show"), c.shown);
}

const Json kNoEntry = nullptr;

// Without weights the order is Vungle, AppLovin, AdMob, Chartboost, and each ready case stops one
// step later than the one before. For a video AdMob needs a rewarded video, while the other three
// use their interstitials. Weights of 30 and 20 cover the draws 1 to 30 and 31 to 50, which is why
// 30, 50 and 51 are tried.
INSTANTIATE_TEST_SUITE_P(
    Video, Walk,
    ::testing::Values(
        WalkCase{"NothingReady", kNoEntry, 1, {}, {"vungle", "applovin", "admob", "chartboost"}, {}},
        WalkCase{"VungleReady",
                 kNoEntry,
                 1,
                 {{"vungle", "interstitial"}},
                 {"vungle"},
                 {"vungle: show interstitial still autoRotation"}},
        WalkCase{"AppLovinReady",
                 kNoEntry,
                 1,
                 {{"applovin", "interstitial"}, {"admob", "rewardedVideo"}},
                 {"vungle", "applovin"},
                 {"applovin: show interstitial"}},
        WalkCase{"AdMobReady",
                 kNoEntry,
                 1,
                 {{"admob", "rewardedVideo"}, {"chartboost", "interstitial"}},
                 {"vungle", "applovin", "admob"},
                 {"admob: show rewardedVideo"}},
        WalkCase{"ChartboostReady",
                 kNoEntry,
                 1,
                 {{"chartboost", "interstitial"}},
                 {"vungle", "applovin", "admob", "chartboost"},
                 {"chartboost: show interstitial"}},
        // Named by the weights and not ready: then the whole order from its start, AdMob again included.
        WalkCase{"WeightsNameAdMobNotReady",
                 Json{{"admob", 100}},
                 50,
                 {},
                 {"admob", "vungle", "applovin", "admob", "chartboost"},
                 {}},
        WalkCase{"WeightsNameAdMobReady",
                 Json{{"admob", 100}},
                 100,
                 {{"admob", "rewardedVideo"}, {"vungle", "interstitial"}},
                 {"admob"},
                 {"admob: show rewardedVideo"}},
        // Weights that sum below 100: a draw within a weight's range takes it, a draw past the sum nothing.
        WalkCase{"FirstRange",
                 Json{{"applovin", 30}, {"vungle", 20}},
                 30,
                 {{"applovin", "interstitial"}, {"vungle", "interstitial"}},
                 {"applovin"},
                 {"applovin: show interstitial"}},
        WalkCase{"SecondRange",
                 Json{{"applovin", 30}, {"vungle", 20}},
                 50,
                 {{"applovin", "interstitial"}, {"vungle", "interstitial"}},
                 {"vungle"},
                 {"vungle: show interstitial still autoRotation"}},
        WalkCase{"PastTheSum",
                 Json{{"applovin", 30}, {"vungle", 20}},
                 51,
                 {{"applovin", "interstitial"}, {"vungle", "interstitial"}},
                 {},
                 {}},
        WalkCase{"AProviderWithNoVideo", Json{{"house", 100}}, 7, {{"vungle", "interstitial"}}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsFixture, AnInterstitialWalksAdMobAppLovinChartboostUnderTheDrawnAccountsWeights) {
    // The two accounts get different weights, so the result tells whose were used: 90 draws the
    // secondary account and 10 then falls on Chartboost. Had the primary account's weights
    // counted, AppLovin would have been tried first.
    weights("interstitial", Json{{"chartboost", 100}}, "secondaryAccount");
    weights("interstitial", Json{{"applovin", 100}}, "primaryAccount");
    nothingFills();
    start({90, 10});
    standIn("admob").makeReady("interstitial");
    request("inter", "show");  // chartboost, not ready; then admob
    EXPECT_EQ(logged("Ads - Selected"), Lines{"Ads - Selected secondaryAccount interstitial ad"});
    EXPECT_EQ(callsOf("show"), Lines{"admob: show interstitial"});
    // AdMob is the first in the interstitial order, so after its show the walk stands at the
    // second place.
    EXPECT_EQ(ads->nextIndex("interstitial"), 2);
}

TEST_F(AdsFixture, RequestsItDoesNotHandleDoNothing) {
    start();
    rt.advance(2000);
    clear();
    // Hiding is handled for banners only, so it does nothing for an interstitial or a video. An
    // empty ad type, an empty action and an unknown action must be just as silent.
    request("inter", "hide");
    request("inter", "");
    request("video", "");
    request("", "show");
    request("video", "hide");
    request("banner", "toggle");
    rt.advance(100);
    // The streamed part is evaluated only when the check fails, so front is not called on an empty
    // log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(analytics.empty());
}

// In the desktop simulator only AdMob's interstitial shows: no banner, no video, and an interstitial
// walk that passes AdMob ends at the next provider.
TEST_F(AdsFixture, TheSimulatorShowsNoBannerNoVideoAndOnlyAdMobsInterstitial) {
    ASSERT_TRUE(rt.device().setPlatform("ios"));
    // The platform and the simulator flag are set before start, because the choice of ids and
    // networks is made there.
    rt.device().setSimulator(true);
    start();
    EXPECT_EQ(callsOf("init").front(), "admob: init pub1~app");  // the Android ids, and started
    rt.advance(2000);                                            // everything cached
    clear();
    request("banner", "show");
    request("video", "show");
    EXPECT_TRUE(callsOf("show").empty());
    // The video walk ends at its first provider, so one line is logged and the other three are not
    // reached. The banner request logs no attempt at all.
    EXPECT_EQ(logged("Ads - Trying to show"), Lines{"Ads - Trying to show vungle video"});
    request("inter", "show");
    EXPECT_EQ(callsOf("show"), Lines{"admob: show interstitial"});
    clear();
    request("inter", "show");  // used up: the walk reaches AppLovin, which does nothing here
    EXPECT_EQ(logged("Ads - Trying to show"), (Lines{"Ads - Trying to show admob interstitial",
                                                     "Ads - Trying to show applovin interstitial"}));
    EXPECT_TRUE(callsOf("show").empty());
}

// --- Caches ----------------------------------------------------------------------------------------

TEST_F(AdsFixture, EachNetworkIsPreloadedOneAndAHalfSecondsAfterItsInitAndAfterEachDisplay) {
    start();
    // The wait for the preload counts from the init events, and those need a frame to arrive;
    // without this step the times below would count from too early.
    rt.stepFrame();  // the init events arrive
    calls.clear();
    // 1400 ms lies just before the 1.5 s mark and 1600 ms just after it, which pins the delay down
    // without depending on the exact frame.
    rt.advance(1400);
    EXPECT_TRUE(callsOf("load").empty());
    rt.advance(200);
    // AdMob loads its three ad types one by one. Vungle is missing because it gets no load call
    // from the mediation.
    EXPECT_EQ(callsOf("load"), (Lines{"admob: load rewardedVideo pub1/video",
                                      "admob: load interstitial pub1/inter", "admob: load banner pub1/banner",
                                      "applovin: load interstitial", "chartboost: load interstitial"}));
    rt.advance(100);
    // Showing uses up the cached interstitial, and its "displayed" event starts another wait of
    // 1.5 s. After that only the used ad is loaded again.
    request("inter", "show");
    rt.stepFrame();  // "displayed"
    calls.clear();
    rt.advance(1600);
    EXPECT_EQ(callsOf("load"), Lines{"admob: load interstitial pub1/inter"});  // the others are still cached
}

TEST_F(AdsFixture, NothingHappensWhileTheAppIsExiting) {
    start();
    rt.stepFrame();
    app.isExiting = true;  // the preloads scheduled by the init events are still pending
    clear();
    request("video", "show");
    request("banner", "show");
    // The event comes from the network itself, so the listener is tested as well as the requests.
    // The lambda is called on the spot to build it in place.
    standIn("admob").send([] {
        engine::AdEvent e;
        e.provider = "admob";
        e.phase = "closed";
        e.type = "interstitial";
        return e;
    }());
    // Three seconds is longer than the preload delay, so the pending preloads do come due and must
    // notice that the app is exiting.
    rt.advance(3000);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(analytics.empty());
    EXPECT_TRUE(log.empty());
}

// --- What analytics hears --------------------------------------------------------------------------

struct EventCase {
    const char* name;
    engine::AdEvent event;
    // The null pointer stands for "no record at all"; the segmentation is then not looked at.
    const char* key;  // nullptr: nothing is recorded
    Json segmentation;
};

// The fields that every case needs; an empty string leaves a field as if the network had not given
// it.
engine::AdEvent ev(const char* provider, const char* phase, const char* type) {
    engine::AdEvent e;
    e.provider = provider;
    e.phase = phase;
    e.type = type;
    return e;
}
// Takes the event by value, lets the function change that copy and returns it, so a case that
// needs more fields can still be written as one expression in the table.
template <class F>
engine::AdEvent with(engine::AdEvent e, F f) {
    f(e);
    return e;
}

struct Events : AdsFixture, ::testing::WithParamInterface<EventCase> {};

TEST_P(Events, AreRecordedWithTheirKeyAndSegmentation) {
    const EventCase& c = GetParam();
    start();
    // The start may record events of its own, and the check below expects exactly one.
    analytics.clear();
    ads->adEvent(c.event);
    if (!c.key) {
        EXPECT_TRUE(analytics.empty()) << analytics.front().dump();
        return;
    }
    ASSERT_EQ(analytics.size(), 1u);
    // The whole record is compared, so an extra or a missing field fails the test, not only a
    // wrong key.
    EXPECT_EQ(
        analytics[0],
        (Json{{"key", c.key}, {"count", 1}, {"segmentation", c.segmentation}, {"intent", "recordEvent"}}));
    // The log names the provider as it was worked out, which for Chartboost comes from the event's
    // name and not from its provider field.
    EXPECT_EQ(logged("-- " + c.segmentation.value("provider", std::string()) + " AD LISTENER").size(), 1u);
}

// Vungle gives no phase, so its event type decides: adStart becomes playbackBegan,
// cachedAdAvailable loaded, adView playbackEnded, and adEnd counts only with a click. Its ad type
// is recorded as interstitial throughout. For the others "closed" becomes playbackEnded, and a
// phase without a special meaning passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Networks, Events,
    ::testing::Values(
        EventCase{"AdMobClosed", ev("admob", "closed", "interstitial"), "Ads:playbackEnded",
                  Json{{"adType", "interstitial"},
                       {"provider", "admob"},
                       {"typeOverall", "admob:interstitial"},
                       {"phase", "playbackEnded"}}},
        EventCase{"VungleAdStartWithoutPhase", ev("vungle", "", "adStart"), "Ads:playbackBegan",
                  Json{{"adType", "interstitial"},
                       {"provider", "vungle"},
                       {"typeOverall", "vungle:interstitial"},
                       {"phase", "playbackBegan"}}},
        EventCase{"VungleCached", ev("vungle", "", "cachedAdAvailable"), "Ads:loaded",
                  Json{{"adType", "interstitial"},
                       {"provider", "vungle"},
                       {"typeOverall", "vungle:interstitial"},
                       {"phase", "loaded"}}},
        EventCase{"VungleViewEndedWholeOrNot",
                  with(ev("vungle", "", "adView"), [](auto& e) { e.isCompletedView = false; }),
                  "Ads:playbackEnded",
                  Json{{"adType", "interstitial"},
                       {"provider", "vungle"},
                       {"typeOverall", "vungle:interstitial"},
                       {"phase", "playbackEnded"}}},
        EventCase{"VungleEndWithoutClick",
                  with(ev("vungle", "", "adEnd"), [](auto& e) { e.wasCallToActionClicked = false; }),
                  nullptr,
                  {}},
        EventCase{"VungleEndWithClick",
                  with(ev("vungle", "", "adEnd"), [](auto& e) { e.wasCallToActionClicked = true; }),
                  "Ads:clicked",
                  Json{{"adType", "interstitial"},
                       {"provider", "vungle"},
                       {"typeOverall", "vungle:interstitial"},
                       {"phase", "clicked"}}},
        EventCase{"AnErrorFoldsProviderAndTypeIntoTheResponse",
                  with(ev("admob", "failed", "rewardedVideo"),
                       [](auto& e) {
                           // With an ad type known, the response is recorded as
                           // "admob(rewardedVideo)-No fill" and the phase becomes "error",
                           // whatever phase the event came with.
                           e.isError = true;
                           e.response = "No fill";
                       }),
                  "Ads:Error",
                  Json{{"adType", "rewardedVideo"},
                       {"provider", "admob"},
                       {"response", "admob(rewardedVideo)-No fill"},
                       {"typeOverall", "admob:rewardedVideo"},
                       {"phase", "error"}}},
        EventCase{"AnErrorWithoutAType",
                  with(ev("applovin", "init", ""),
                       [](auto& e) {
                           // Without an ad type the response and the phase stay as they came, and
                           // neither adType nor typeOverall is recorded.
                           e.isError = true;
                           e.response = "bad key";
                       }),
                  "Ads:Error", Json{{"provider", "applovin"}, {"response", "bad key"}, {"phase", "init"}}},
        // Chartboost gives no provider: its events' name stands in.
        EventCase{"ChartboostByItsName",
                  with(ev("", "loaded", "interstitial"), [](auto& e) { e.name = "chartboost"; }),
                  "Ads:loaded",
                  Json{{"adType", "interstitial"},
                       {"provider", "chartboost"},
                       {"typeOverall", "chartboost:interstitial"},
                       {"phase", "loaded"}}},
        EventCase{"DataBeforeResponse",
                  with(ev("applovin", "displayed", "interstitial"),
                       [](auto& e) {
                           // Both fields are filled to show which one wins: the data is recorded
                           // as the response and "shown" is dropped.
                           e.data = R"({"zone":"x"})";
                           e.response = "shown";
                       }),
                  "Ads:displayed",
                  Json{{"adType", "interstitial"},
                       {"provider", "applovin"},
                       {"response", R"({"zone":"x"})"},
                       {"typeOverall", "applovin:interstitial"},
                       {"phase", "displayed"}}},
        EventCase{"AnUnknownPhaseAsItCame", ev("admob", "refreshed", "banner"), "Ads:refreshed",
                  Json{{"adType", "banner"},
                       {"provider", "admob"},
                       {"typeOverall", "admob:banner"},
                       {"phase", "refreshed"}}},
        EventCase{"NoPhaseNothing", ev("admob", "", ""), nullptr, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every event the networks send on their own reaches analytics: the starts, the loads, a shown and
// closed interstitial.
TEST_F(AdsFixture, TheNetworksOwnEventsReachAnalytics) {
    start();
    // 1.7 s covers the preload at 1.5 s and the frames its loaded events need, so they are
    // recorded before the interstitial is requested.
    rt.advance(1700);
    request("inter", "show");
    rt.stepFrame();
    standIn("admob").closeShown();
    rt.stepFrame();
    Lines keys;
    for (const auto& a : analytics)
        keys.push_back(a["key"].get<std::string>() + " " + a["segmentation"].value("provider", ""));
    // Vungle reports a loaded ad but no init, and its ad comes before the others because it does
    // not wait for the preload. The three loaded events of AdMob are its rewarded video,
    // interstitial and banner.
    EXPECT_EQ(keys, (Lines{"Ads:init admob", "Ads:init applovin", "Ads:init chartboost", "Ads:loaded vungle",
                           "Ads:loaded admob", "Ads:loaded admob", "Ads:loaded admob", "Ads:loaded applovin",
                           "Ads:loaded chartboost", "Ads:displayed admob", "Ads:playbackEnded admob"}));
}

}  // namespace
