// The coin celebration. View, bottom to top: the dim layer (the one thing that takes taps; a tap
// anywhere lands on it since nothing above it listens), the sparkle layer, the two spotlights, the
// banner and the counter. State: the target (the floored win), the shown value and the tick count,
// the final-shown flag and the three timers (sparkles, counter, close).
// Invariants: the final amount is put up exactly once, by the last tick or by a tap, whichever comes
// first; that same moment stops the rain (falling sparkles finish their fall and remove themselves)
// and schedules the one close. Every timer and tween belongs to the overlay's scope, so nothing
// outlives the overlay.
#include "scenes/CoinExplode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/App.h"
#include "engine/display/Display.h"
#include "machine/Machine.h"
#include "scenes/Popups.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;
using popups::kCanvasHeight;
using popups::kCanvasWidth;

void CoinExplode::create(const SceneParams& params) {
    // Anything but a non-negative number counts as a win of 0: the overlay still runs and closes.
    const auto* p = params.as<CoinExplodeParams>();
    const double won = p ? p->creditsWon : 0;
    target_ = std::isfinite(won) && won > 0 ? std::floor(won) : 0;
}

void CoinExplode::show(ScenePhase phase, const SceneParams&) {
    if (phase == ScenePhase::Did) largeExplosion();
}

void CoinExplode::hide(ScenePhase phase) {
    if (phase != ScenePhase::Did) return;
    if (Machine* machine = machineBelow(*this)) machine->runPayout(0);
}

void CoinExplode::largeExplosion() {
    Group& g = view();
    // A tap anywhere shows the final amount at once.
    swallowTouches(popups::dimLayer(g, 0.5), [this] { stopPayoutCounter(); });
    // The sparkles: a shower over the whole screen, which reduced motion goes without.
    sparkles_ = &newGroup(g);
    if (!app_.reducedMotion())
        sparkleTimer_ = app_.rt.every(scope(), kSparkleEveryMs, 0, [this](const TimerEvent&) { spawnSparkle(); });
    // Lights stand on their bottom edge, just below the canvas, and swing about it.
    struct Light {
        double x, rotation, swingTo;
    };
    for (const Light& l : {Light{10, -5, 20}, Light{kCanvasWidth - 10, 5, -20}}) {
        Image& light = newImage(g, "images/coinexplode/spotlight.png", l.x, kCanvasHeight + 5);
        light.anchorY = 1;
        light.setHeight(1.5 * kCanvasHeight);
        light.rotation = l.rotation;
        if (!app_.reducedMotion()) moveSpotlight(&light, l.swingTo);  // with reduced motion they stand
    }
    newImage(g, "images/coinexplode/megawin1.png", kCanvasWidth / 2, kCanvasHeight / 2 - 100);
    startPayoutCounter();
}

void CoinExplode::moveSpotlight(Ref<Image> light, double targetDegrees) {
    Image* img = light.get();
    if (!img) return;
    // There by halfway and back at the end, so each swing starts where the last one began.
    app_.rt.sequence(scope(), *img).to({.rotation = targetDegrees}, kSwingMs, Easing::ContinuousLoop).loop();
}

void CoinExplode::spawnSparkle() {
    Group* layer = sparkles_.get();
    if (!layer) return;
    const int picture = nextSparkle_ + 1;
    nextSparkle_ = (nextSparkle_ + 1) % 5;
    Random& random = app_.rt.cosmeticRandom();
    const double x = static_cast<double>(random.uniformInt(0, static_cast<int64_t>(kCanvasWidth)));
    const double scale = static_cast<double>(random.uniformInt(7, 10)) / 10;
    const double fallMs = static_cast<double>(random.uniformInt(1000, 2500));

    Image& s = newImage(*layer, "images/coinexplode/sparkles/" + std::to_string(picture) + ".png", x, -10);
    s.anchorY = 0;  // placed by its top edge
    s.xScale = s.yScale = scale;
    Ref<Image> ref(&s);
    app_.rt.sequence(scope(), s).to({.y = kCanvasHeight + 50, .alpha = 0.3}, fallMs).call([ref] {
        ref->removeSelf();
    });
}

void CoinExplode::startPayoutCounter() {
    // Between 2 and 5 seconds of 50 ms ticks (half that with reduced motion); what the whole
    // increments leave over appears with the final amount.
    const double duration = std::clamp(target_ / 2, 2000.0, 5000.0) * (app_.reducedMotion() ? 0.5 : 1);
    steps_ = static_cast<int>(std::floor(duration / kTickMs));
    increment_ = std::floor(target_ / steps_);
    // The counter, from 0.
    shown_ = 0;
    ticks_ = 0;
    Text& counter =
        newText(view(), "0", kCanvasWidth / 2, kCanvasHeight / 2 + 95, "Unispace-Regular", kCounterSize);
    // Gold with a dark edge, so the amount stays readable where it crosses a spotlight.
    counter.fill = Paint::vertical({1, 0.98f, 0.8f, 1}, {1, 0.72f, 0.12f, 1});
    counter.emboss = true;
    counter.embossShadow = {0, 0, 0, 0.9f};
    counter_ = &counter;
    // One increment a tick; the last shows the final amount.
    counterTimer_ = app_.rt.every(scope(), kTickMs, steps_, [this](const TimerEvent&) {
        ++ticks_;
        shown_ += increment_;
        if (Text* t = counter_.get()) t->setText(number_format(shown_, 0));
        if (ticks_ == steps_) showFinal();
    });
}

void CoinExplode::stopPayoutCounter() {
    if (finalShown_) return;
    counterTimer_.cancel();
    showFinal();
}

void CoinExplode::showFinal() {
    if (finalShown_) return;
    finalShown_ = true;
    sparkleTimer_.cancel();
    shown_ = target_;
    if (Text* t = counter_.get()) t->setText(number_format(target_, 0));
    app_.rt.after(scope(), kCloseAfterFinalMs,
                  [this](const TimerEvent&) { manager().hideOverlay(*this, true, kCloseFadeMs); });
}

std::size_t CoinExplode::sparklesFalling() const {
    Group* layer = sparkles_.get();
    return layer ? layer->numChildren() : 0;
}

}  // namespace slots
