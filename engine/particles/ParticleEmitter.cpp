// The emitter's simulation, in the manner of the particle-designer runtimes.
//
// Layout: `pool_` holds maxParticles slots made once; the live particles are [0, count_) and a dead
// one is replaced by the last live one, so draw order may change but nothing is allocated after
// construction (setMaxParticles excepted). Invariant: count_ <= pool_.size().
//
// Coordinates: the file's values are y-up (angle 90 = up, negative gravityy pulls down); the pool
// is y-down like the display tree, so directions and the source offset have their y negated once,
// at emission, and gravity once per step. Rotation (degrees) is applied as the tree's clockwise
// rotation.
//
// Emission: rate = maxParticles / particleLifespan. Each step owes dt seconds (while there is room)
// and pays one particle per 1/rate seconds owed. A duration >= 0 stops emission once that many
// seconds have passed since the start; the particles alive then finish their lives.
#include "engine/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

Color clamped(Color c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

}  // namespace

ParticleEmitter::ParticleEmitter(ParticleDescription description, Random& random)
    : texturePath(description.texturePath), d_(std::move(description)), random_(random) {
    pool_.resize(static_cast<size_t>(std::clamp(d_.maxParticles, 0, ParticleDescription::kParticleLimit)));
}

void ParticleEmitter::start() {
    if (!running_) restart();
}

void ParticleEmitter::stop() {
    running_ = false;
}

void ParticleEmitter::restart() {
    running_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

void ParticleEmitter::setMaxParticles(int n) {
    const size_t cap = static_cast<size_t>(std::clamp(n, 0, ParticleDescription::kParticleLimit));
    pool_.resize(cap);
    count_ = std::min(count_, cap);
}

double ParticleEmitter::spread() {
    return random_.uniformReal() * 2 - 1;
}

void ParticleEmitter::update(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    if (running_) {
        const double rate = d_.emissionRate();
        if (rate > 0) {
            if (count_ < pool_.size()) emitCounter_ += dt;
            const double every = 1.0 / rate;
            while (count_ < pool_.size() && emitCounter_ >= every - 1e-9) {
                emit();
                emitCounter_ -= every;
            }
            // A full pool owes nothing: emission resumes at the normal pace once there is room.
            if (count_ == pool_.size()) emitCounter_ = std::min(emitCounter_, every);
        }
        elapsed_ += dt;
        // Frames that add up to the duration end it, whatever the rounding of their sum.
        if (d_.duration >= 0 && elapsed_ >= d_.duration - 1e-9) running_ = false;
    }
    for (size_t i = 0; i < count_;) {
        if (advance(pool_[i], dt)) {
            ++i;
        } else {
            pool_[i] = pool_[count_ - 1];
            --count_;
        }
    }
}

void ParticleEmitter::emit() {
    Particle& p = pool_[count_++];
    p = Particle{};
    p.timeToLive = std::max(0.0, d_.particleLifespan + d_.particleLifespanVariance * spread());
    const double life = std::max(p.timeToLive, 1e-9);  // deltas spread the change over the life

    p.x = d_.sourcePositionx + d_.sourcePositionVariancex * spread();
    p.y = -d_.sourcePositiony + d_.sourcePositionVariancey * spread();

    auto colour = [&](const Color& base, const Color& var) {
        return clamped(
            {static_cast<float>(base.r + var.r * spread()), static_cast<float>(base.g + var.g * spread()),
             static_cast<float>(base.b + var.b * spread()), static_cast<float>(base.a + var.a * spread())});
    };
    p.color = colour(d_.startColor, d_.startColorVariance);
    const Color end = colour(d_.finishColor, d_.finishColorVariance);
    p.colorDelta = {
        static_cast<float>((end.r - p.color.r) / life), static_cast<float>((end.g - p.color.g) / life),
        static_cast<float>((end.b - p.color.b) / life), static_cast<float>((end.a - p.color.a) / life)};

    p.size = std::max(0.0, d_.startParticleSize + d_.startParticleSizeVariance * spread());
    if (d_.finishParticleSize != -1) {
        const double endSize =
            std::max(0.0, d_.finishParticleSize + d_.finishParticleSizeVariance * spread());
        p.sizeDelta = (endSize - p.size) / life;
    }
    p.rotation = d_.rotationStart + d_.rotationStartVariance * spread();
    const double endRotation = d_.rotationEnd + d_.rotationEndVariance * spread();
    p.rotationDelta = (endRotation - p.rotation) / life;

    const double angle = (d_.angle + d_.angleVariance * spread()) * kRadiansPerDegree;
    if (d_.emitterType == ParticleDescription::Mode::Gravity) {
        const double speed = d_.speed + d_.speedVariance * spread();
        p.vx = std::cos(angle) * speed;
        p.vy = -std::sin(angle) * speed;
        p.radialAccel = d_.radialAcceleration + d_.radialAccelVariance * spread();
        p.tangentialAccel = d_.tangentialAcceleration + d_.tangentialAccelVariance * spread();
    } else {
        // Radial mode starts on the outer circle and closes in on the inner one over its life.
        const double startRadius = d_.maxRadius + d_.maxRadiusVariance * spread();
        const double endRadius = d_.minRadius + d_.minRadiusVariance * spread();
        p.angle = angle;
        p.radius = startRadius;
        p.radiusDelta = (endRadius - startRadius) / life;
        p.degreesPerSecond = d_.rotatePerSecond + d_.rotatePerSecondVariance * spread();
        p.x = d_.sourcePositionx + std::cos(angle) * startRadius;
        p.y = -d_.sourcePositiony - std::sin(angle) * startRadius;
    }
}

bool ParticleEmitter::advance(Particle& p, double dt) {
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) return false;
    const double sx = d_.sourcePositionx, sy = -d_.sourcePositiony;
    if (d_.emitterType == ParticleDescription::Mode::Gravity) {
        double rx = p.x - sx, ry = p.y - sy;
        const double len = std::hypot(rx, ry);
        if (len > 0) rx /= len, ry /= len;
        // Tangential is radial turned a quarter counter-clockwise on a y-up page: (ry, -rx) with y down.
        const double ax = rx * p.radialAccel + ry * p.tangentialAccel + d_.gravityx;
        const double ay = ry * p.radialAccel - rx * p.tangentialAccel - d_.gravityy;
        p.vx += ax * dt, p.vy += ay * dt;
        p.x += p.vx * dt, p.y += p.vy * dt;
    } else {
        p.angle += p.degreesPerSecond * kRadiansPerDegree * dt;
        p.radius += p.radiusDelta * dt;
        p.x = sx + std::cos(p.angle) * p.radius;
        p.y = sy - std::sin(p.angle) * p.radius;
    }
    p.color.r += p.colorDelta.r * static_cast<float>(dt);
    p.color.g += p.colorDelta.g * static_cast<float>(dt);
    p.color.b += p.colorDelta.b * static_cast<float>(dt);
    p.color.a += p.colorDelta.a * static_cast<float>(dt);
    p.size = std::max(0.0, p.size + p.sizeDelta * dt);
    p.rotation += p.rotationDelta * dt;
    return true;
}

}  // namespace engine
