#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/platform/AdStandIns.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

// Both delays fit into one frame of 1000 / 60 = 16.67 ms, so timer, tween and tick all fall due
// together and the log shows the order of the stages, not of the due times.
TEST(Runtime, OneFrameRunsTimersThenTweensThenTicksInOrder) {
    Runtime rt;
    std::vector<std::string> log;
    Rect& r = newRect(rt.sceneLayer(), 0, 0, 10, 10);
    // The callback reads 16, not 10: the clock has already moved to the end of the frame when the
    // timers run, and the cast cuts 16.67 down.
    rt.after(10, [&](auto&) { log.push_back("timer@" + std::to_string(static_cast<int>(rt.now()))); });
    rt.tween(r, {.x = 100.0}, {.time = 15, .onComplete = [&] { log.push_back("tween"); }});
    auto tick = rt.frames().add([&](const FrameEvent&) { log.push_back("tick"); });
    rt.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"timer@16", "tween", "tick"}));
    EXPECT_DOUBLE_EQ(r.x, 100);
}

TEST(Runtime, AdvanceStepsWholeFramesWithoutDrift) {
    Runtime rt;
    // 3000 ms at 60 frames a second is 180 frames; the tolerance on now() leaves room for rounding
    // in the fractional frame length.
    rt.advance(3000);
    EXPECT_EQ(rt.frameCount(), 180u);
    EXPECT_NEAR(rt.now(), 3000, 1e-6);
    // The wall clock counts whole seconds while advance() takes milliseconds, so 60000 ms must add
    // exactly 60.
    rt.wallClock().set(1767225600);
    rt.advance(60000);
    EXPECT_EQ(rt.wallClock().now(), 1767225660);
}

TEST(Runtime, RealTimeFramesScaleMovementByTheirLength) {
    // The reels move speed x multiplier each frame: a 33 ms frame goes twice as far as a 16.7 ms one.
    Runtime rt(Runtime::Mode::RealTime);
    std::vector<double> steps;
    auto tick = rt.frames().add([&](const FrameEvent& e) { steps.push_back(10 * e.multiplier); });
    // The first frame has no earlier one to measure from, so its step is left out of the
    // comparison. The next two last 16.67 ms and 33.33 ms, which gives the factor of two.
    rt.frameAt(0);
    rt.frameAt(1000.0 / 60);
    rt.frameAt(1000.0 / 60 + 2000.0 / 60);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[2], 2 * steps[1], 1e-9);
}

TEST(Runtime, DragKeysAndLifeCycle) {
    Runtime rt;
    std::vector<std::string> log;
    Rect& knob = newRect(rt.sceneLayer(), 100, 100, 60, 60);
    knob.onTouch([&](const TouchEvent& e) {
        if (e.phase == TouchPhase::Moved) knob.x = e.x;
        // The drop position comes from the last Moved event, as Ended does not set x. The log
        // reads 400 only if the drag delivers its end point as a move before it lifts.
        if (e.phase == TouchPhase::Ended)
            log.push_back("dropped@" + std::to_string(static_cast<int>(knob.x)));
        return true;
    });
    rt.drag(100, 100, 400, 100, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"dropped@400"}));
    // A drag spends its duration on the runtime's clock, here 300 ms or 18 frames.
    EXPECT_NEAR(rt.now(), 300, 1e-6);

    // The comma expression logs the key and then returns false, which passes the key on to the
    // next listener; returning true stops it there.
    auto first = rt.addKeyListener([&](const std::string& k) { return log.push_back("first:" + k), false; });
    auto top =
        rt.addKeyListener([&](const std::string& k) { return log.push_back("top:" + k), k == "back"; });
    // The listener added last is asked first. It takes "back", so "first" never hears that key;
    // "f12" goes through both and key() returns false because neither took it.
    EXPECT_TRUE(rt.key("back"));
    EXPECT_FALSE(rt.key("f12"));
    auto life = rt.lifecycle().addListener([&](LifecycleEvent e) { log.push_back(lifecycleEventName(e)); });
    rt.suspend();
    rt.suspend();  // already suspended: no second event
    rt.resume();
    rt.exit();
    EXPECT_TRUE(rt.exitRequested());
    // The log is not cleared after the drag, so its entry still leads the list.
    EXPECT_EQ(log, (std::vector<std::string>{"dropped@400", "top:back", "top:f12", "first:f12",
                                             "applicationSuspend", "applicationResume", "applicationExit"}));
}

// Flush hooks run once a frame's work is done and before the next frame's, never mid-frame (the
// frame's steps settle without it), and after each event delivered from outside the loop.
TEST(Runtime, FlushHooksRunAfterEachFrameAndEachOutsideEvent) {
    Runtime rt;
    std::vector<std::string> log;
    auto hook = rt.addFlushHook([&] { log.push_back("flush"); });
    auto tick = rt.frames().add([&](const FrameEvent&) { log.push_back("tick"); });
    rt.after(5, [&](auto&) { log.push_back("timer"); });
    rt.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"flush", "timer", "tick", "flush"}));
    log.clear();
    rt.tap(10, 10);  // touch began, touch ended
    rt.key("back");
    rt.suspend();
    rt.resume();
    rt.exit();
    EXPECT_EQ(log, (std::vector<std::string>(6, "flush")));
    hook.reset();
    log.clear();
    rt.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"tick"}));
}

TEST(Runtime, ToastsAndAlertsAreDrawnAndAlertButtonsAnswer) {
    Runtime rt;
    int spins = 0, answered = 0;
    // The rectangle is centred on its position and covers x 0 to 720 and y 0 to 1280, so a tap
    // that the alert lets through anywhere in that area raises spins.
    Rect& spin = newRect(rt.sceneLayer(), 360, 640, 720, 1280);
    spin.onTap([&](const TapEvent&) { return ++spins, true; });
    rt.toasts().show("buttons.json MISSING");
    rt.stepFrame();
    DisplayObject* toasts = rt.systemLayer().findById("toasts");
    ASSERT_NE(toasts, nullptr);
    // No duration was given, so this relies on the default stay of a toast being over within the
    // 2100 ms.
    rt.advance(2100);
    EXPECT_EQ(rt.systemLayer().findById("toasts"), nullptr);

    rt.alerts().show("Please rate us!", "Would you like to?", {"No Thanks :(", "Cool, lets do it"},
                     [&](int b) { answered = b; });
    rt.stepFrame();
    // Button ids count from 1, and so does the number given to the callback: the second label is
    // alertButton2 and answers with 2.
    DisplayObject* second = rt.systemLayer().findById("alertButton2");
    ASSERT_NE(second, nullptr);
    rt.tap(360, 100);  // on the dimmed game: swallowed by the alert
    EXPECT_EQ(spins, 0);
    // Tapping the middle of the button's real bounds keeps the test independent of how the alert
    // is laid out.
    const Bounds b = second->contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    EXPECT_EQ(answered, 2);
    rt.stepFrame();
    EXPECT_EQ(rt.systemLayer().findById("nativeAlert"), nullptr);
    // The same spot that was swallowed before now reaches the game, which shows that the alert's
    // touch cover went away with it.
    rt.tap(360, 100);
    EXPECT_EQ(spins, 1);
}

// On the phone the banner is a view of its own: neither a tap nor a drag on it reaches the game
// drawn under it.
TEST(Runtime, TheDesktopBannerKeepsTheFingerFromTheGameUnderIt) {
    Backends b;
    b.adNetworks.push_back(std::make_unique<AdMobStandIn>(AdStandIn::Form::Desktop));
    Runtime rt(Runtime::Mode::Virtual, 1, std::move(b));
    int taps = 0, touches = 0;
    Rect& game = newRect(rt.sceneLayer(), 360, 640, 720, 1280);
    game.onTap([&](const TapEvent&) { return ++taps, true; });
    game.onTouch([&](const TouchEvent&) { return ++touches, true; });
    auto* admob = rt.adNetworkAs<AdMob>("admob");
    ASSERT_NE(admob, nullptr);
    admob->init("app", [](const AdEvent&) {});
    rt.stepFrame();
    admob->load("banner", "unit/1");
    rt.advance(AdStandIn::kDesktopFillMs + 20);
    admob->show("banner");
    rt.stepFrame();
    DisplayObject* banner = rt.systemLayer().findById("adBanner");
    ASSERT_NE(banner, nullptr);
    const Bounds on = banner->contentBounds();
    const double x = (on.xMin + on.xMax) / 2, y = (on.yMin + on.yMax) / 2;
    rt.tap(x, y);
    rt.touch(TouchPhase::Began, x, y);
    rt.touch(TouchPhase::Moved, x + 100, y);
    rt.touch(TouchPhase::Ended, x + 100, y);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(touches, 0);
    rt.tap(360, 600);  // above the banner the game hears it
    EXPECT_EQ(taps, 1);
}

TEST(Runtime, AnOpenWebViewIsShownAsAPanelThatCloses) {
    Runtime rt;
    int taps = 0;
    Rect& game = newRect(rt.sceneLayer(), 360, 640, 720, 1280);
    game.onTap([&](const TapEvent&) { return ++taps, true; });
    rt.webView().open("https://games.example/support?device=1", {});
    rt.stepFrame();
    ASSERT_NE(rt.systemLayer().findById("webView"), nullptr);
    rt.tap(360, 900);  // the page covers the game
    EXPECT_EQ(taps, 0);
    const Bounds b = rt.systemLayer().findById("webViewClose")->contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    // isOpen() turns false as soon as the close button is tapped; the panel itself leaves the
    // system layer in the following frame.
    EXPECT_FALSE(rt.webView().isOpen());
    rt.stepFrame();
    EXPECT_EQ(rt.systemLayer().findById("webView"), nullptr);
    rt.tap(360, 900);
    EXPECT_EQ(taps, 1);
}

// The address stays on one line in the panel's bar, cut with "..." short of the Close button; a
// short one is shown whole.
TEST(Runtime, TheWebViewPanelsAddressStopsShortOfItsCloseButton) {
    const std::string longUrl =
        "http://127.0.0.1:8080/get/com.example.slots/webviewsupport/9dc9a06f62352e55aa0b1c2d3e4f5061/";
    for (const std::string& url : {longUrl, std::string("https://games.example/s")}) {
        Runtime rt;
        rt.webView().open(url, {});
        rt.stepFrame();
        auto* address = dynamic_cast<Text*>(rt.systemLayer().findById("webViewAddress"));
        auto* close = rt.systemLayer().findById("webViewClose");
        ASSERT_TRUE(address && close);
        const Bounds a = address->contentBounds(), c = close->contentBounds();
        EXPECT_LE(a.xMax, c.xMin - 10) << url;
        EXPECT_NEAR((a.yMin + a.yMax) / 2, (c.yMin + c.yMax) / 2, 1e-9) << url;  // one line, in the bar
        if (url == longUrl) {
            ASSERT_TRUE(address->text().ends_with("..."));
            EXPECT_TRUE(url.starts_with(address->text().substr(0, address->text().size() - 3)));
        } else {
            EXPECT_EQ(address->text(), url);
        }
    }
}

// The shell's window choice: the desktop forms, running on the runtime's own clocks.
TEST(Runtime, PlatformServicesChosenInTheBackendsRunOnItsClocks) {
    std::vector<std::string> log;
    Backends b;
    b.log = [&](const std::string& l) { log.push_back(l); };
    useDesktopPlatform(b);
    b.adNetworks.push_back(std::make_unique<AdMobStandIn>(AdStandIn::Form::Desktop, b.log));
    b.adNetworks.push_back(std::make_unique<AdMobStandIn>());  // the name is taken: dropped
    // The backends are moved into the runtime, so b must not be used after this line.
    Runtime rt(Runtime::Mode::Virtual, 1, std::move(b));
    rt.wallClock().set(1767225600);

    rt.advance(1000);
    rt.toasts().show("buttons.json MISSING");
    rt.stepFrame();
    EXPECT_NE(rt.systemLayer().findById("toasts"), nullptr);  // drawn by the system layer
    rt.advance(2000);
    EXPECT_EQ(rt.systemLayer().findById("toasts"), nullptr);

    std::vector<int64_t> delivered;
    rt.notifications().setListener([&](const Notification&) { delivered.push_back(rt.wallClock().now()); });
    rt.notifications().schedule(60, "Your bonus is ready");
    // schedule() takes seconds. About 3017 ms have passed since the clock was set, so it reads 3
    // seconds past the start and the notice is due at 63. After 59000 ms more it reads 62, still
    // too early; the next 2000 ms cross 63.
    const int64_t due = rt.wallClock().now() + 60;
    rt.advance(59000);
    EXPECT_TRUE(delivered.empty());
    rt.advance(2000);
    EXPECT_EQ(delivered, std::vector<int64_t>{due});  // in the frame the wall clock reached it, once

    rt.storePopup().showRating();
    rt.switches().setIdleTimer(false);
    rt.installReporter().reportInstall();
    EXPECT_FALSE(rt.switches().idleTimer());

    EXPECT_EQ(rt.adNetworkNames(), std::vector<std::string>{"admob"});
    // Supplying a network of one's own replaces the scripted set instead of adding to it, so the
    // other names are unknown here and give null.
    EXPECT_EQ(rt.adNetwork("applovin"), nullptr);
    auto* admob = rt.adNetworkAs<AdMob>("admob");
    ASSERT_NE(admob, nullptr);
    // Desktop is the form given to the first of the two networks, so this also shows which one was
    // kept.
    EXPECT_EQ(dynamic_cast<AdMobStandIn*>(admob)->form(), AdStandIn::Form::Desktop);
    EXPECT_EQ(rt.adNetworkAs<Chartboost>("admob"), nullptr);  // a network only in its own terms
    std::vector<std::string> phases;
    admob->init("app", [&](const AdEvent& e) { phases.push_back(e.phase); });
    // init() does not call back from within itself; its event waits for the next frame, so a
    // caller can finish its own set-up first.
    EXPECT_TRUE(phases.empty());
    rt.stepFrame();  // the runtime pumps the network once a frame
    EXPECT_EQ(phases, std::vector<std::string>{"init"});
    admob->load("banner", "unit/1");
    // The extra 20 ms is more than one 16.67 ms frame, so a frame still runs after the fill time
    // has passed.
    rt.advance(AdStandIn::kDesktopFillMs + 20);  // the desktop's test banner fills on the runtime's clock
    EXPECT_TRUE(admob->isLoaded("banner"));
    admob->show("banner");
    rt.stepFrame();
    EXPECT_NE(rt.systemLayer().findById("adBanner"), nullptr);  // drawn by the system layer
    // The toast and the notification leave no line here: the first is drawn and the second goes to
    // its listener.
    EXPECT_EQ(log, (std::vector<std::string>{"rating popup", "idleTimer off", "install reported",
                                             "ads admob: init app", "ads admob: load banner unit/1",
                                             "ads admob: show banner bottom"}));
}

// The desktop's test banner keeps AdMob's 640 x 100 and the output's bottom edge: in the band layer at
// the band's foot where the output has a band (never over the canvas, even for a band a sliver short
// of it), over the canvas's bottom edge where it has none. It follows the band as the window is
// resized, and swallows its taps either way; the band takes every tap in it, and the game's own
// button just above the band still gets its taps.
TEST(Runtime, TheDesktopBannerStandsInTheOutputsBandAndFollowsIt) {
    Backends b;
    useDesktopPlatform(b);
    b.adNetworks.push_back(std::make_unique<AdMobStandIn>(AdStandIn::Form::Desktop));
    Runtime rt(Runtime::Mode::Virtual, 1, std::move(b));
    int buttonTaps = 0, belowTaps = 0, gameTouches = 0;
    // The game's button along the canvas's bottom edge, and a strip of it hanging below the canvas.
    Rect& button = newRect(rt.sceneLayer(), 360, 1230, 720, 100);
    button.onTap([&](const TapEvent&) { return ++buttonTaps, true; });
    button.onTouch([&](const TouchEvent&) { return ++gameTouches, false; });
    Rect& below = newRect(rt.sceneLayer(), 360, 1400, 720, 240);
    below.onTap([&](const TapEvent&) { return ++belowTaps, true; });
    auto* admob = rt.adNetworkAs<AdMob>("admob");
    admob->init("app", [](const AdEvent&) {});
    rt.stepFrame();
    admob->load("banner", "unit/1");
    rt.advance(AdStandIn::kDesktopFillMs + 20);
    admob->show("banner");

    struct Case {
        const char* name;
        double band;
        bool inBand;
        double top;  // the banner's top edge
    } cases[] = {
        {"no band: over the canvas's bottom edge", 0, false, 1180},
        {"a band of just the banner", 100, true, 1280},
        {"a 9:19.5 phone's band: at its foot", 280, true, 1460},
        {"a band a sliver short: below the canvas all the same", 99.7, true, 1280},
        {"back to none", 0, false, 1180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt.setBand(c.band);
        rt.stepFrame();
        EXPECT_EQ(rt.band(), c.band);
        DisplayObject* body = rt.stage().root().findById("adBannerBody");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(rt.bandLayer().findById("adBannerBody") != nullptr, c.inBand);
        EXPECT_EQ(rt.systemLayer().findById("adBannerBody") != nullptr, !c.inBand);
        const Bounds at = body->contentBounds();
        EXPECT_NEAR(at.xMin, 40, 1e-9);
        EXPECT_NEAR(at.width(), 640, 1e-9);
        EXPECT_NEAR(at.height(), 100, 1e-9);
        EXPECT_NEAR(at.yMin, c.top, 1e-9);
        EXPECT_EQ(rt.stage().root().findById("band") != nullptr, c.band > 0);

        const int taps = buttonTaps, touches = gameTouches, belowBefore = belowTaps;
        rt.tap(360, at.yMin + 50);  // on the banner: its own
        EXPECT_EQ(buttonTaps, taps);
        EXPECT_EQ(gameTouches, touches);
        EXPECT_EQ(belowTaps, belowBefore);
        rt.tap(360, 1190);  // the game's button just above the banner's place in the band
        EXPECT_EQ(buttonTaps, taps + (c.inBand ? 1 : 0));
        if (c.band > 0) {
            rt.tap(20, 1290);  // the band beside the banner: nothing of the game answers there
            EXPECT_EQ(belowTaps, belowBefore);
        }
    }
    // A full-screen advert covers the whole screen: over the canvas it lies above the banner; the
    // band, which its page does not reach, hides the banner meanwhile.
    admob->load("interstitial", "unit/2");
    rt.advance(AdStandIn::kDesktopFillMs + 20);
    for (double band : {0.0, 100.0}) {
        SCOPED_TRACE(band);
        rt.setBand(band);
        admob->show("interstitial");
        rt.stepFrame();
        ASSERT_NE(rt.systemLayer().findById("adFullScreen"), nullptr);
        DisplayObject* banner = rt.stage().root().findById("adBanner");
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->visibleOnCanvas(), band == 0);
        rt.adScreen().close(rt.now());
        rt.stepFrame();
        EXPECT_TRUE(rt.stage().root().findById("adBanner")->visibleOnCanvas());
        admob->load("interstitial", "unit/2");
        rt.advance(AdStandIn::kDesktopFillMs + 20);
    }
    admob->hide();
    rt.stepFrame();
    EXPECT_EQ(rt.stage().root().findById("adBanner"), nullptr);
    rt.setBand(-5);  // nonsense from an output is no band
    EXPECT_EQ(rt.band(), 0);
}

// Tests and driven runs leave the backends empty: recording forms and the game's four scripted networks.
TEST(Runtime, EmptyBackendsGiveTheRecordingFormsAndTheFourScriptedNetworks) {
    Runtime rt;
    EXPECT_NE(dynamic_cast<RecordingToasts*>(&rt.toasts()), nullptr);
    EXPECT_NE(dynamic_cast<RecordingNotifications*>(&rt.notifications()), nullptr);
    EXPECT_NE(dynamic_cast<RecordingStorePopup*>(&rt.storePopup()), nullptr);
    EXPECT_NE(dynamic_cast<RecordingSystemSwitches*>(&rt.switches()), nullptr);
    EXPECT_NE(dynamic_cast<RecordingInstallReporter*>(&rt.installReporter()), nullptr);
    EXPECT_EQ(rt.adNetworkNames(), (std::vector<std::string>{"admob", "applovin", "chartboost", "vungle"}));
    EXPECT_EQ(rt.adNetwork("house"), nullptr);
    for (const auto& name : rt.adNetworkNames()) {
        auto* net = dynamic_cast<AdStandIn*>(rt.adNetwork(name));
        ASSERT_NE(net, nullptr) << name;
        EXPECT_EQ(net->form(), AdStandIn::Form::Scripted);
        EXPECT_EQ(rt.adNetwork(name)->name(), name);
    }
    std::vector<std::string> heard;
    auto note = [&](const AdEvent& e) {
        // Phase and type are joined without a space, hence "loadedinterstitial". An empty provider
        // leaves two spaces in a row, as in "chartboost  init".
        heard.push_back(e.name + " " + e.provider + " " + e.phase + e.type);
    };
    rt.adNetworkAs<AdMob>("admob")->init("a", note);
    // Loading right after init, with no frame between, is accepted: both events arrive in the
    // single step below, in the order they were asked for.
    rt.adNetworkAs<AdMob>("admob")->load("interstitial", "unit");
    rt.adNetworkAs<AppLovin>("applovin")->init("key", false, note);
    rt.adNetworkAs<Chartboost>("chartboost")->init("c", "signature", note);
    rt.adNetworkAs<GenericAds>("vungle")->init("vungle", "v", note);
    rt.stepFrame();  // in name order, each in its own words
    EXPECT_EQ(heard, (std::vector<std::string>{"adsRequest admob init", "adsRequest admob loadedinterstitial",
                                               "adsRequest applovin init", "chartboost  init",
                                               "adsRequest vungle cachedAdAvailable"}));

    // The static cast relies on the dynamic_cast check of the same service at the top of this
    // test.
    auto& toasts = static_cast<RecordingToasts&>(rt.toasts());
    // Moves the clock away from zero, so that a time stamp left at 0 could not pass the last
    // check.
    rt.advance(500);
    rt.toasts().show("Options Button Tapped", 1000);
    ASSERT_EQ(toasts.shown().size(), 1u);
    EXPECT_DOUBLE_EQ(toasts.shown()[0].shownAtMs, rt.now());  // stamped with the runtime clock
}
