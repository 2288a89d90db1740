// Small shared effects of the machine: particle bursts and flying diamonds.
#include <cmath>

#include "machine/CoreScene.h"

namespace slots {

using namespace engine;

DisplayObject* CoreScene::burst(Group& parent, const std::string& description, double x, double y, bool endless) {
    (void)parent, (void)description, (void)x, (void)y, (void)endless;
    return nullptr;
}

void CoreScene::runDiamondPayout(double startX, double startY, double amount) {
    if (amount <= 0 || !groups.topBarGroup) return;
    const int pictures = std::min(15, static_cast<int>(std::ceil(amount / 25)));
    auto left = std::make_shared<int>(pictures);
    for (int i = 0; i < pictures; ++i) {
        Image& d = newImage(*groups.topBarGroup, "machines/" + levelPath + "/images/diamond.png", startX, startY);
        Ref<Image> ref = &d;
        const double time = static_cast<double>(rt_.random().uniformInt(500, 1000));
        rt_.tween(d, {.x = kCanvasWidth / 2, .y = -50.0}, {.time = time, .onComplete = [ref, left] {
                                                                if (ref) ref->removeSelf();
                                                                --*left;
                                                            }});
    }
}

}  // namespace slots
