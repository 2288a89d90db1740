#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Every listener list of the engine under the one rule: one added during a dispatch waits for the
// next; one removed during a dispatch is not called after its removal; one whose owner ended is
// never called again.
struct ListCase {
    const char* name;
    // Registers a listener that calls `fn` on every dispatch, owned by `owner` when given.
    std::function<Subscription(Runtime&, std::function<void()> fn, std::weak_ptr<const void> owner)> add;
    std::function<void(Runtime&)> dispatch;
};

class EveryList : public ::testing::TestWithParam<ListCase> {};

TEST_P(EveryList, AddsWaitRemovalsTakeEffectAtOnceOwnersEndTheirListeners) {
    const ListCase& c = GetParam();
    Runtime rt;
    std::vector<std::string> heard;
    Subscription second, late;
    auto first = c.add(rt,
                       [&] {
                           heard.push_back("first");
                           second.reset();  // later in this same dispatch: must not be called
                           if (!late.active()) late = c.add(rt, [&] { heard.push_back("late"); }, {});
                       },
                       {});
    second = c.add(rt, [&] { heard.push_back("second"); }, {});
    auto owner = std::make_shared<const int>(0);
    c.add(
         rt, [&] { heard.push_back("owned"); }, owner)
        .release();
    c.dispatch(rt);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "owned"}));
    heard.clear();
    owner.reset();
    c.dispatch(rt);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
    heard.clear();
    first.reset();
    late.reset();
    c.dispatch(rt);
    EXPECT_TRUE(heard.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EveryList,
    ::testing::Values(ListCase{"FrameTicks",
                               [](Runtime& rt, std::function<void()> fn, std::weak_ptr<const void> o) {
                                   return rt.frames().add([fn](const FrameEvent&) { fn(); }, o);
                               },
                               [](Runtime& rt) { rt.stepFrame(); }},
                      ListCase{"AppEvents",
                               [](Runtime& rt, std::function<void()> fn, std::weak_ptr<const void> o) {
                                   return rt.events().on<int>(
                                       "adListener", [fn](const int&) { fn(); }, o);
                               },
                               [](Runtime& rt) { rt.events().emit("adListener", 1); }},
                      ListCase{"Lifecycle",
                               [](Runtime& rt, std::function<void()> fn, std::weak_ptr<const void> o) {
                                   return rt.lifecycle().addListener([fn](LifecycleEvent) { fn(); }, o);
                               },
                               [](Runtime& rt) { rt.lifecycle().resume(); }},
                      ListCase{"UnhandledErrors",
                               [](Runtime& rt, std::function<void()> fn, std::weak_ptr<const void> o) {
                                   return rt.errors().addListener(
                                       [fn](const UnhandledError&) { return fn(), false; }, o);
                               },
                               [](Runtime& rt) {
                                   rt.errors().report({"boom", ""});
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scope, EverythingRegisteredThroughItEndsWithIt) {
    Runtime rt;
    Scope scope;
    TweenValue v;
    int fired = 0;
    Timer once = rt.after(scope, 100, [&](const TimerEvent&) { ++fired; });
    rt.every(scope, 50, 0, [&](const TimerEvent&) { ++fired; });
    rt.tween(scope, v, {.x = 10.0}, {.time = 100, .onComplete = [&] { ++fired; }});
    rt.sequence(scope, v).wait(100).call([&] { ++fired; });
    rt.onFrame(scope, [&](const FrameEvent&) { ++fired; });
    rt.onKey(scope, [&](const std::string&) { return ++fired, true; });
    rt.onLifecycle(scope, [&](LifecycleEvent) { ++fired; });
    rt.on<int>(scope, "adListener", [&](const int&) { ++fired; });
    rt.stepFrame();
    EXPECT_EQ(fired, 1);  // the frame tick; the rest are still to come
    EXPECT_TRUE(once.isPending());
    scope.end();
    EXPECT_EQ(once.state(), TimerState::Cancelled);  // at once, not at the next sweep
    rt.advance(1000);
    EXPECT_FALSE(rt.key("back"));
    rt.suspend();
    rt.events().emit("adListener", 1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(rt.timers().pendingCount(), 0u);
    EXPECT_EQ(rt.tweens().size(), 0u);
}

TEST(Scope, ChildrenEndWithTheirParentAndRenewOnTheirOwn) {
    Runtime rt;
    Scope parent;
    Scope child(parent);
    int spin = 0, next = 0;
    rt.after(child, 100, [&](const TimerEvent&) { ++spin; });
    child.renew();  // the next spin: what the last one scheduled never fires
    rt.after(child, 100, [&](const TimerEvent&) { ++next; });
    rt.advance(200);
    EXPECT_EQ(spin, 0);
    EXPECT_EQ(next, 1);
    rt.after(child, 100, [&](const TimerEvent&) { ++next; });
    parent.end();
    EXPECT_FALSE(child.alive());
    rt.advance(200);
    EXPECT_EQ(next, 1);
    Scope late(parent);  // born of an ended scope: ended from the start
    EXPECT_FALSE(late.alive());
}

}  // namespace
