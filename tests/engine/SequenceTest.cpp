/*
 * Checks sequences: chains of moves, waits and calls that a tween manager runs one after another.
 * Each test builds a chain from the frame clock's current time, lets Frames step the manager, and
 * then compares target values, call counts and the number of tweens left. Later tests cover
 * looping, long frames and chains that must end early because their target, owner or handle gave
 * them up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tweens.h"

using namespace engine;

namespace {

// A manager stepped in exact 1000/60 ms frames, as the runtime steps it.
struct Frames {
    TweenManager tweens;
    double now = 0;
    void run(double ms) {
        // run(50) makes three frames, at about 16.7, 33.3 and 50 ms. The 1e-9 slack keeps the last
        // one when the summed thirds land a hair past the end. A remainder shorter than a frame is
        // not stepped, so now stays on the last whole frame.
        const double end = now + ms;
        while (now + 1000.0 / 60 <= end + 1e-9) tweens.update(now += 1000.0 / 60);
    }
};

TEST(Sequence, StepsRunInOrderEachFromWhereTheLastLeftIt) {
    Frames f;
    TweenValue v;
    std::vector<std::string> log;
    f.tweens.sequence(v, f.now)
        .to({.x = 100.0}, 100)
        .call([&] { log.push_back("at " + std::to_string(int(v.value))); })
        .wait(200)
        .to({.x = 40.0}, 100)
        .call([&] { log.push_back("back to " + std::to_string(int(v.value))); });
    f.run(50);
    EXPECT_NEAR(v.value, 50, 10);  // halfway through the first move
    // The clock reaches 250 ms here: the move ended at 100 and the wait lasts until 300. The next
    // run goes to 450, past the second move's end at 400.
    f.run(200);
    EXPECT_EQ(v.value, 100);  // resting during the wait
    f.run(200);
    EXPECT_EQ(v.value, 40);
    EXPECT_EQ(log, (std::vector<std::string>{"at 100", "back to 40"}));
    EXPECT_EQ(f.tweens.size(), 0u);  // finished and gone
}

TEST(Sequence, ParallelMovesEndTogetherAndTheLongestSetsThePace) {
    Frames f;
    TweenValue a, b;
    bool done = false;
    // The call waits for the longer move: a arrives at 100 ms and b at 300, so it has not run at
    // 150 but has at 350.
    f.tweens.sequence(a, f.now).to({.x = 10.0}, 100).parallel(b, {.x = 10.0}, 300).call([&] { done = true; });
    f.run(150);
    EXPECT_EQ(a.value, 10);
    EXPECT_LT(b.value, 10);
    EXPECT_FALSE(done);
    f.run(200);
    EXPECT_EQ(b.value, 10);
    EXPECT_TRUE(done);
}

TEST(Sequence, LoopsCountedOrForeverWithoutDrift) {
    Frames f;
    TweenValue v;
    int calls = 0, forever = 0;
    // loop(3) means three passes in all, not three repeats after the first.
    f.tweens.sequence(v, f.now).wait(100).call([&] { ++calls; }).loop(3);
    TweenValue w;
    TweenHandle h = f.tweens.sequence(w, f.now, "looks").wait(250).call([&] { ++forever; }).loop().handle();
    // The fortieth beat is due at 10000 ms; the extra 20 ms leave room for it even if a frame
    // lands just short.
    f.run(10020);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(forever, 40);  // 10 s of 250 ms beats: the frames' rounding never adds up
    EXPECT_TRUE(h.running());
    f.tweens.cancelTag("looks");
    f.run(1000);
    EXPECT_EQ(forever, 40);
    EXPECT_FALSE(h.running());
}

TEST(Sequence, ALongFrameRunsEveryStepItCovers) {
    Frames f;
    TweenValue v;
    std::vector<int> seen;
    f.tweens.sequence(v, f.now).to({.x = 10.0}, 50).call([&] { seen.push_back(1); }).wait(50).call([&] {
        seen.push_back(2);
    });
    // The move ends at 50 ms and the wait at 100, both inside this update, so both calls run in
    // it, in chain order.
    f.tweens.update(f.now += 500);  // one frame of half a second
    EXPECT_EQ(v.value, 10);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(Sequence, EndsSilentlyWithItsTargetItsOwnerOrACancelFromItsOwnCall) {
    Frames f;
    int calls = 0;
    {
        auto target = std::make_unique<TweenValue>();
        f.tweens.sequence(*target, f.now).wait(100).call([&] { ++calls; });
        target.reset();  // the target goes: so does the sequence, without its call
    }
    auto owner = std::make_shared<const int>(0);
    TweenValue v;
    f.tweens.sequence(v, f.now, {}, owner).wait(100).call([&] { ++calls; });
    // This drops the test's only reference. The manager must not keep the owner alive itself, or
    // the call would still run.
    owner.reset();
    TweenValue u;
    // Declared first because the call captures it by reference; it is assigned before any frame
    // runs. The cancel must also hold back the next call, due in the same frame.
    TweenHandle self;
    self = f.tweens.sequence(u, f.now).call([&] { self.cancel(); }).call([&] { ++calls; }).handle();
    f.run(500);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(f.tweens.size(), 0u);
}

TEST(Sequence, AChainThatTakesNoTimeRunsOnceAFrame) {
    Frames f;
    TweenValue v;
    int calls = 0;
    // No step here uses up time, so looping until the frame's time is spent would never end. One
    // pass a frame gives five calls in five frames.
    f.tweens.sequence(v, f.now).call([&] { ++calls; }).loop();
    f.run(1000.0 / 60 * 5);
    EXPECT_EQ(calls, 5);
}

}  // namespace
