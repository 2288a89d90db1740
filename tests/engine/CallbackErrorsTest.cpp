// A callback that throws in the middle of a sweep: the sweep still runs the others exactly once,
// keeps its own books (fired, cancelled, added during the sweep) and hands the exception on after.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/AppEvents.h"
#include "engine/core/FrameTicks.h"
#include "engine/core/ListenerList.h"
#include "engine/core/Timers.h"
#include "engine/core/Tweens.h"

using namespace engine;

namespace {

using Reported = std::vector<std::pair<std::string, std::string>>;  // where, what()

struct Core {
    TimerManager timers;
    TweenManager tweens;
    FrameTicks frames;
    AppEvents events;
    TweenValue value;
    std::vector<Subscription> subscriptions;
    std::vector<int> log;
    Reported reported;
    double now = 0;
    Core() {
        const CallbackErrorHandler onError = [this](std::exception_ptr e, const std::string& where) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                reported.emplace_back(where, x.what());
            }
        };
        timers.setErrorHandler(onError);
        tweens.setErrorHandler(onError);
        frames.setErrorHandler(onError);
        events.setErrorHandler(onError);
    }
    // The callback numbered n: notes itself, and the second one throws.
    std::function<void()> callback(int n) {
        return [this, n] {
            log.push_back(n);
            if (n == 2) throw std::runtime_error("callback 2 failed");
        };
    }
};

struct Sweep {
    const char* name;
    const char* where;
    bool repeats;                        // its callbacks run again on every sweep (ticks, events), not once
    std::function<void(Core&)> arrange;  // registers callbacks 1, 2 and 3
    std::function<void(Core&)> sweep;    // runs one sweep, 100 ms after the last
};

const Sweep kSweeps[] = {
    {"Timers", "timer", false,
     [](Core& c) {
         for (int n = 1; n <= 3; ++n) c.timers.after(0, 10.0 * n, [cb = c.callback(n)](auto&) { cb(); });
     },
     [](Core& c) { c.timers.update(c.now += 100); }},
    {"TweenCompletions", "tween", false,
     [](Core& c) {
         for (int n = 1; n <= 3; ++n)
             c.tweens.to(c.value, {.x = 1.0}, {.time = 10, .onComplete = c.callback(n)}, 0);
     },
     [](Core& c) { c.tweens.update(c.now += 100); }},
    {"SequenceCalls", "tween", false,
     [](Core& c) {
         c.tweens.sequence(c.value, 0).call(c.callback(1)).call(c.callback(2)).wait(10).call(c.callback(3));
     },
     [](Core& c) { c.tweens.update(c.now += 100); }},
    {"FrameTicks", "frame tick", true,
     [](Core& c) {
         for (int n = 1; n <= 3; ++n)
             c.subscriptions.push_back(c.frames.add([cb = c.callback(n)](const FrameEvent&) { cb(); }));
     },
     [](Core& c) { c.frames.tick(c.now += 100); }},
    {"AppEvents", "app event \"adListener\"", true,
     [](Core& c) {
         for (int n = 1; n <= 3; ++n)
             c.subscriptions.push_back(
                 c.events.on<int>("adListener", [cb = c.callback(n)](const int&) { cb(); }));
     },
     [](Core& c) { c.events.emit("adListener", 7); }},
};

class ThrowingCallback : public ::testing::TestWithParam<Sweep> {};

TEST_P(ThrowingCallback, TheOthersRunOnceAndTheErrorIsHandedOnAfterTheSweep) {
    const Sweep& s = GetParam();
    Core c;
    s.arrange(c);
    s.sweep(c);
    EXPECT_EQ(c.log, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c.reported, (Reported{{s.where, "callback 2 failed"}}));
    s.sweep(c);  // nothing is left half done: once-only callbacks stay done, the others run again
    if (s.repeats) {
        EXPECT_EQ(c.log, (std::vector<int>{1, 2, 3, 1, 2, 3}));
        EXPECT_EQ(c.reported.size(), 2u);
    } else {
        EXPECT_EQ(c.log, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(c.reported.size(), 1u);
        EXPECT_EQ(c.timers.pendingCount() + c.tweens.size(), 0u);  // nothing left behind
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, ThrowingCallback, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThrowingCallback, WithoutAHandlerTheFirstErrorComesOutOnceTheSweepIsDone) {
    TimerManager tm;
    std::vector<std::string> log;
    tm.after(0, 10, [&](auto&) { log.push_back("a"), throw std::runtime_error("a"); });
    tm.after(0, 20, [&](auto&) { log.push_back("b"), throw std::logic_error("b"); });
    tm.after(0, 30, [&](auto&) { log.push_back("c"); });
    EXPECT_THROW(tm.update(100), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    // The sweep is over: a timer made now joins the list at once and fires on the next update.
    tm.after(100, 0, [&](auto&) { log.push_back("d"); });
    EXPECT_EQ(tm.pendingCount(), 1u);
    tm.update(101);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(ThrowingCallback, WhatATimerDidBeforeItThrewStands) {
    Core c;
    std::vector<std::string> log;
    Timer third;
    Timer repeating = c.timers.every(0, 10, 0, [&](const TimerEvent& e) {
        log.push_back("repeat " + std::to_string(e.count));
        if (e.count == 1) {
            third.cancel();  // cancelled in the sweep: not fired
            c.timers.after(c.now, 0, [&](auto&) { log.push_back("added"); });  // waits for the next sweep
            throw std::runtime_error("repeat failed");
        }
    });
    third = c.timers.after(0, 10, [&](auto&) { log.push_back("third"); });
    c.timers.update(c.now = 10);
    EXPECT_EQ(log, (std::vector<std::string>{"repeat 1"}));
    EXPECT_EQ(third.state(), TimerState::Cancelled);
    EXPECT_TRUE(repeating.isPending());  // a repeating timer that threw repeats
    EXPECT_EQ(c.timers.pendingCount(), 2u);
    c.timers.update(c.now = 20);
    EXPECT_EQ(log, (std::vector<std::string>{"repeat 1", "added", "repeat 2"}));  // in due order
    EXPECT_EQ(c.reported, (Reported{{"timer", "repeat failed"}}));
}

TEST(ThrowingCallback, AListenerListLeftByAThrowStaysWhole) {
    // A list walked without a catch of its own (the key listeners): the throw ends the walk, but
    // what was removed during it is swept and later walks and additions behave.
    ListenerList<void()> list;
    std::vector<std::string> log;
    Subscription second;
    auto first = list.add([&] {
        log.push_back("first");
        second.reset();
        throw std::runtime_error("first");
    });
    second = list.add([&] { log.push_back("second"); });
    auto third = list.add([&] { log.push_back("third"); });
    EXPECT_THROW(list.forEach([](auto& fn) { fn(); }), std::runtime_error);
    EXPECT_EQ(list.size(), 2u);
    first.reset();
    auto fourth = list.add([&] { log.push_back("fourth"); });  // not a walk's addition: runs at once
    list.forEach([](auto& fn) { fn(); });
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "fourth"}));
}

}  // namespace
