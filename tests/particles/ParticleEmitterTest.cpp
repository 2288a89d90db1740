#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/FrameTicks.h"
#include "engine/display/Display.h"
#include "engine/particles/EmitterTicks.h"
#include "engine/particles/ParticleEmitter.h"

namespace {

using namespace engine;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;

// A plain emitter: nothing varies, nothing moves, particles live long; tests change what they study.
ParticleDescription plain(json changes = json::object()) {
    json j{{"maxParticles", 600},     {"particleLifespan", 10},    {"duration", -1},
           {"startParticleSize", 10}, {"finishParticleSize", 10},  {"startColorAlpha", 1},
           {"finishColorAlpha", 1},   {"textureFileName", "p.png"}};
    j.update(changes);
    auto r = parseParticleDescription(j.dump(), "fx");
    EXPECT_TRUE(r) << r.error;
    return *r.description;
}

void run(ParticleEmitter& e, double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) e.update(kFrame);
}

struct Mean {
    double x = 0, y = 0;
};
Mean meanOf(const ParticleEmitter& e) {
    Mean m;
    for (const Particle& p : e.particles()) m.x += p.x, m.y += p.y;
    if (e.particleCount()) m.x /= e.particleCount(), m.y /= e.particleCount();
    return m;
}

TEST(ParticleEmitter, EmitsAtMaxParticlesOverLifespanPerSecond) {
    Random random(3);
    ParticleEmitter e(plain({{"maxParticles", 100}, {"particleLifespan", 4}}), random);  // 25 a second
    EXPECT_TRUE(e.isRunning());
    EXPECT_EQ(e.particleCount(), 0u);
    run(e, 1);
    EXPECT_NEAR(double(e.particleCount()), 25, 1);
    run(e, 1);
    EXPECT_NEAR(double(e.particleCount()), 50, 1);
    // One long frame pays what it owes at once.
    e.update(1.0);
    EXPECT_NEAR(double(e.particleCount()), 75, 1);
}

TEST(ParticleEmitter, DirectionsFollowTheFilesYUpConvention) {
    struct Case {
        json changes;
        double dx, dy;  // sign of the mean movement on the screen (y down)
    };
    const Case cases[] = {
        {{{"angle", 90}, {"speed", 100}}, 0, -1},  // up the screen
        {{{"angle", 270}, {"speed", 100}}, 0, 1},  // rain falls
        {{{"angle", 0}, {"speed", 100}}, 1, 0},    // to the right
        {{{"angle", 180}, {"speed", 100}}, -1, 0},
        {{{"gravityy", -200}}, 0, 1},  // negative gravityy pulls down the screen
        {{{"gravityx", 200}}, 1, 0},
        {{{"sourcePositiony", 50}}, 0, -1},  // the source offset is y-up as well
    };
    for (const Case& c : cases) {
        Random random(1);
        ParticleEmitter e(plain(c.changes), random);
        run(e, 0.5);
        ASSERT_GT(e.particleCount(), 0u);
        const Mean m = meanOf(e);
        auto sign = [](double v) { return std::abs(v) < 1e-6 ? 0 : (v > 0 ? 1 : -1); };
        EXPECT_EQ(sign(m.x), c.dx) << c.changes.dump() << " mean x " << m.x;
        EXPECT_EQ(sign(m.y), c.dy) << c.changes.dump() << " mean y " << m.y;
    }
}

TEST(ParticleEmitter, GravityPullsASeededRunDownAsExpected) {
    // One particle a frame for a second, spread about in direction and speed; gravity 100 units/s^2
    // down. With the launches cancelling out, a particle of age t has fallen 100 t^2 / 2, which over
    // ages spread evenly in [0, 1] s averages 100 / 6.
    const auto d = plain({{"maxParticles", 600},
                          {"particleLifespan", 10},
                          {"gravityy", -100},
                          {"angle", 0},
                          {"angleVariance", 180},
                          {"speed", 0},
                          {"speedVariance", 5},
                          {"sourcePositionVariancex", 20}});
    Random random(2024);
    ParticleEmitter e(d, random);
    run(e, 1);
    ASSERT_EQ(e.particleCount(), 60u);
    const Mean m = meanOf(e);
    EXPECT_NEAR(m.y, 100.0 / 6, 2.5);
    EXPECT_NEAR(m.x, 0, 3);

    // The same seed gives the same particles.
    Random again(2024);
    ParticleEmitter twin(d, again);
    run(twin, 1);
    ASSERT_EQ(twin.particleCount(), e.particleCount());
    for (size_t i = 0; i < e.particleCount(); ++i) {
        EXPECT_EQ(twin.particles()[i].x, e.particles()[i].x);
        EXPECT_EQ(twin.particles()[i].y, e.particles()[i].y);
    }
}

TEST(ParticleEmitter, RadialAndTangentialAccelerationPushOutwardAndTurn) {
    Random random(5);
    // Launched to the right; radial acceleration speeds it away from the source.
    ParticleEmitter out(plain({{"speed", 50}, {"radialAcceleration", 400}}), random);
    ParticleEmitter plainRun(plain({{"speed", 50}}), random);
    run(out, 0.5), run(plainRun, 0.5);
    EXPECT_GT(meanOf(out).x, 1.5 * meanOf(plainRun).x);
    // Positive tangential acceleration turns counter-clockwise on the y-up page: up the screen.
    ParticleEmitter turn(plain({{"speed", 50}, {"tangentialAcceleration", 200}}), random);
    run(turn, 0.5);
    EXPECT_LT(meanOf(turn).y, -1);
}

TEST(ParticleEmitter, DurationEndsEmissionAndTheParticlesDieOut) {
    Random random(9);
    ParticleEmitter e(plain({{"maxParticles", 40},
                             {"particleLifespan", 0.8},
                             {"particleLifespanVariance", 0.2},
                             {"duration", 0.5}}),
                      random);  // 50 a second for half a second
    run(e, 0.5);
    EXPECT_FALSE(e.isRunning());
    const size_t emitted = e.particleCount();
    EXPECT_NEAR(double(emitted), 25, 1);
    run(e, 0.2);
    EXPECT_LE(e.particleCount(), emitted);  // none added after the end
    run(e, 0.85);                           // the last ones were born at 0.5 s and live at most 1.0 s
    EXPECT_EQ(e.particleCount(), 0u);

    e.start();  // after the end: a new burst
    EXPECT_TRUE(e.isRunning());
    run(e, 0.5);
    EXPECT_NEAR(double(e.particleCount()), 25, 1);
}

TEST(ParticleEmitter, StopStartAndRestart) {
    Random random(4);
    ParticleEmitter e(plain({{"maxParticles", 60}, {"particleLifespan", 1}, {"duration", 0.5}}), random);
    run(e, 0.25);
    e.stop();
    const size_t before = e.particleCount();
    run(e, 0.25);
    EXPECT_EQ(e.particleCount(), before);  // stopped: the live ones remain, none are added
    e.start();
    run(e, 0.25);
    EXPECT_GT(e.particleCount(), before);

    // restart() while running begins the duration again: a full new half second of emission.
    ParticleEmitter burst(plain({{"maxParticles", 60}, {"particleLifespan", 10}, {"duration", 0.5}}), random);
    run(burst, 0.4);
    burst.restart();
    run(burst, 0.4);
    EXPECT_TRUE(burst.isRunning());
    run(burst, 0.1);
    EXPECT_FALSE(burst.isRunning());
    EXPECT_NEAR(double(burst.particleCount()), 6 * 0.9, 1);  // 6 a second for 0.9 s, all still alive
}

TEST(ParticleEmitter, RadialModeStaysWithinMaxRadius) {
    Random random(11);
    ParticleEmitter e(plain({{"emitterType", 1},
                             {"maxParticles", 200},
                             {"particleLifespan", 2},
                             {"particleLifespanVariance", 1},
                             {"angleVariance", 180},
                             {"maxRadius", 120},
                             {"minRadius", 10},
                             {"rotatePerSecond", 90},
                             {"rotatePerSecondVariance", 60}}),
                      random);
    double farthest = 0, nearest = 1e9;
    for (int frame = 0; frame < 240; ++frame) {
        e.update(kFrame);
        for (const Particle& p : e.particles()) {
            const double r = std::hypot(p.x, p.y);
            farthest = std::max(farthest, r), nearest = std::min(nearest, r);
        }
    }
    EXPECT_LE(farthest, 120 + 1e-9);
    EXPECT_GE(nearest, 10 - 1e-9);
    EXPECT_GT(farthest, 110);  // they do start out there
}

TEST(ParticleEmitter, MaxParticlesLimitsTheLiveCount) {
    Random random(6);
    ParticleEmitter e(plain({{"maxParticles", 300}, {"particleLifespan", 1}}), random);  // 300 a second
    e.setMaxParticles(100);
    EXPECT_EQ(e.maxParticles(), 100);
    for (int i = 0; i < 120; ++i) {
        e.update(kFrame);
        ASSERT_LE(e.particleCount(), 100u);
    }
    EXPECT_GE(e.particleCount(), 90u);  // the dead of a step are replaced in the next one
    e.setMaxParticles(10);              // lowering drops the excess at once
    EXPECT_EQ(e.particleCount(), 10u);
    e.setMaxParticles(-3);
    EXPECT_EQ(e.maxParticles(), 0);
    e.update(kFrame);
    EXPECT_EQ(e.particleCount(), 0u);
}

TEST(ParticleEmitter, ColourSizeAndRotationMoveToTheirFinishValues) {
    Random random(8);
    ParticleEmitter e(plain({{"maxParticles", 1},
                             {"particleLifespan", 1},
                             {"startColorRed", 1},
                             {"finishColorRed", 0},
                             {"startColorAlpha", 1},
                             {"finishColorAlpha", 0},
                             {"startParticleSize", 40},
                             {"finishParticleSize", 20},
                             {"rotationStart", 0},
                             {"rotationEnd", 180}}),
                      random);
    run(e, 1.0);  // the one particle is born at the end of the first second
    ASSERT_EQ(e.particleCount(), 1u);
    run(e, 0.5);
    // A particle moves in the step that makes it too: it is 31 frames old now.
    const double age = 31 / 60.0;
    const Particle& p = e.particles()[0];
    EXPECT_NEAR(p.color.r, 1 - age, 1e-4);
    EXPECT_NEAR(p.color.a, 1 - age, 1e-4);
    EXPECT_NEAR(p.size, 40 - 20 * age, 1e-6);
    EXPECT_NEAR(p.rotation, 180 * age, 1e-6);

    ParticleEmitter same(plain({{"startParticleSize", 40}, {"finishParticleSize", -1}}), random);
    run(same, 0.5);
    EXPECT_EQ(same.particles()[0].size, 40);  // -1: the finish size is the start size
}

TEST(ParticleEmitter, FrameTicksDriveItUntilItIsRemoved) {
    Random random(1);
    FrameTicks frames;
    Group root;
    auto& layer = newGroup(root);
    ParticleEmitter& e =
        newEmitter(layer, plain({{"maxParticles", 60}, {"particleLifespan", 10}}), random, frames, 100, 200);
    EXPECT_EQ(e.kind(), DisplayKind::Emitter);
    EXPECT_STREQ(kindName(e.kind()), "emitter");
    EXPECT_EQ(e.x, 100);
    EXPECT_EQ(e.texturePath, "fx/p.png");
    double t = 0;
    for (int i = 0; i < 61; ++i) frames.tick(t += 1000.0 / 60);
    EXPECT_NEAR(double(e.particleCount()), 6, 1);
    EXPECT_EQ(frames.size(), 1u);

    // Removing the parent removes the emitter: no update after, and the listener goes.
    ParticleEmitter* raw = &e;  // still in memory until the frame's end
    const size_t count = raw->particleCount();
    layer.removeSelf();
    frames.tick(t += 1000.0 / 60);
    EXPECT_EQ(raw->particleCount(), count);
    EXPECT_EQ(frames.size(), 0u);
    root.flushRemoved();
    frames.tick(t += 1000.0 / 60);  // nothing left to touch

    // An emitter removed during another listener's call in the same frame is not stepped either.
    ParticleEmitter& second = newEmitter(root, plain(), random, frames);
    ParticleEmitter* secondRaw = &second;
    auto remover =
        frames.add([&](const FrameEvent&) { second.removeSelf(); });  // after the emitter's listener
    frames.tick(t += 1000.0 / 60);
    const size_t left = secondRaw->particleCount();
    frames.tick(t += 1000.0 / 60);
    EXPECT_EQ(secondRaw->particleCount(), left);
    root.flushRemoved();
}

TEST(ParticleEmitter, IgnoresNonsenseSteps) {
    Random random(1);
    ParticleEmitter e(plain(), random);
    for (double dt : {0.0, -1.0, std::nan(""), double(INFINITY)}) e.update(dt);
    EXPECT_EQ(e.particleCount(), 0u);
    EXPECT_FALSE(e.hitLocal(0, 0));
}

}  // namespace
