// Small shared effects of the machine: particle bursts.
#include <cmath>

#include "machine/CoreScene.h"

#include "engine/particles/EmitterTicks.h"
#include "engine/particles/ParticleDescription.h"

namespace slots {

using namespace engine;

ParticleEmitter* CoreScene::burst(Group& parent, const std::string& description, double x, double y) {
    bool firstLook = false;
    const auto& loaded = rt_.assets().particleDescription(description, {}, &firstLook);
    if (!loaded) {
        if (firstLook) app_.log.line("particles: " + description + ": " + loaded.error);
        return nullptr;  // a broken description shows nothing, once reported
    }
    return &newEmitter(parent, *loaded.description, rt_.cosmeticRandom(), rt_.frames(), x, y);
}

}  // namespace slots
