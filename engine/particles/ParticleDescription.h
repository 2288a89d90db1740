#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/display/Paint.h"

namespace engine {

class Files;

// A particle emitter as the particle-designer JSON key set describes it. Values are as in the file:
// angles in degrees counter-clockwise from +x with y pointing UP (90 = up the screen), gravity the
// same way (negative gravityy pulls down the screen), sizes in pixels, times in seconds. The
// emitter turns them into screen coordinates (y down) when it simulates.
struct ParticleDescription {
    enum class Mode { Gravity = 0, Radial = 1 };

    std::string configName;
    int maxParticles = 0;
    double angle = 0, angleVariance = 0;
    double duration = -1;                                   // seconds of emission; negative: endless
    int blendFuncSource = 770, blendFuncDestination = 771;  // GL enums: 770/771 alpha, 770/1 additive
    Color startColor{0, 0, 0, 0}, startColorVariance{0, 0, 0, 0};
    Color finishColor{0, 0, 0, 0}, finishColorVariance{0, 0, 0, 0};
    double startParticleSize = 0, startParticleSizeVariance = 0;
    double finishParticleSize = 0, finishParticleSizeVariance = 0;  // -1: keep the start size
    double sourcePositionx = 0, sourcePositiony = 0;
    double sourcePositionVariancex = 0, sourcePositionVariancey = 0;
    double speed = 0, speedVariance = 0;
    double gravityx = 0, gravityy = 0;
    double radialAcceleration = 0, radialAccelVariance = 0;
    double tangentialAcceleration = 0, tangentialAccelVariance = 0;
    double particleLifespan = 0, particleLifespanVariance = 0;
    Mode emitterType = Mode::Gravity;
    double maxRadius = 0, maxRadiusVariance = 0;
    double minRadius = 0, minRadiusVariance = 0;
    double rotatePerSecond = 0, rotatePerSecondVariance = 0;
    double rotationStart = 0, rotationStartVariance = 0;
    double rotationEnd = 0, rotationEndVariance = 0;
    std::string textureFileName;  // as written in the file
    // The picture the particles are drawn with, as a resource path (the description's folder joined
    // with textureFileName, or the override given when loading). Callers may replace it.
    std::string texturePath;

    static constexpr int kParticleLimit = 10000;  // larger maxParticles are clamped to this

    bool additive() const { return blendFuncDestination == 1; }  // GL_ONE: glow that adds light
    double emissionRate() const;  // particles per second: maxParticles / particleLifespan
};

// A description or the reason there is none.
struct ParticleDescriptionResult {
    std::optional<ParticleDescription> description;
    std::string error;  // empty on success
    explicit operator bool() const { return description.has_value(); }
    const ParticleDescription* operator->() const { return &description.value(); }  // throws when absent
};

// Parses JSON text; `folder` is the resource folder the texture name is relative to. A non-empty
// `texture` replaces the name inside the file (a resource path).
ParticleDescriptionResult parseParticleDescription(std::string_view json, std::string_view folder,
                                                   std::string_view texture = {});
// Reads a description from the resources and checks its picture is there too.
ParticleDescriptionResult loadParticleDescription(const Files& files, std::string_view path,
                                                  std::string_view texture = {});

}  // namespace engine
