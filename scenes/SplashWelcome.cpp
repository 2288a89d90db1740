// The two start-up overlays. The splash's support page is not part of the splash: it lies in the
// system layer above every screen, so it stays when the splash goes.
#include "scenes/SplashWelcome.h"

#include <cmath>

#include "app/App.h"
#include "machine/Machine.h"
#include "scenes/Popups.h"

namespace slots {

using namespace engine;
using popups::kCanvasHeight;
using popups::kCanvasWidth;

void SplashScene::create(const SceneParams& params) {
    Group& g = view();
    // Over the whole canvas; nothing under it can be reached.
    Image& splash = newImage(g, "splash.png", kCanvasWidth / 2, kCanvasHeight / 2);
    splash.setWidth(kCanvasWidth), splash.setHeight(kCanvasHeight);
    splash.id = "splash";
    swallowTouches(splash);
    Image& support = newImage(g, "images/support.png");
    support.xScale = support.yScale = 1.2;
    support.x = kCanvasWidth - 20 - support.width() * 1.2 / 2, support.y = 1000;
    support.id = "supportButton";
    support.onTap([this](const TapEvent&) {
        if (app_.networkcalls) app_.networkcalls->showSupportOverlay();
        return true;
    });
    // A time that is not a number of milliseconds reads as the usual one.
    double ms = kDefaultMs;
    if (auto it = params.data.find("splashTimer"); it != params.data.end() && it->is_number()) {
        const double v = it->get<double>();
        if (std::isfinite(v) && v >= 0) ms = v;
    }
    app_.rt.after(scope(), ms, [this](const TimerEvent&) { manager().hideOverlay(*this, false); });
}

void SplashScene::hide(ScenePhase phase) {
    // Once, when it has gone (also if another screen took its place first).
    if (phase != ScenePhase::Did || completed_) return;
    completed_ = true;
    if (auto done = params().onComplete) done();
}

void Welcome::create(const SceneParams&) {
    Group& g = view();
    // Taps beside the picture stop here.
    swallowTouches(popups::dimLayer(g, 0.8));
    Image& picture = newImage(g, "images/welcome.png", kCanvasWidth / 2, kCanvasHeight / 2);
    picture.id = "welcomePicture";
    picture.onTap([this](const TapEvent&) {
        if (!closing_) {
            closing_ = true;
            manager().hideOverlay(*this, true);
        }
        return true;
    });
}

void Welcome::hide(ScenePhase phase) {
    // The bonus is paid once the greeting has gone, as a win of the machine's.
    if (phase != ScenePhase::Did || paid_) return;
    paid_ = true;
    // Locked as every grant through the chain is, so no spin can start while it is counted in.
    if (Machine* machine = machineBelow(*this)) {
        machine->state().boolean.areReelsSpinning = true;
        machine->runPayout(kBonus);
    }
}

}  // namespace slots
