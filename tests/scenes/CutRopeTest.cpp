// The cut-rope game: its prize and contact rules as tables, its world without pictures (layout, the
// cut, every game ending in one of the game's outcomes, the same inputs giving the same game), and
// the overlay over a stand-in machine, played through touches as a player swipes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "app/Events.h"
#include "app/Screens.h"
#include "engine/audio/RecordingAudio.h"
#include "minigames/Minigames.h"
#include "minigames/cut_rope/CutRope.h"
#include "minigames/cut_rope/RopeWorld.h"
#include "tests/scenes/PopupTestSupport.h"
#include "utilities/Format.h"

namespace {

using namespace slots::cut_rope;
using engine::physics::Vec;
using popuptest::Calls;
using popuptest::FakeMachine;
using Event = RopeWorld::Event;

// --- Rules -------------------------------------------------------------------------------------

struct BarrelCase {
    double level;
    int64_t draw;
    double value;
};

TEST(CutRopePrizes, BarrelValuesFollowTheLevelInStepsOfFive) {
    for (BarrelCase c : {BarrelCase{1, 1, 750},
                         {1, 2, 1500},
                         {1, 3, 2250},
                         {1, 4, 3000},
                         {1, 5, 3750},
                         {5, 5, 3750},
                         {6, 1, 1500},
                         {6, 5, 7500},
                         {10, 3, 4500},
                         {11, 1, 2250}}) {
        EXPECT_EQ(barrelValue(c.level, c.draw), c.value) << "level " << c.level << " draw " << c.draw;
    }
    EXPECT_EQ(prizeBase(1), 3);
    EXPECT_EQ(prizeBase(6), 6);
    EXPECT_EQ(kFloorPrize, 250);
    EXPECT_EQ(offScreenPrize(1), 100);
    EXPECT_EQ(offScreenPrize(12), 1200);
}

struct RuleCase {
    const char *a, *b;
    ContactRule rule;
};

TEST(CutRopeContacts, EveryPairOfRolesHasItsRuleInEitherOrder) {
    for (RuleCase c : {RuleCase{"rope", "rope", ContactRule::Nothing},
                       {"rope", "ball", ContactRule::Nothing},
                       {"ball", "barrel", ContactRule::HitCan},
                       {"cut", "rope", ContactRule::Cut},
                       {"ball", "winner", ContactRule::Win},
                       {"ball", "floor", ContactRule::Floor},
                       {"cut", "ball", ContactRule::Nothing},
                       {"ball", "", ContactRule::Nothing},
                       {"rope", "winner", ContactRule::Nothing},
                       {"rope", "floor", ContactRule::Nothing},
                       {"barrel", "winner", ContactRule::Nothing},
                       {"ball", "ball", ContactRule::Nothing}}) {
        EXPECT_EQ(contactRule(c.a, c.b), c.rule) << c.a << " + " << c.b;
        EXPECT_EQ(contactRule(c.b, c.a), c.rule) << c.b << " + " << c.a;
    }
}

// --- The world -------------------------------------------------------------------------------

constexpr std::array<double, 3> kValues{750, 1500, 2250};

TEST(RopeWorld, TheSceneIsLaidOutAsTheGameDescribesIt) {
    const BallKind& kind = kBallKinds[1];
    RopeWorld w(kind, kValues);
    // Anchor, floor, 35 links, the ball, and per barrel two walls, a bottom and a sensor.
    EXPECT_EQ(w.world().bodyCount(), 1u + 1 + 35 + 1 + 3 * 4);
    EXPECT_EQ(w.world().jointCount(), 36u);
    for (int k : {1, 17, 35}) {
        Vec c;
        double angle = 1;
        ASSERT_TRUE(w.link(k, c, angle));
        EXPECT_NEAR(c.x, kCentreX, 1e-3) << k;
        EXPECT_NEAR(c.y, 10.0 * k - 15 + 6, 1e-3) << k;  // the link's top edge at 10k - 15
        EXPECT_NEAR(angle, 0, 1e-6);
    }
    Vec c;
    double angle;
    EXPECT_FALSE(w.link(36, c, angle));
    // The ball's circle is centred on its picture, whose top-left corner is at (cx, 310).
    EXPECT_NEAR(w.ballCentre().x, kCentreX + kind.radius, 1e-3);
    EXPECT_NEAR(w.ballCentre().y, 310 + kind.radius, 1e-3);
    EXPECT_EQ(w.barrelValues(), kValues);
}

int count(const std::vector<Event>& events, Event e) {
    return static_cast<int>(std::count(events.begin(), events.end(), e));
}

TEST(RopeWorld, AStrokeAcrossTheRopeCutsItOnceAndTheBallFalls) {
    RopeWorld w(kBallKinds[0], kValues);
    w.push();
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(w.step().empty());
    // Two strokes across the rope at once: one cut.
    ASSERT_TRUE(w.addCut({0, 100}, {720, 100}));
    ASSERT_TRUE(w.addCut({0, 200}, {720, 200}));
    const std::vector<Event> events = w.step();
    EXPECT_EQ(count(events, Event::Cut), 1);
    EXPECT_TRUE(w.cut());
    EXPECT_EQ(w.world().jointCount(), 0u);
    Vec c;
    double a;
    for (int k = 1; k <= kLinks; ++k) EXPECT_FALSE(w.link(k, c, a));
    EXPECT_FALSE(w.addCut({0, 300}, {720, 300}));  // no more strokes once cut
    const double y = w.ballCentre().y;
    int cuts = 0;
    for (int i = 0; i < 30; ++i) cuts += count(w.step(), Event::Cut);
    EXPECT_EQ(cuts, 0);
    EXPECT_GT(w.ballCentre().y, y + 50);  // falling freely
}

enum class Outcome { Barrel, Floor, AtRest, LeftScreen };

// Plays the world as the game does (the second push at step 300 while whole) with a stroke right
// across the rope at `cutStep`; nothing when the game has not ended 30 s after the cut.
std::optional<Outcome> playWorld(const BallKind& kind, int cutStep) {
    RopeWorld w(kind, kValues);
    w.push();
    for (int s = 0; s < cutStep + 1800; ++s) {
        if (s == 300 && !w.cut()) w.push();
        if (s == cutStep) w.addCut({0, 150}, {720, 150});
        for (Event e : w.step()) {
            if (e == Event::Won) return Outcome::Barrel;
            if (e == Event::Floor) return Outcome::Floor;
            if (e == Event::AtRest) return Outcome::AtRest;
            if (e == Event::LeftScreen) return Outcome::LeftScreen;
        }
    }
    return std::nullopt;
}

// Whenever the rope is cut, every ball ends the game, and between them the layout allows every
// outcome: a barrel, the floor, the side of the screen, and a ball come to rest on the rims.
TEST(RopeWorld, EveryCutEndsTheGameAndEveryOutcomeHappens) {
    std::map<Outcome, int> seen;
    for (const BallKind& kind : kBallKinds) {
        for (int cutStep = 10; cutStep < 610; cutStep += 10) {
            const std::optional<Outcome> o = playWorld(kind, cutStep);
            ASSERT_TRUE(o) << kind.name << " cut at step " << cutStep << " never ended";
            ++seen[*o];
        }
    }
    for (Outcome o : {Outcome::Barrel, Outcome::Floor, Outcome::AtRest, Outcome::LeftScreen})
        EXPECT_GT(seen[o], 0) << static_cast<int>(o);
    // The barrels are what the game is about: most cuts land in one.
    EXPECT_GT(seen[Outcome::Barrel], seen[Outcome::Floor] + seen[Outcome::AtRest]);
}

TEST(RopeWorld, TheSameBallBarrelsAndStrokesAtTheSameStepsGiveTheSameGame) {
    RopeWorld a(kBallKinds[3], kValues), b(kBallKinds[3], kValues);
    a.push(), b.push();
    for (int s = 0; s < 900; ++s) {
        if (s == 77) a.addCut({500, 120}, {200, 180}), b.addCut({500, 120}, {200, 180});
        a.step(), b.step();
        ASSERT_EQ(a.ballPresent(), b.ballPresent());
        if (!a.ballPresent()) break;
        ASSERT_EQ(a.ballCentre().x, b.ballCentre().x) << s;
        ASSERT_EQ(a.ballCentre().y, b.ballCentre().y) << s;
    }
    EXPECT_EQ(a.over(), b.over());
    EXPECT_EQ(a.wonValue(), b.wonValue());
}

// --- The overlay -----------------------------------------------------------------------------

// The game opened over the stand-in machine as the machine opens it (guard set, modal, fade), on
// its own runtime: a seed and a level make one game.
struct Session {
    engine::RecordingAudio* audio = nullptr;
    engine::Runtime rt;
    slots::App app{rt};
    Calls calls;
    std::vector<std::string> ads;
    engine::Subscription adSub;

    explicit Session(uint64_t seed = 7, double level = 1)
        : rt(engine::Runtime::Mode::Virtual, seed, backends(audio)) {
        rt.scenes().registerScene("core", [this] { return std::make_unique<FakeMachine>(calls); });
        slots::registerMinigames(rt.scenes(), app);
        rt.scenes().gotoScene("core");
        rt.settle();
        app.makeSounds();
        adSub = rt.events().on<slots::AdListenerEvent>(
            slots::kAdListener,
            [this](const slots::AdListenerEvent& e) { ads.push_back(e.adType + "/" + e.intent); });
        app.storeTable.set(slots::store::level, level);
        machine().state_.boolean.isInMinigame = true;
        EXPECT_TRUE(
            rt.scenes().showOverlay(slots::screens::minigame("cut_rope"), {.isModal = true, .fade = true}));
        rt.settle();
    }
    static engine::Backends backends(engine::RecordingAudio*& audio) {
        engine::Backends b = popuptest::PopupFixture::backends();
        auto a = std::make_unique<engine::RecordingAudio>(true);
        audio = a.get();
        b.audio = std::move(a);
        return b;
    }
    FakeMachine& machine() { return *dynamic_cast<FakeMachine*>(rt.scenes().currentScene()); }
    slots::CutRope* game() { return dynamic_cast<slots::CutRope*>(rt.scenes().overlay()); }
    engine::DisplayObject* find(const std::string& id) { return rt.overlayLayer().findById(id); }
    std::string text(const std::string& id) {
        auto* t = dynamic_cast<engine::Text*>(find(id));
        return t ? t->text() : "<none>";
    }
    // A swipe right across the canvas at height y: one move a frame.
    void swipe(double y = 150, double ms = 200) { rt.drag(0, y, 720, y, ms); }
    int plays(const std::string& id) const {
        int n = 0;
        for (const auto& e : audio->events())
            if (e.type == engine::AudioEvent::Type::Play &&
                e.path.ends_with("minigames/cut_rope/sounds/" + id + ".ogg"))
                ++n;
        return n;
    }
    // Plays until the overlay has gone (faded out and destroyed); false when it is still up after maxMs.
    bool overlayGone() { return rt.overlayLayer().numChildren() == 0; }
    bool playOut(double maxMs = 30000) {
        for (double t = 0; t < maxMs && !overlayGone(); t += 100) rt.advance(100);
        return overlayGone();
    }
};

std::set<double> allowedPrizes(const slots::CutRope& g, double level) {
    std::set<double> p(g.barrelValues().begin(), g.barrelValues().end());
    p.insert(kFloorPrize);
    p.insert(offScreenPrize(level));
    return p;
}

TEST(CutRope, OpensWithTheBannerHiddenItsSoundsTheRopeTheBallAndThreeBarrels) {
    Session s;
    slots::CutRope* g = s.game();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(s.ads, (std::vector<std::string>{"banner/hide"}));
    for (auto [id, channel] : {std::pair{"aww", 1}, {"ballhitcan", 2}, {"woosh", 3}, {"cheering", 4}})
        EXPECT_EQ(s.app.sounds->channelOf(id), channel) << id;
    EXPECT_EQ(s.text("cutRopeInstruction"), "SWIPE FINGER TO CUT THE ROPE");
    auto* rope = dynamic_cast<engine::Group*>(s.find("cutRopeRope"));
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(popuptest::imagesUnder(*rope, "images/rope.png").size(), 35u);
    auto* ball = dynamic_cast<engine::Image*>(s.find("cutRopeBall"));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->path, std::string("minigames/cut_rope/images/") + g->world()->ball().name + ".png");
    EXPECT_EQ(ball->width(), 2 * g->world()->ball().radius);
    const std::set<double> levelOne{750, 1500, 2250, 3000, 3750};
    for (int i = 1; i <= 3; ++i) {
        const double v = g->barrelValues()[static_cast<size_t>(i - 1)];
        EXPECT_TRUE(levelOne.count(v)) << v;
        const std::string id = "cutRopeBarrelValue" + std::to_string(i);
        EXPECT_EQ(s.text(id), slots::number_format(v, 0));
        auto* shadow = s.find(id + "Shadow");
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->x, s.find(id)->x + 1);
        EXPECT_EQ(s.find("cutRopeBarrel" + std::to_string(i))->x, kBarrelX[static_cast<size_t>(i - 1)]);
    }
    EXPECT_TRUE(g->pushing());
    EXPECT_EQ(g->pushes(), 1);
    EXPECT_TRUE(s.calls.empty());
}

TEST(CutRope, ASwipeAcrossTheRopeCutsItAndTheGameEndsAndPaysOnce) {
    Session s;
    s.rt.advance(1000);
    s.swipe();
    slots::CutRope* g = s.game();
    ASSERT_NE(g, nullptr);
    // One "woosh" a move until the cut, none after: the swipes are no longer heard.
    const int wooshes = s.plays("woosh");
    EXPECT_GT(wooshes, 0);
    EXPECT_LT(wooshes, 12);
    s.swipe(600);
    EXPECT_EQ(s.plays("woosh"), wooshes);
    EXPECT_TRUE(g->world()->cut());
    EXPECT_FALSE(g->pushing());
    EXPECT_EQ(s.find("cutRopeInstruction"), nullptr);
    EXPECT_EQ(s.find("cutRopeRope"), nullptr);

    for (int i = 0; i < 1800 && !g->isGameOver(); ++i) s.rt.stepFrame();
    ASSERT_TRUE(g->isGameOver());
    const double prize = g->prize();
    EXPECT_TRUE(allowedPrizes(*g, 1).count(prize)) << prize;
    EXPECT_EQ(s.plays("cheering"), g->won() ? 1 : 0);
    EXPECT_EQ(s.plays("aww"), g->won() ? 0 : 1);
    if (g->won()) {
        EXPECT_EQ(s.find("cutRopeBall"), nullptr);
    }

    s.rt.advance(740);
    EXPECT_EQ(s.find("cutRopePayout"), nullptr);
    s.rt.advance(20);
    ASSERT_NE(s.find("cutRopePayout"), nullptr);
    EXPECT_EQ(s.text("cutRopePrize"), "$" + slots::number_format(prize, 0));
    EXPECT_EQ(s.find("cutRopePrizeShadow")->x, s.find("cutRopePrize")->x + 2);
    EXPECT_EQ(s.find("cutRopePrize")->y, engine::kCanvasHeight / 2 - 20);

    s.rt.advance(2200);  // 2980 ms after game over: still up
    EXPECT_TRUE(s.calls.empty());
    EXPECT_TRUE(s.playOut());
    EXPECT_EQ(s.calls, (Calls{"runPayout(" + std::to_string(static_cast<int>(prize)) + ")"}));
    EXPECT_FALSE(s.machine().state_.boolean.isInMinigame);
    for (const char* id : {"aww", "ballhitcan", "woosh", "cheering"})
        EXPECT_FALSE(s.app.sounds->has(id)) << id;
    s.rt.advance(10000);
    EXPECT_EQ(s.calls.size(), 1u);
}

TEST(CutRope, ASwipeThatMissesTheRopeLeavesItWholeAndTheSecondPushComesAt5000Ms) {
    Session s;
    s.rt.advance(1000);
    s.swipe(900);  // far below the swing
    slots::CutRope* g = s.game();
    EXPECT_FALSE(g->world()->cut());
    EXPECT_NE(s.find("cutRopeRope"), nullptr);
    EXPECT_GT(s.plays("woosh"), 0);
    s.rt.advance(5000 - 30 - s.rt.now());
    EXPECT_EQ(g->pushes(), 1);
    s.rt.advance(60);
    EXPECT_EQ(g->pushes(), 2);
    s.rt.advance(20000);  // no time limit: it swings on
    EXPECT_EQ(s.game(), g);
    EXPECT_FALSE(g->isGameOver());
    EXPECT_EQ(g->pushes(), 2);

    // Cut before 5000 ms: there is no second push.
    Session t;
    t.rt.advance(1500);
    t.swipe();
    for (int i = 0; i < 360 && t.game(); ++i) {
        t.rt.stepFrame();
        if (t.game()) {
            EXPECT_EQ(t.game()->pushes(), 1);
        }
    }
}

TEST(CutRope, TheSameSeedAndSwipeGiveTheSameBarrel) {
    std::vector<std::pair<double, Vec>> results;
    for (int run = 0; run < 2; ++run) {
        Session s(11);
        s.rt.advance(2100);
        s.rt.drag(100, 60, 640, 220, 250);
        slots::CutRope* g = s.game();
        for (int i = 0; i < 1800 && !g->isGameOver(); ++i) s.rt.stepFrame();
        ASSERT_TRUE(g->isGameOver());
        results.emplace_back(g->prize(), g->world()->ballCentre());
    }
    EXPECT_EQ(results[0].first, results[1].first);
    EXPECT_EQ(results[0].second.x, results[1].second.x);
    EXPECT_EQ(results[0].second.y, results[1].second.y);
}

// Once the rope is cut nothing the player does changes the game: the ball falls the same.
TEST(CutRope, ASwipeWhileTheBallIsInFlightChangesNothing) {
    auto play = [](bool swipeAgain) {
        Session s(5);
        s.rt.advance(1200);
        s.swipe();
        if (swipeAgain) {
            s.rt.advance(100);
            const Vec at = s.game()->world()->ballCentre();
            s.rt.drag(0, at.y + 80, 720, at.y + 60, 150);  // right under the falling ball
        }
        slots::CutRope* g = s.game();
        for (int i = 0; i < 1800 && !g->isGameOver(); ++i) s.rt.stepFrame();
        return std::tuple{g->prize(), g->won(), g->world()->ballCentre().x, g->world()->ballCentre().y};
    };
    EXPECT_EQ(play(true), play(false));
}

TEST(CutRope, AStrokeFadesAndThinsOver300MsAndThenGoes) {
    Session s;
    s.rt.advance(1000);
    s.rt.touch(engine::TouchPhase::Began, 100, 800);
    s.rt.touch(engine::TouchPhase::Moved, 300, 820);
    std::vector<engine::Line*> lines;
    popuptest::collect(s.rt.overlayLayer(), engine::DisplayKind::Line, lines);
    ASSERT_EQ(lines.size(), 1u);
    engine::Ref<engine::Line> line = lines[0];
    EXPECT_EQ(line->strokeWidth, 14);
    EXPECT_EQ(line->alpha, 1);
    EXPECT_EQ(s.game()->world()->cutCount(), 1u);
    s.rt.advance(150);
    EXPECT_NEAR(line->alpha, 0.5, 0.06);
    EXPECT_NEAR(line->strokeWidth, 7.5, 0.8);
    s.rt.advance(160);
    EXPECT_FALSE(line);
    EXPECT_EQ(s.game()->world()->cutCount(), 0u);
    s.rt.touch(engine::TouchPhase::Ended, 300, 820);
    EXPECT_EQ(s.plays("woosh"), 1);
}

// Each way the game ends, at level 12: a barrel pays its value with cheers, the floor (or a ball
// at rest) 250 and the side of the screen 1200, both with an "aww".
TEST(CutRope, EachOutcomePaysItsPrizeWithItsSound) {
    std::set<std::string> seen;
    bool hitCan = false;
    for (uint64_t seed = 1; seed <= 40 && seen.size() < 3; ++seed) {
        for (double at : {700.0, 1500.0, 2300.0}) {
            Session s(seed, 12);
            s.rt.advance(at);
            s.swipe();
            slots::CutRope* g = s.game();
            ASSERT_TRUE(g->world()->cut());
            for (int i = 0; i < 1800 && !g->isGameOver(); ++i) s.rt.stepFrame();
            ASSERT_TRUE(g->isGameOver()) << "seed " << seed << " at " << at;
            const double prize = g->prize();
            hitCan = hitCan || s.plays("ballhitcan") > 0;
            if (g->won()) {
                seen.insert("barrel");
                EXPECT_TRUE(std::count(g->barrelValues().begin(), g->barrelValues().end(), prize)) << prize;
                EXPECT_EQ(s.plays("cheering"), 1);
                EXPECT_EQ(s.plays("aww"), 0);
            } else {
                seen.insert(prize == 250 ? "floor" : "side");
                EXPECT_TRUE(prize == 250 || prize == 1200) << prize;
                EXPECT_EQ(s.plays("aww"), 1);
                EXPECT_EQ(s.plays("cheering"), 0);
            }
            ASSERT_TRUE(s.playOut());
            EXPECT_EQ(s.calls, (Calls{"runPayout(" + std::to_string(static_cast<int>(prize)) + ")"}));
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"barrel", "floor", "side"}));
    EXPECT_TRUE(hitCan);
}

// Another overlay taking its place ends the game there: the guard is released, nothing is paid,
// and the world no longer runs.
TEST(CutRope, ReplacedByAnotherOverlayItHandsBackNothing) {
    Session s;
    s.rt.scenes().registerScene("other", [] { return std::make_unique<engine::Scene>(); });
    s.rt.advance(1000);
    s.swipe();
    ASSERT_TRUE(s.rt.scenes().showOverlay("other"));
    s.rt.settle();
    s.rt.advance(2000);
    EXPECT_EQ(s.rt.scenes().overlayName(), "other");
    EXPECT_FALSE(s.machine().state_.boolean.isInMinigame);
    ASSERT_EQ(s.calls.size(), 1u);
    EXPECT_EQ(s.calls[0], "runPayout(0)");
    s.rt.advance(10000);
    EXPECT_EQ(s.calls.size(), 1u);
}

}  // namespace
