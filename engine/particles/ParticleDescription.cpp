// Particle descriptions from JSON. Every key of the particle-designer set is read when present and
// must then be of its type (numbers for values, strings for names); a missing key keeps the default
// in the struct (zero for values, -1 for duration, 770/771 for the blend functions). Any fault - bad
// syntax, not an object, a wrong type, an out-of-range emitterType, no usable picture - is an error
// string and no description, never an exception. Keys outside the set (yCoordFlipped,
// absolutePosition, textureImageData when a file name is given, ...) are ignored.
//
// The texture name is joined to the description's folder and must stay inside the resources: a
// relative path with no ".." part, as Files checks every resource path.
#include "engine/particles/ParticleDescription.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"

namespace engine {

namespace {

using nlohmann::json;

// Reads one key into a field; records the first fault in `error`.
class Reader {
  public:
    explicit Reader(const json& object) : o_(object) {}
    std::string error;

    void number(const char* key, double& out) {
        auto it = o_.find(key);
        if (it == o_.end() || !error.empty()) return;
        if (!it->is_number()) return fail(key, "a number");
        const double v = it->get<double>();
        if (!std::isfinite(v)) return fail(key, "a finite number");
        out = v;
    }
    void number(const char* key, float& out) {
        double v = out;
        number(key, v);
        out = static_cast<float>(v);
    }
    void whole(const char* key, int& out, int lo, int hi) {
        double v = out;
        number(key, v);
        out = static_cast<int>(std::clamp(std::floor(v), double(lo), double(hi)));
    }
    void text(const char* key, std::string& out) {
        auto it = o_.find(key);
        if (it == o_.end() || !error.empty()) return;
        if (!it->is_string()) return fail(key, "a string");
        out = it->get<std::string>();
    }
    void color(const char* prefix, Color& out) {
        const std::string p = prefix;
        number((p + "Red").c_str(), out.r);
        number((p + "Green").c_str(), out.g);
        number((p + "Blue").c_str(), out.b);
        number((p + "Alpha").c_str(), out.a);
    }
    bool has(const char* key) const { return o_.contains(key); }

  private:
    void fail(const char* key, const char* what) { error = std::string("\"") + key + "\" is not " + what; }
    const json& o_;
};

ParticleDescriptionResult failure(std::string why) {
    return {std::nullopt, std::move(why)};
}

}  // namespace

double ParticleDescription::emissionRate() const {
    // A zero lifespan would ask for infinitely many particles a second; such a description emits none.
    return particleLifespan > 0 ? maxParticles / particleLifespan : 0;
}

ParticleDescriptionResult parseParticleDescription(std::string_view text, std::string_view folder,
                                                   std::string_view texture) {
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return failure("not valid JSON");
    if (!doc.is_object()) return failure("not a JSON object");

    ParticleDescription d;
    Reader r(doc);
    r.text("configName", d.configName);
    r.whole("maxParticles", d.maxParticles, 0, ParticleDescription::kParticleLimit);
    r.number("angle", d.angle);
    r.number("angleVariance", d.angleVariance);
    r.number("duration", d.duration);
    r.whole("blendFuncSource", d.blendFuncSource, 0, 0xFFFF);
    r.whole("blendFuncDestination", d.blendFuncDestination, 0, 0xFFFF);
    r.color("startColor", d.startColor);
    r.color("startColorVariance", d.startColorVariance);
    r.color("finishColor", d.finishColor);
    r.color("finishColorVariance", d.finishColorVariance);
    r.number("startParticleSize", d.startParticleSize);
    r.number("startParticleSizeVariance", d.startParticleSizeVariance);
    r.number("finishParticleSize", d.finishParticleSize);
    r.number("finishParticleSizeVariance", d.finishParticleSizeVariance);
    r.number("sourcePositionx", d.sourcePositionx);
    r.number("sourcePositiony", d.sourcePositiony);
    r.number("sourcePositionVariancex", d.sourcePositionVariancex);
    r.number("sourcePositionVariancey", d.sourcePositionVariancey);
    r.number("speed", d.speed);
    r.number("speedVariance", d.speedVariance);
    r.number("gravityx", d.gravityx);
    r.number("gravityy", d.gravityy);
    r.number("radialAcceleration", d.radialAcceleration);
    r.number("radialAccelVariance", d.radialAccelVariance);
    r.number("tangentialAcceleration", d.tangentialAcceleration);
    r.number("tangentialAccelVariance", d.tangentialAccelVariance);
    r.number("particleLifespan", d.particleLifespan);
    r.number("particleLifespanVariance", d.particleLifespanVariance);
    double type = 0;
    r.number("emitterType", type);
    r.number("maxRadius", d.maxRadius);
    r.number("maxRadiusVariance", d.maxRadiusVariance);
    r.number("minRadius", d.minRadius);
    r.number("minRadiusVariance", d.minRadiusVariance);
    r.number("rotatePerSecond", d.rotatePerSecond);
    r.number("rotatePerSecondVariance", d.rotatePerSecondVariance);
    r.number("rotationStart", d.rotationStart);
    r.number("rotationStartVariance", d.rotationStartVariance);
    r.number("rotationEnd", d.rotationEnd);
    r.number("rotationEndVariance", d.rotationEndVariance);
    r.text("textureFileName", d.textureFileName);
    if (!r.error.empty()) return failure(r.error);
    if (type != 0 && type != 1) return failure("\"emitterType\" is neither 0 (gravity) nor 1 (radial)");
    d.emitterType = type == 1 ? ParticleDescription::Mode::Radial : ParticleDescription::Mode::Gravity;

    std::string picture;
    if (!texture.empty()) {
        picture = std::string(texture);
    } else if (!d.textureFileName.empty()) {
        picture = (std::filesystem::path(folder) / d.textureFileName).generic_string();
    } else {
        return failure(r.has("textureImageData")
                           ? "embedded texture data is not supported; name a textureFileName"
                           : "no \"textureFileName\"");
    }
    if (!checkedRelativePath(picture)) return failure("texture \"" + picture + "\" is outside the resources");
    d.texturePath = std::filesystem::path(picture).lexically_normal().generic_string();
    return {std::move(d), {}};
}

ParticleDescriptionResult loadParticleDescription(const Files& files, std::string_view path,
                                                  std::string_view texture) {
    const std::string name(path);
    const auto text = files.readResource(path);
    if (!text) return failure(name + ": missing or unreadable");
    const std::string folder = std::filesystem::path(name).parent_path().generic_string();
    auto result = parseParticleDescription(*text, folder, texture);
    if (!result) return failure(name + ": " + result.error);
    if (!files.resourceExists(result.description->texturePath))
        return failure(name + ": texture \"" + result.description->texturePath + "\" not found");
    return result;
}

}  // namespace engine
