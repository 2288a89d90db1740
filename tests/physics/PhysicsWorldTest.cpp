/*
 * Runs small scenes through the Box2D-backed World and compares what comes out with numbers worked
 * out by hand. A test fills a BodyDef, often through ball() or slab(), adds it, moves time on with
 * step() or advance() and reads the state back through the returned id. Positions are in canvas
 * units, 30 to the metre with y growing downwards, while gravity and impulses are in metres and
 * kilograms. Contacts reach the onContact listener from within step(), so it is set before the
 * stepping starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

using namespace engine::physics;

namespace {

BodyDef ball(double x, double y, double radius = 15, std::string role = "ball") {
    BodyDef d;
    d.type = BodyType::Dynamic;
    d.role = std::move(role);
    d.position = {x, y};
    d.shape = Shape::circle(radius);
    d.material = {1, 0.2, 0};
    return d;
}

// x, y is the centre and w, h are full sizes: a slab at y 300 with h 10 has its top at 295. A
// sensor reports contacts but stops nothing.
BodyDef slab(double x, double y, double w, double h, std::string role, bool sensor = false) {
    BodyDef d;
    d.type = BodyType::Static;
    d.role = std::move(role);
    d.position = {x, y};
    d.shape = Shape::box(w, h);
    d.sensor = sensor;
    return d;
}

// Keeps copies of the roles, not body ids, so a record stays readable after its body is removed.
struct Seen {
    ContactPhase phase;
    std::string a, b;
};

}  // namespace

TEST(PhysicsWorld, BodiesFallUnderGravityInCanvasUnits) {
    World world({0, 20});
    BodyId b = world.add(ball(100, 0));
    for (int i = 0; i < 60; ++i) world.step();
    // One second at 20 m/s² (semi-implicit Euler: g dt² n(n+1)/2 = 10.17 m), 30 units a metre.
    EXPECT_NEAR(world.position(b).y, 10.17 * kUnitsPerMetre, 1.0);
    EXPECT_NEAR(world.position(b).x, 100, 1e-3);
    EXPECT_NEAR(world.velocity(b).y, 20 * kUnitsPerMetre, 1.0);
}

// The same time in frames of any length gives the very same world: steps are fixed.
TEST(PhysicsWorld, OutcomeDoesNotDependOnTheFrameLength) {
    // Each run covers 2000 ms, such as 40 frames of 50 ms, hence exactly 120 steps. The longest
    // frame, 100 ms, takes 6 steps, so the cap in advance() must not be lower or time would be
    // lost.
    auto run = [](double frameMs, int frames) {
        World world({0, 20});
        world.add(slab(100, 400, 400, 10, "floor"));
        BodyId b = world.add(ball(60, 0));
        world.applyImpulse(b, {3, 0});
        int steps = 0;
        for (int i = 0; i < frames; ++i) steps += world.advance(frameMs);
        EXPECT_EQ(steps, 120);
        return world.position(b);
    };
    Vec at60 = run(1000.0 / 60, 120);
    for (auto [ms, frames] : {std::pair{1000.0 / 30, 60}, {50.0, 40}, {100.0, 20}, {1000.0 / 120, 240}}) {
        Vec v = run(ms, frames);
        // Exact equality on purpose: identical steps repeat identical arithmetic, so even a tiny
        // difference would mean that the frame length leaks into the simulation.
        EXPECT_EQ(v.x, at60.x) << ms;
        EXPECT_EQ(v.y, at60.y) << ms;
    }
}

TEST(PhysicsWorld, AccumulatorCarriesPartsOfAStepAndCapsALongFrame) {
    World world({0, 20});
    struct Case {
        double ms;
        int steps;
    };
    // The cases share one world, so their order matters. A step is 16.67 ms: 8 + 8 gives none, the
    // third 8 makes 24, which is one step with 7.33 left over, and 50 more makes 57.33, which is
    // three. After a capped frame the next ordinary one gives a single step, so the backlog is
    // dropped rather than caught up. Zero, negative and NaN times add nothing.
    for (Case c : {Case{8, 0},
                   {8, 0},
                   {8, 1},
                   {1000.0 / 60, 1},
                   {50, 3},
                   {10000, World::kMaxStepsPerAdvance},
                   {1000.0 / 60, 1},
                   {0, 0},
                   {-5, 0},
                   {std::numeric_limits<double>::quiet_NaN(), 0},
                   {1e300, World::kMaxStepsPerAdvance},
                   {1000.0 / 60, 1}}) {
        EXPECT_EQ(world.advance(c.ms), c.steps) << c.ms;
    }
    world.stop();
    EXPECT_EQ(world.advance(100), 0);
    world.step();
    // The sum has no term for the step() made after stop(), which must not count.
    EXPECT_EQ(world.steps(), 1u + 1 + 3 + World::kMaxStepsPerAdvance + 1 + World::kMaxStepsPerAdvance + 1);
}

TEST(PhysicsWorld, ImpulseChangesVelocityByImpulseOverMass) {
    World world({0, 0});
    BodyDef d;
    d.position = {0, 0};
    d.shape = Shape::box(30, 30);  // 1 m²
    d.material.density = 2;        // 2 kg
    BodyId b = world.add(d);
    // 4 over 2 kg gives 2 m/s, or 60 units a second; -1 gives -0.5 m/s, or -15. Without gravity
    // nothing else changes the velocity.
    world.applyImpulse(b, {4, -1});
    world.step();
    EXPECT_NEAR(world.velocity(b).x, 2 * kUnitsPerMetre, 1e-3);
    EXPECT_NEAR(world.velocity(b).y, -0.5 * kUnitsPerMetre, 1e-3);
}

TEST(PhysicsWorld, ContactsBeginAndEndAfterTheStepWithTheirRoles) {
    World world({0, 20});
    world.add(slab(100, 300, 200, 10, "floor"));
    world.add(slab(100, 150, 200, 10, "winner", true));
    BodyId b = world.add(ball(100, 50));
    std::vector<Seen> seen;
    world.onContact([&](const Contact& c) {
        seen.push_back({c.phase, world.role(c.a), world.role(c.b)});
        EXPECT_GT(world.steps(), 0u);
    });
    for (int i = 0; i < 120; ++i) world.step();
    // The sensor is passed through (began and ended), the floor stops the ball and stays touched.
    ASSERT_EQ(seen.size(), 3u);
    // Which body comes as a and which as b is left open, so the roles are sorted before comparing.
    auto pair = [](const Seen& s) { return s.a < s.b ? s.a + "+" + s.b : s.b + "+" + s.a; };
    EXPECT_EQ(seen[0].phase, ContactPhase::Began);
    EXPECT_EQ(pair(seen[0]), "ball+winner");
    EXPECT_EQ(seen[1].phase, ContactPhase::Ended);
    EXPECT_EQ(pair(seen[1]), "ball+winner");
    EXPECT_EQ(seen[2].phase, ContactPhase::Began);
    EXPECT_EQ(pair(seen[2]), "ball+floor");
    // The floor's centre less half its height and the ball's radius: the ball rests at 280.
    EXPECT_NEAR(world.position(b).y, 300 - 5 - 15, 1.0);

    // Removing a body that touches another reports nothing: it is simply gone.
    world.remove(b);
    // This step would deliver a late Ended if removal had left one waiting.
    world.step();
    EXPECT_EQ(seen.size(), 3u);
}

TEST(PhysicsWorld, MatchFindsRolesInEitherOrder) {
    World world({0, 0});
    BodyId x = world.add(ball(0, 0, 5, "ball"));
    BodyId y = world.add(slab(0, 0, 10, 10, "winner", true));
    // The result follows the order of the roles asked for, not of the contact, and the phase plays
    // no part. Asking for "winner" twice fails because one body cannot fill both places.
    for (Contact c : {Contact{ContactPhase::Began, x, y}, Contact{ContactPhase::Ended, y, x}}) {
        auto m = world.match(c, "ball", "winner");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->first, x);
        EXPECT_EQ(m->second, y);
        EXPECT_FALSE(world.match(c, "ball", "floor"));
        EXPECT_FALSE(world.match(c, "winner", "winner"));
    }
}

// The listener may change the world; a contact of the same batch whose body it removed is dropped.
TEST(PhysicsWorld, ListenerMayRemoveBodiesAndLaterContactsOfThemAreDropped) {
    World world({0, 0});
    BodyId cutter = world.add(slab(0, 0, 200, 20, "cut"));
    std::vector<BodyId> links;
    // Centres at -80, -40, 0, 40 and 80 all lie on the cutter, which spans -100 to 100, and at
    // radius 12 the links do not touch each other. The first step therefore yields five contacts
    // in one batch; the first delivery removes every link, so the other four are dropped.
    for (int i = 0; i < 5; ++i) {
        BodyDef d = ball(-80 + 40 * i, 0, 12, "rope");
        links.push_back(world.add(d));
    }
    int delivered = 0;
    world.onContact([&](const Contact& c) {
        ++delivered;
        if (world.match(c, "cut", "rope"))
            for (BodyId l : links) world.remove(l);
        world.step();  // ignored: no step inside a delivery
    });
    world.step();
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(world.steps(), 1u);
    EXPECT_EQ(world.bodyCount(), 1u);
    EXPECT_TRUE(world.exists(cutter));
    for (BodyId l : links) EXPECT_FALSE(world.exists(l));
}

TEST(PhysicsWorld, PivotHoldsABodyAtItsDistanceAndGoesWithIt) {
    World world({0, 20});
    BodyId anchor = world.add(slab(0, 0, 1, 1, ""));
    BodyId bob = world.add(ball(100, 0, 10));
    JointId j = world.pivot(anchor, bob, {0, 0});
    ASSERT_TRUE(j);
    EXPECT_EQ(world.jointCount(), 1u);
    for (int i = 0; i < 240; ++i) {
        world.step();
        Vec p = world.position(bob);
        // Checked after each step, since a joint that stretches and recovers would pass a check at
        // the end only.
        ASSERT_NEAR(std::hypot(p.x, p.y), 100, 1.5) << i;
    }
    EXPECT_GT(world.position(bob).y, 10);  // it swung down

    world.remove(bob);
    EXPECT_FALSE(world.exists(j));
    EXPECT_EQ(world.jointCount(), 0u);
    EXPECT_FALSE(world.pivot(anchor, bob, {0, 0}));  // a stale handle joins nothing

    // A slot reused by a new body does not answer to the old handle.
    BodyId next = world.add(ball(0, 0));
    // The index alone cannot tell the two bodies apart, so a handle has to differ in something
    // more than its index.
    EXPECT_EQ(next.index, bob.index);
    EXPECT_FALSE(world.exists(bob));
    EXPECT_EQ(world.role(bob), "");
    JointId k = world.pivot(anchor, next, {0, 0});
    // Removing a joint leaves the bodies it held.
    world.remove(k);
    EXPECT_FALSE(world.exists(k));
    EXPECT_TRUE(world.exists(next));
}

TEST(PhysicsWorld, BodiesOfOneNegativeGroupPassThroughEachOther) {
    // Group 0 collides as usual and the ball stays above the slab; with -1 on both it falls
    // freely, about 305 units in 60 steps, well past 200.
    for (int group : {0, -1}) {
        World world({0, 20});
        BodyDef low = slab(0, 100, 100, 10, "");
        low.type = BodyType::Static;
        low.group = group;
        world.add(low);
        BodyDef d = ball(0, 0);
        d.group = group;
        BodyId b = world.add(d);
        for (int i = 0; i < 60; ++i) world.step();
        if (group == 0)
            EXPECT_LT(world.position(b).y, 100);
        else
            EXPECT_GT(world.position(b).y, 200);
    }
}

TEST(PhysicsWorld, DefinitionsBox2DCannotTakeGiveNoBody) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    World world({0, 20});
    // Seven copies of a valid ball, each spoiled in one field, so a definition that gets accepted
    // points to the check that failed.
    std::vector<BodyDef> bad(7, ball(0, 0));
    bad[0].shape = Shape::circle(0);
    bad[1].shape = Shape::box(10, -1);
    bad[2].position.x = nan;
    bad[3].material.density = -1;
    bad[4].shape = Shape::box(std::numeric_limits<double>::infinity(), 5);
    bad[5].angle = nan;
    bad[6].shape = Shape::box(0.2, 40);  // thinner than Box2D can collide
    for (const BodyDef& d : bad) EXPECT_FALSE(world.add(d));
    EXPECT_EQ(world.bodyCount(), 0u);
    BodyId ok = world.add(ball(0, 0));
    world.applyImpulse(ok, {nan, 0});  // ignored, the body stays finite
    world.step();
    EXPECT_TRUE(std::isfinite(world.position(ok).x));
}

TEST(PhysicsWorld, LineShapeCoversTheStrokeWithSquareEnds) {
    struct Case {
        Vec a, b;
        double width, length, angle;
        Vec centre;
    };
    // Length is the distance between the ends plus one width, half at each end: 100 + 14 = 114,
    // and 50 + 10 = 60 for the third case. The last has no length or direction and becomes a 14 by
    // 14 square at angle 0.
    for (Case c : {Case{{0, 0}, {100, 0}, 14, 114, 0, {50, 0}},
                   {{10, 10}, {10, 50}, 14, 54, 90, {10, 30}},
                   {{0, 0}, {-30, -40}, 10, 60, -126.87, {-15, -20}},
                   {{5, 5}, {5, 5}, 14, 14, 0, {5, 5}}}) {
        Shape s = Shape::line(c.a, c.b, c.width);
        EXPECT_NEAR(s.width, c.length, 1e-9);
        EXPECT_NEAR(s.height, c.width, 1e-9);
        EXPECT_NEAR(s.angle, c.angle, 0.01);
        EXPECT_NEAR(s.offset.x, c.centre.x, 1e-9);
        EXPECT_NEAR(s.offset.y, c.centre.y, 1e-9);
    }
    // A falling ball lands on a slanted stroke.
    World world({0, 20});
    BodyDef line;
    line.type = BodyType::Static;
    line.role = "cut";
    // The ends are given in world coordinates: the shape's offset carries the midpoint, so the
    // body's position is left alone.
    line.shape = Shape::line({0, 200}, {200, 250}, 14);
    world.add(line);
    int began = 0;
    // match() ignores the phase, so Began is tested separately to leave out endings.
    world.onContact(
        [&](const Contact& c) { began += world.match(c, "ball", "cut") && c.phase == ContactPhase::Began; });
    world.add(ball(100, 0));
    for (int i = 0; i < 60; ++i) world.step();
    EXPECT_EQ(began, 1);
}
