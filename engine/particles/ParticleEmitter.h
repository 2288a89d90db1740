#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/display/DisplayObject.h"
#include "engine/particles/ParticleDescription.h"

namespace engine {

// One live particle, in the emitter's own coordinates (y down, degrees clockwise, like the tree).
struct Particle {
    double x = 0, y = 0;
    double size = 0;      // side of the square picture, in emitter units
    double rotation = 0;  // degrees clockwise
    Color color;          // straight alpha, each channel kept within 0..1 when drawn
    double timeToLive = 0;
    // How it changes each second.
    double vx = 0, vy = 0, radialAccel = 0, tangentialAccel = 0;          // gravity mode
    double angle = 0, degreesPerSecond = 0, radius = 0, radiusDelta = 0;  // radial mode
    Color colorDelta{0, 0, 0, 0};
    double sizeDelta = 0, rotationDelta = 0;
};

// A particle emitter in the display tree. It emits at the description's source position (its own
// origin plus that offset) and its particles stay in its coordinates, so they move, scale, rotate
// and fade with the emitter and its parents. Particles live in a pool of maxParticles made once;
// update() neither allocates nor frees. Random draws come from the game's Random.
class ParticleEmitter : public DisplayObject {
  public:
    ParticleEmitter(ParticleDescription description, Random& random);  // running from the start
    DisplayKind kind() const override { return DisplayKind::Emitter; }
    bool hitLocal(double, double) const override { return false; }  // particles never take touches

    void start();    // emits again with a fresh duration when stopped or finished; else nothing
    void stop();     // no new particles; the ones alive finish their lives
    void restart();  // a fresh emission from now (a burst again); live particles carry on
    bool isRunning() const { return running_; }      // emitting now
    void update(double dtSeconds);                   // one simulation step; ignores dt <= 0
    size_t particleCount() const { return count_; }  // live particles
    void setMaxParticles(int n);                     // caps live particles (0..kParticleLimit)
    int maxParticles() const { return static_cast<int>(pool_.size()); }
    std::span<const Particle> particles() const { return {pool_.data(), count_}; }  // live ones
    const ParticleDescription& description() const { return d_; }
    bool additive() const { return d_.additive(); }

    std::string texturePath;  // the particles' picture (a resource path); may be replaced

  private:
    double spread();  // uniform in [-1, 1)
    void emit();
    bool advance(Particle& p, double dt);  // false when the particle's life is over

    ParticleDescription d_;
    Random& random_;
    std::vector<Particle> pool_;  // live particles first: [0, count_)
    size_t count_ = 0;
    bool running_ = true;
    double elapsed_ = 0;      // seconds of the current emission
    double emitCounter_ = 0;  // seconds owed to emission
};

}  // namespace engine
