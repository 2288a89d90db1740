// A long session on the shipped machine: tens of thousands of spins with everything they bring (the
// minigame every hundredth spin and from its icon, level-ups and their gifts, free spins, big-win
// celebrations), played by someone who answers every screen at once. What the game keeps while it
// plays must stop growing: every record kept for the log, the driver or a test is capped, the display
// tree at rest is the same size however long the game has run, and nothing a spin or a minigame
// registers outlives it. This is the session that once grew by a megabyte every thousand spins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Events.h"
#include "app/Screens.h"
#include "engine/net/ScriptedHttpClient.h"
#include "tests/scenario/MinigameMachine.h"

namespace {

using namespace scenario;

// The sanitizers' build plays some ten times slower: a shorter session, in which the game log and
// the sound record (full after about 2,700 spins) need not have reached their caps by half time.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kHalfSession = 1000;
#else
constexpr int kHalfSession = 10000;
#endif
constexpr bool kCapsFullByHalfTime = kHalfSession >= 3000;

size_t objectsUnder(const engine::DisplayObject& o) {
    size_t n = 1;
    if (auto* g = dynamic_cast<const engine::Group*>(&o))
        for (const auto& child : g->children()) n += objectsUnder(*child);
    return n;
}

// What the game holds, read at rest (no overlay, no spin, nothing in flight).
struct Held {
    size_t logLines = 0, audioEvents = 0, toasts = 0, requests = 0;
    size_t objects = 0, timers = 0, frameListeners = 0, tweens = 0;
    size_t lifecycleListeners = 0, adListeners = 0, countlyListeners = 0;
    bool operator==(const Held&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Held& h) {
    return out << "log " << h.logLines << ", audio " << h.audioEvents << ", toasts " << h.toasts
               << ", requests " << h.requests << ", objects " << h.objects << ", timers " << h.timers
               << ", frame listeners " << h.frameListeners << ", tweens " << h.tweens << ", lifecycle "
               << h.lifecycleListeners << ", ad " << h.adListeners << ", countly " << h.countlyListeners;
}

// A player who taps the spin button whenever the machine is free, plays every minigame by tapping all
// it offers (and swiping through the cut-rope game's ropes), and closes every popup at once.
struct Player {
    Game& g;
    int minigames = 0;
    const slots::Minigame* current = nullptr;
    long frame = 0;

    double spins() const { return g.app.storeTable.get(slots::store::spins); }
    bool atRest() {
        return !g.core->boolean.areReelsSpinning && g.rt.scenes().overlayName().empty() &&
               g.rt.tweens().size() == 0;
    }
    void answer() {
        ++frame;
        const std::string up = g.rt.scenes().overlayName();
        const auto* game = minigameUp(g);
        if (game != current) {
            if (game) ++minigames;
            current = game;
        }
        if (game) {
            if (frame % 5 != 0) return;
            static const char* const kPicks[] = {"wheel",  "card1",  "card2",  "card3",  "card4",  "card5",
                                                 "card6",  "chest1", "chest2", "chest3", "chest4", "chest5",
                                                 "chest6", "chest7", "chest8", "chest9"};
            for (const char* id : kPicks)
                if (engine::DisplayObject* o = g.find(id); o && o->visibleOnCanvas()) g.tapId(id);
            if (up == slots::screens::minigame("cut_rope") && frame % 30 == 0) g.rt.drag(0, 150, 720, 180, 100);
        } else if (up == slots::screens::kLevelUp) {
            if (g.rt.scenes().overlayShown()) g.tapId("levelUpOk");
        } else if (up == slots::screens::kGiftPopup) {
            if (g.rt.scenes().overlayShown()) g.tapId(g.find("giftClosed") ? "giftClosed" : "giftOpened");
        } else if (!up.empty()) {
            if (frame % 60 == 0) g.rt.key("back");  // a celebration, cut short as the device's back key does
        } else if (!g.core->boolean.areReelsSpinning) {
            g.tapId("spinButton");
        }
    }
    // Plays until `count` more spins have been paid for and the machine is at rest again.
    void play(int count) {
        const double until = spins() + count;
        for (long f = 0; f < 100L * 60 * 60 * count && spins() < until; ++f) {
            if (g.app.storeTable.credits() < 1e6) g.app.storeTable.setCredits(1e9);
            answer();
            g.rt.stepFrame();
        }
        ASSERT_GE(spins(), until) << "the machine stopped spinning on '" << g.rt.scenes().overlayName() << "'";
        for (int f = 0; f < 60 * 600 && !atRest(); ++f) {
            answer();
            g.rt.stepFrame();
        }
        ASSERT_TRUE(atRest()) << "'" << g.rt.scenes().overlayName() << "'";
    }
    Held held() {
        Held h;
        h.logLines = g.app.log.lines().size();
        h.audioEvents = g.audio->events().size();
        h.toasts = g.toasts ? g.toasts->shown().size() : 0;
        if (auto* http = dynamic_cast<engine::ScriptedHttpClient*>(&g.rt.http())) h.requests = http->requests().size();
        h.objects = objectsUnder(g.rt.stage().root());
        h.timers = g.rt.timers().pendingCount();
        h.frameListeners = g.rt.frames().size();
        h.tweens = g.rt.tweens().size();
        h.lifecycleListeners = g.rt.lifecycle().listenerCount();
        h.adListeners = g.rt.events().listenerCount(slots::kAdListener);
        h.countlyListeners = g.rt.events().listenerCount(slots::kCountlyListener);
        return h;
    }
};

TEST(LongPlaySoak, WhatTheGameKeepsLevelsOffOverTwentyThousandSpins) {
    FilesInMemory inMemory;
    Game g(withPopupsAndMinigames, MachineSetup{"tarkel"});
    ASSERT_TRUE(g.core && g.core->isBuilt());
    g.rt.random().seed(7);
    Player player{g};
    player.play(1);
    const Held start = player.held();
    player.play(kHalfSession);
    const Held half = player.held();
    player.play(kHalfSession);
    const Held end = player.held();

    // The records stay within their caps (and are full by half time in a session long enough).
    EXPECT_LE(end.logLines, slots::GameLog::kMaxLines);
    EXPECT_LE(end.audioEvents, engine::RecordingAudio::kMaxEvents);
    EXPECT_LE(end.toasts, engine::RecordingToasts::kMaxKept);
    EXPECT_LE(end.requests, engine::ScriptedHttpClient::kMaxRequests);
    Held halfLeft = half, endLeft = end;
    if (kCapsFullByHalfTime) {
        EXPECT_EQ(half.logLines, slots::GameLog::kMaxLines) << half;
        EXPECT_EQ(half.audioEvents, engine::RecordingAudio::kMaxEvents) << half;
    } else {
        halfLeft.logLines = endLeft.logLines = halfLeft.audioEvents = endLeft.audioEvents = 0;
    }
    // Everything held at rest is the same at the end as at half time, and what screens register is
    // what it was after the first spin.
    EXPECT_EQ(halfLeft, endLeft) << "half time: " << half << "\nend: " << end;
    EXPECT_EQ(end.frameListeners, start.frameListeners);
    EXPECT_EQ(end.lifecycleListeners, start.lifecycleListeners);
    EXPECT_EQ(end.adListeners, start.adListeners);
    EXPECT_EQ(end.countlyListeners, start.countlyListeners);
    // The session really was a long one with its minigames.
    EXPECT_GT(player.minigames, 2 * kHalfSession / 100);
}

}  // namespace
