// Small shared effects of the machine: particle bursts and flying diamonds.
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

void CoreScene::runDiamondPayout(double startX, double startY, double amount) {
    if (!(amount > 0) || !groups.topBarGroup) return;
    // One picture per 25 diamonds, 15 at most: counted before any conversion, so any amount is safe.
    const int pictures = amount >= 15 * 25 ? 15 : static_cast<int>(std::ceil(amount / 25));
    auto left = std::make_shared<int>(pictures);
    for (int i = 0; i < pictures; ++i) {
        Image& d =
            newImage(*groups.topBarGroup, "machines/" + levelPath + "/images/diamond.png", startX, startY);
        Ref<Image> ref = &d;
        const double time = static_cast<double>(rt_.cosmeticRandom().uniformInt(500, 1000));
        rt_.sequence(scope(), d).to({.x = kCanvasWidth / 2, .y = -50.0}, time).call([ref, left] {
            ref->removeSelf();
            --*left;
        });
    }
}

}  // namespace slots
