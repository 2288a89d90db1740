// Errors that game callbacks let out, caught by the loop: reported through errors() with what() and
// where; a handled report lets the game play on, an unhandled one ends it once the frame is done.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Records each report and answers it with `handled`. The listener keeps a pointer to this object,
// so a Reports must stay where it was constructed. `sub` is declared last and so destroyed first,
// while `seen` still exists.
struct Reports {
    std::vector<UnhandledError> seen;
    bool handled = true;
    Subscription sub;
    explicit Reports(Runtime& rt) {
        // The comma records the error first, then returns `handled` as it stands at that call, so
        // a test can change the answer after construction.
        sub = rt.errors().addListener([this](const UnhandledError& e) { return seen.push_back(e), handled; });
    }
};

struct Source {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* where;  // as the trace names it
    // Arranges a callback that throws `error` when `go` (one frame, or a call into the runtime) runs.
    std::function<void(Runtime&, std::function<void()> thrower, std::vector<Subscription>&)> arrange;
    std::function<void(Runtime&)> go;
};

const Source kSources[] = {
    {"Timer", "[timer]",
     [](Runtime& rt, auto thrower, auto&) { rt.after(0, [thrower](auto&) { thrower(); }); },
     [](Runtime& rt) { rt.stepFrame(); }},
    {"TweenCompletion", "[tween]",
     [](Runtime& rt, auto thrower, auto&) {
         Rect& r = newRect(rt.sceneLayer(), 0, 0, 10, 10);
         // 1 ms is shorter than a frame (about 16.7 ms), so the single stepFrame() in `go` already
         // completes the tween.
         rt.tween(r, {.alpha = 0.5}, {.time = 1, .onComplete = thrower});
     },
     [](Runtime& rt) { rt.stepFrame(); }},
    {"FrameTick", "[frame tick]",
     [](Runtime& rt, auto thrower, auto& subs) {
         subs.push_back(rt.frames().add([thrower, done = false](const FrameEvent&) mutable {
             // The tick runs every frame, but the error must come once. exchange() sets the flag
             // before the throw, so the next frame passes quietly.
             if (!std::exchange(done, true)) thrower();
         }));
     },
     [](Runtime& rt) { rt.stepFrame(); }},
    {"AppEventFromATimer", "[app event \"adListener\"]",
     [](Runtime& rt, auto thrower, auto& subs) {
         subs.push_back(rt.events().on<int>("adListener", [thrower](const int&) { thrower(); }));
         // Two callbacks are nested here, the timer's and the event's. The trace is expected to
         // open with the event, the inner one that threw.
         rt.after(0, [&rt](auto&) { rt.events().emit("adListener", 1); });
     },
     [](Runtime& rt) { rt.stepFrame(); }},
    {"Touch", "[touch]",
     [](Runtime& rt, auto thrower, auto&) {
         // A rect is placed by its centre, so this one spans -50 to 50 on each axis, and the touch
         // at 50, 50 lands on its corner.
         newRect(rt.sceneLayer(), 0, 0, 100, 100).onTouch([thrower](const TouchEvent&) -> bool {
             thrower();
             return true;
         });
     },
     [](Runtime& rt) { rt.touch(TouchPhase::Began, 50, 50); }},
    {"KeyListener", "[key]",
     [](Runtime& rt, auto thrower, auto& subs) {
         subs.push_back(rt.addKeyListener([thrower](const std::string&) -> bool {
             thrower();
             return true;
         }));
     },
     [](Runtime& rt) { rt.key("back"); }},
    {"LifeCycleListener", "[life-cycle listener \"applicationSuspend\"]",
     [](Runtime& rt, auto thrower, auto& subs) {
         // Nothing resumes the runtime afterwards, so this row also expects frames and timers to
         // run on after suspend().
         subs.push_back(rt.lifecycle().addListener([thrower](auto) { thrower(); }));
     },
     [](Runtime& rt) { rt.suspend(); }},
};

class LoopCatches : public ::testing::TestWithParam<Source> {};

TEST_P(LoopCatches, AHandledErrorIsReportedOnceAndTheGamePlaysOn) {
    const Source& s = GetParam();
    Runtime rt;
    Reports reports(rt);
    // Keeps the listeners registered beyond `arrange`. Declared after `rt`, so they are released
    // before the runtime goes.
    std::vector<Subscription> subs;
    s.arrange(
        rt, [] { throw std::out_of_range("reel 9 of 5"); }, subs);
    int ticks = 0;
    auto counter = rt.frames().add([&](const FrameEvent&) { ++ticks; });
    EXPECT_NO_THROW(s.go(rt));
    ASSERT_EQ(reports.seen.size(), 1u);
    EXPECT_EQ(reports.seen[0].message, "reel 9 of 5");
    // rfind with position 0 matches only at the start, so the label must head the trace; whatever
    // follows it is left open.
    EXPECT_EQ(reports.seen[0].stackTrace.rfind("\nstack traceback:\n\t" + std::string(s.where), 0), 0u)
        << reports.seen[0].stackTrace;
    // The loop carries on: frames run, timers fire, and the error is not heard of again.
    bool later = false;
    rt.after(100, [&](auto&) { later = true; });
    // Counted from here because some sources step a frame in `go` and others, such as touch and
    // key, do not.
    const int before = ticks;
    rt.advance(200);
    EXPECT_TRUE(later);
    // 200 ms at 60 frames a second is 12 frames.
    EXPECT_EQ(ticks, before + 12);
    EXPECT_EQ(reports.seen.size(), 1u);
}

// The prefix names this suite Callbacks/LoopCatches, which keeps it apart from the plain
// LoopCatches tests below.
INSTANTIATE_TEST_SUITE_P(Callbacks, LoopCatches, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoopCatches, AnErrorNobodyHandlesEndsTheGameOnceItsFrameIsDone) {
    Runtime rt;
    Reports reports(rt);
    reports.handled = false;  // a listener that only looks (the debug toast)
    std::vector<std::string> log;
    rt.after(0, [&](auto&) { log.push_back("first"), throw std::runtime_error("boom"); });
    rt.after(0, [&](auto&) { log.push_back("second"); });
    auto tick = rt.frames().add([&](const FrameEvent&) { log.push_back("tick"); });
    // 1000 ms would be 60 frames; the error leaves advance() after the first, still with its
    // original type.
    EXPECT_THROW(rt.advance(1000), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "tick"}));  // the frame ran whole
    EXPECT_EQ(rt.frameCount(), 1u);                                         // and was the last
    EXPECT_EQ(reports.seen.size(), 1u);
}

TEST(LoopCatches, AScreenThatThrowsAsItIsCreatedLeavesSceneChangesWorking) {
    struct Broken : Scene {
        void create(const SceneParams&) override { throw std::runtime_error("machine file missing"); }
    };
    struct Fine : Scene {};
    Runtime rt;
    Reports reports(rt);
    rt.scenes().registerScene("broken", [] { return std::make_unique<Broken>(); });
    rt.scenes().registerScene("fine", [] { return std::make_unique<Fine>(); });
    rt.after(0, [&](auto&) {
        rt.scenes().gotoScene("broken");
        rt.scenes().gotoScene("fine");  // queued behind it: served on the next change
    });
    // The change to "broken" is served within this frame, and create() throws there; "fine" has to
    // wait for the next stepFrame().
    rt.stepFrame();
    ASSERT_EQ(reports.seen.size(), 1u);
    EXPECT_EQ(reports.seen[0].message, "machine file missing");
    rt.stepFrame();
    ASSERT_NE(rt.scenes().currentScene(), nullptr);
    EXPECT_EQ(rt.scenes().currentScene()->name(), "fine");
}

TEST(LoopCatches, ANotificationListenerThatThrowsLosesNoOtherNotification) {
    Runtime rt;
    Reports reports(rt);
    rt.wallClock().set(1767225600);
    std::vector<std::string> delivered;
    rt.notifications().setListener([&](const Notification& n) {
        delivered.push_back(n.alertText);
        if (n.alertText == "first") throw std::runtime_error("gift lost");
    });
    for (const char* text : {"first", "second"}) rt.notifications().schedule(0, text);
    // Due at 1767225660, so the direct deliverDue() call below leaves it waiting.
    rt.notifications().schedule(60, "third");
    // The driver's `notify` delivers outside a frame; the frame delivers the rest when due.
    EXPECT_EQ(rt.notifications().deliverDue(1767225600), 2);
    // Moves the wall clock to 1767225661, one second past the third one's due time.
    rt.advance(61000);
    EXPECT_EQ(delivered, (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_EQ(reports.seen.size(), 1u);
    EXPECT_EQ(reports.seen[0].message, "gift lost");
    EXPECT_EQ(reports.seen[0].stackTrace.rfind("\nstack traceback:\n\t[notification]", 0), 0u);
}

TEST(LoopCatches, AnErrorOfNoStandardKindHasAFixedMessage) {
    Runtime rt;
    Reports reports(rt);
    // An int has no what() to take a message from.
    rt.after(0, [](auto&) { throw 42; });
    rt.stepFrame();
    ASSERT_EQ(reports.seen.size(), 1u);
    EXPECT_EQ(reports.seen[0].message, "unknown error (not a std::exception)");
}

TEST(LoopCatches, AListenerThatThrowsWhileReportingCountsAsNotHandling) {
    Runtime rt;
    // Registered ahead of `reports`, and held in a variable so that it stays subscribed while the
    // error is reported.
    auto broken =
        rt.errors().addListener([](const UnhandledError&) -> bool { throw std::runtime_error("no"); });
    Reports reports(rt);
    rt.after(0, [](auto&) { throw std::runtime_error("boom"); });
    EXPECT_NO_THROW(rt.stepFrame());
    // One entry means that the listener's own "no" is not reported as a second error, and that its
    // throw does not keep "boom" from the next listener, whose true answer lets the frame return
    // normally.
    ASSERT_EQ(reports.seen.size(), 1u);
    EXPECT_EQ(reports.seen[0].message, "boom");
}

}  // namespace
