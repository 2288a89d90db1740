// The badges live in the countdown layer, on top of the machine's own layers, rebuilt whole whenever
// the boosts change. Each counts down by itself and goes at 0; its slide-in belongs to the scene.
#include "machine/Boosts.h"

#include <cmath>

#include "machine/CoreScene.h"
#include "utilities/Widgets.h"

namespace slots {

using namespace engine;

namespace {
constexpr double kBadgeY = 110;
constexpr double kSlideMs = 650;
// The longest clock a badge shows: an end time stored elsewhere may lie centuries ahead.
constexpr double kLongestBadgeSeconds = 1e9;
}  // namespace

Boosts::Boosts(CoreScene& machine) : m_(machine), s_(machine.state_), rt_(machine.rt()) {}

bool Boosts::isDoubleCredits() const {
    return m_.app().storeTable.get(store::doubleCredits) > static_cast<double>(rt_.wallClock().now());
}

void Boosts::runPowerupItem(PowerupKind kind, double value, double afterMs) {
    // A value that is no amount at all grants nothing (a designer's file or a caller's slip).
    if (!std::isfinite(value) || value < 0) return;
    if (!paysThroughChain(kind)) {
        if (afterMs > 0) {
            rt_.after(m_.scope(), afterMs,
                      [this, kind, value](const TimerEvent&) { runPowerupItem(kind, value, 0); });
            return;
        }
        PlayerStore& s = m_.app().storeTable;
        const double now = static_cast<double>(rt_.wallClock().now());
        if (kind == PowerupKind::DoubleDiamonds) {
            s.set(store::doubleDiamondTime, now + value);  // replaces any earlier end
            m_.updateTextFields();                         // the bar's caption
        } else if (kind == PowerupKind::MinigameOdds) {
            s.set(store::minigameOddsIncrease, now + value);
        } else {
            // Double credits bought while it runs: the time adds up.
            s.set(store::doubleCredits, (isDoubleCredits() ? s.get(store::doubleCredits) : now) + value);
        }
    } else if (kind != PowerupKind::FreeSpins || (value >= 1 && value <= 1e6)) {
        // What pays through the chain locks the machine now and waits for it to be idle: run into a
        // spin, it would be overwritten by the spin's own win or push aside the screen that is up.
        // Free spins take a whole count the player could be given; anything else gives nothing.
        std::optional<double> after;
        if (afterMs > 0) after = afterMs;
        m_.grants().whenIdle(
            [this, kind, value] {
                s_.boolean.areReelsSpinning = true;
                if (kind == PowerupKind::Credits)
                    m_.runPayout(value);
                else if (kind == PowerupKind::FreeSpins)
                    m_.showFreeSpinPopup(static_cast<int>(value));
                else
                    m_.startMinigame();
                m_.app().saveStore();
            },
            after);
    }
    m_.app().saveStore();
    createPowerupTimers();
}

void Boosts::refreshDoubleDiamondCaption() {
    m_.topBar().showDoubleDiamondCaption(m_.isDoubleDiamonds());
    // The text fields refresh at every tick of a counted win: the watch is set again only when the
    // end time has changed.
    const double end = m_.app().storeTable.get(store::doubleDiamondTime);
    if (doubleDiamondEnd_.isPending() && end == watchedEnd_) return;
    doubleDiamondEnd_.cancel();
    const double left = end - static_cast<double>(rt_.wallClock().now());
    if (!std::isfinite(left) || left <= 0 || left > kLongestBadgeSeconds) return;
    watchedEnd_ = end;
    doubleDiamondEnd_ =
        rt_.after(m_.scope(), left * 1000, [this](const TimerEvent&) { refreshDoubleDiamondCaption(); });
}

void Boosts::removePowerupTimers() {
    if (Group* layer = s_.groups.timersGroup.get()) layer->removeSelf();
}

void Boosts::createPowerupTimers() {
    removePowerupTimers();
    if (!m_.isBuilt()) return;
    refreshDoubleDiamondCaption();
    s_.groups.timersGroup = &newGroup(m_.view());
    const PlayerStore& s = m_.app().storeTable;
    // In this order: each one's own step, so a badge that cannot be made costs only itself.
    badge("X2", "DIAMONDS", s.get(store::doubleDiamondTime), 0);
    badge("X2", "CREDITS", s.get(store::doubleCredits), 1);
    badge("MORE", "MINIGAMES", s.get(store::minigameOddsIncrease), 2);
}

void Boosts::badge(const std::string& line1, const std::string& line2, double endTime, int slot) {
    Group* layer = s_.groups.timersGroup.get();
    const double left = endTime - static_cast<double>(rt_.wallClock().now());
    // Not running (or never started: -1, 0, a level number for double diamonds): no badge.
    if (!layer || !std::isfinite(left) || left < 1) return;
    const int seconds = static_cast<int>(std::min(std::floor(left), kLongestBadgeSeconds));
    Group& box = showCountdownTimer(rt_, *layer, line1, line2, seconds, 30);
    box.id = "boost" + line2;
    const Bounds b = box.contentBounds();
    const double w = b.xMax - b.xMin, h = b.yMax - b.yMin;
    TweenProps to;
    switch (slot) {
        case 0:
            box.x = -w, box.y = kBadgeY;
            to.x = 15;
            break;
        case 1:
            box.x = kCanvasWidth + w, box.y = kBadgeY;
            to.x = kCanvasWidth - w;
            break;
        default:
            box.x = kCanvasWidth / 2 - 0.4 * w, box.y = -h;
            to.y = kBadgeY;
            break;
    }
    Ref<Group> ref = &box;
    rt_.sequence(m_.scope(), box).to(to, kSlideMs, Easing::InOutBack).call([this, ref, w] {
        Group* layer = s_.groups.timersGroup.get();
        if (!layer || !ref) return;
        m_.burst(*layer, "images/particles/timer.json", ref->x + w / 2, ref->y);
    });
}

}  // namespace slots
