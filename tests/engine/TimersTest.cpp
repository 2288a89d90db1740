/*
 * Checks a timer manager that is told the time instead of reading a clock. after makes a one-shot
 * timer and every a repeating one, both from a current time and a delay; update(t) then fires what
 * is due by t. Callbacks write to a log or counter, and the returned Timer handles are used to
 * cancel and to read state and fire count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Timers.h"

using namespace engine;

TEST(Timers, FireInDueOrderWithTiesByCreation) {
    TimerManager tm;
    std::vector<std::string> log;
    // Created first but due last. A single update to 50 covers all three, so the log shows due
    // time deciding first and creation order only between the two timers at 10.
    tm.after(0, 30, [&](auto&) { log.push_back("c30"); });
    tm.after(0, 10, [&](auto&) { log.push_back("a10"); });
    tm.after(0, 10, [&](auto&) { log.push_back("b10"); });
    tm.update(5);
    EXPECT_TRUE(log.empty());
    tm.update(50);
    EXPECT_EQ(log, (std::vector<std::string>{"a10", "b10", "c30"}));
}

TEST(Timers, RepeatCountsAndStates) {
    TimerManager tm;
    int fired = 0;
    std::vector<int> counts;
    // A count of 3 ends the timer after its third firing, while 0 repeats until cancelled. e.count
    // is already 1 on the first firing.
    Timer three = tm.every(0, 100, 3, [&](const TimerEvent& e) { counts.push_back(e.count); });
    Timer endless = tm.every(0, 100, 0, [&](auto&) { ++fired; });
    for (double t = 100; t <= 1000; t += 100) tm.update(t);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(three.state(), TimerState::Fired);
    EXPECT_EQ(three.fireCount(), 3);
    EXPECT_EQ(fired, 10);
    EXPECT_TRUE(endless.isPending());
    endless.cancel();
    tm.update(1100);
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(endless.state(), TimerState::Cancelled);
    EXPECT_EQ(tm.pendingCount(), 0u);
}

TEST(Timers, CancellingOneLeavesTheOthers) {
    TimerManager tm;
    int a = 0, b = 0;
    Timer ta = tm.after(0, 10, [&](auto&) { ++a; });
    Timer tb = tm.after(0, 10, [&](auto&) { ++b; });
    // Copies of a Timer refer to the same timer, so cancelling the copy shows in ta as well.
    Timer copy = ta;
    copy.cancel();
    tm.update(20);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ta.state(), TimerState::Cancelled);
    EXPECT_EQ(tb.state(), TimerState::Fired);
    tb.cancel();  // cancelling a fired timer changes nothing
    EXPECT_EQ(tb.state(), TimerState::Fired);
    // A handle that was never given a timer reads as cancelled, so its state can be asked without
    // a check.
    EXPECT_EQ(Timer().state(), TimerState::Cancelled);
}

TEST(Timers, CallbackMayCancelAnotherDueInTheSameSweep) {
    TimerManager tm;
    std::vector<std::string> log;
    // Assigned before update runs the callback that captures it. Both timers are due by 30, so
    // cancellation has to be checked right before each firing, not just when the due ones are
    // gathered.
    Timer second;
    tm.after(0, 10, [&](auto&) {
        log.push_back("first");
        second.cancel();
    });
    second = tm.after(0, 20, [&](auto&) { log.push_back("second"); });
    tm.update(30);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_EQ(second.state(), TimerState::Cancelled);
}

TEST(Timers, TimersCreatedInACallbackWaitForTheNextUpdate) {
    TimerManager tm;
    std::vector<std::string> log;
    tm.after(0, 10, [&](auto&) {
        log.push_back("outer");
        // A delay of 0 at time 10 is due at once, yet it waits for the next update. Otherwise a
        // callback that kept making such timers could hold one update forever.
        tm.after(10, 0, [&](auto&) { log.push_back("inner"); });
        Timer gone = tm.after(10, 0, [&](auto&) { log.push_back("cancelled inner"); });
        gone.cancel();
    });
    tm.update(10);
    EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
    tm.update(11);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

TEST(Timers, RepeatingTimerCancelsItselfFromItsCallback) {
    TimerManager tm;
    Timer self;
    int n = 0;
    self = tm.every(0, 10, 0, [&](auto&) {
        // The firing that cancels still counts, so fireCount is 2 and the updates from 30 to 100
        // add nothing.
        if (++n == 2) self.cancel();
    });
    for (double t = 10; t <= 100; t += 10) tm.update(t);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(self.fireCount(), 2);
}
