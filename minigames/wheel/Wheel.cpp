// The wheel's view, bottom to top: the dim layer, the starburst, the wheel group (the picture and
// the fourteen labels, turning together about the canvas centre), the pointer; later the winner
// burst and the win screen with the prize. The spin itself is WheelSpin, stepped once per 60 Hz
// frame; the group only shows its rotation.
#include "minigames/wheel/Wheel.h"

#include <cmath>

#include "app/App.h"
#include "engine/display/Canvas.h"
#include "utilities/Format.h"
#include "utilities/PopupKit.h"

namespace slots {

using namespace engine;
using popups::kCanvasHeight;
using popups::kCanvasWidth;

namespace {
constexpr double kArrowTop = 285;
constexpr double kFiveCharacterOutset = 10;
constexpr double kPrizeFontSize = 125;
constexpr double kDegToRad = 3.14159265358979323846 / 180;
// Top prizes (wedges 4, 9 and 14) in gold, the rest in pink to violet.
const Paint kGoldLabel = Paint::vertical({1, 0.55f, 0.05f, 1}, {1, 0.95f, 0.25f, 1});
const Paint kPinkLabel = Paint::vertical({1, 0.55f, 0.85f, 1}, {0.62f, 0.32f, 1, 1});
}  // namespace

void Wheel::build() {
    addStream("wheelspinning", 1);
    addSound("wheelstop", 2);
    addStream("cheering", 3);
    Group& g = view();
    // The dim layer and the starburst.
    Rect& dim = popups::dimLayer(g, 0.5);
    swallowTouches(dim);
    app_.burst(g, imagePath("starburst.json"), imagePath("starburst.png"), 1.2,
                  1);
    // Without its picture there is no wheel to spin: the game ends at once, paying nothing.
    Group& wheelGroup = newGroup(g);
    wheelGroup.x = kCanvasWidth / 2;
    wheelGroup.y = kCanvasHeight / 2;
    wheelGroup.id = "wheel";
    Image& picture = newImage(wheelGroup, imagePath("wheel.png"), 0, 0);
    if (picture.width() <= 0) {
        app_.rt.toasts().show("images/wheel.png missing");
        wheelGroup.removeSelf();
        close(false);
        return;
    }
    wheel_ = &wheelGroup;
    buildLabels(wheelGroup, picture.width() / 2);
    Image& arrow = newImage(g, imagePath("arrow.png"), kCanvasWidth / 2, kArrowTop);
    arrow.anchorY = 0;
    arrow.id = "wheelArrow";
    arrow_ = &arrow;
    // The start angle is a game draw: with the hold time it decides the prize.
    startRotation_ = static_cast<int>(app_.rt.random().uniformInt(1, 360));
    wheelGroup.rotation = startRotation_;
    built_ = true;
}

void Wheel::buildLabels(Group& wheelGroup, double radius) {
    for (int i = 1; i <= wheel::kWedges; ++i) {
        const wheel::Label label = wheel::wedgeLabel(wheel::kBaseValues[i - 1] * level());
        const double middle = wheel::wedgeStart(i) + wheel::kWedgeAngle / 2;
        Group& l = newGroup(wheelGroup);
        l.id = "wheelLabel" + std::to_string(i);
        // Five characters at the full size would reach the hub's rim ("$1000", "$7500"): such a
        // label starts 10 units further out, where the rim leaves room, and keeps its size.
        const double from = 0.9 * radius + (label.text.size() == 5 ? kFiveCharacterOutset : 0);
        l.x = from * std::cos(middle * kDegToRad);
        l.y = from * std::sin(middle * kDegToRad);
        // Its "down" points at the hub, so the label reads from the rim inwards.
        l.rotation = wheel::wedgeStart(i) - 270 + wheel::kWedgeAngle / 2;
        const bool top = i == 4 || i == 9 || i == 14;
        for (size_t k = 1; k <= label.text.size(); ++k) {
            const std::string ch(1, label.text[k - 1]);
            const double y = static_cast<double>(k) * label.size;
            newText(l, ch, 2, y + 2, "ChunkFive Ex", label.size).setFillColor(0, 0, 0);
            newText(l, ch, 0, y, "ChunkFive Ex", label.size).fill = top ? kGoldLabel : kPinkLabel;
        }
    }
}

void Wheel::show(ScenePhase phase, const SceneParams&) {
    if (phase != ScenePhase::Did || !built_) return;
    app_.rt.after(scope(), 750, [this](const TimerEvent&) { spinWheel(); });
}

void Wheel::spinWheel(std::optional<int> holdMs) {
    if (isWheelSpinning_ || !built_ || spin_) return;
    isWheelSpinning_ = true;
    const int hold = holdMs ? *holdMs : static_cast<int>(app_.rt.random().uniformInt(1000, 1500));
    spin_.emplace(startRotation_, hold);
    playSound("wheelspinning", 0);
    everyStep([this] {
        const bool stopped = spin_->step();
        if (Group* w = wheel_.get()) w->rotation = spin_->rotation();
        if (stopped) stop();
        return !stopped;
    });
}

void Wheel::stop() {
    stopSound("wheelspinning");
    playSound("wheelstop");
    // The winner's burst at the arrow.
    app_.rt.after(scope(), 150, [this](const TimerEvent&) {
        Image* arrow = arrow_.get();
        DisplayObject* burst = app_.burst(view(), imagePath("winner.json"),
                                             imagePath("winner.png"), 1, 1);
        if (burst && arrow) burst->x = arrow->x, burst->y = arrow->y + 20;
    });
    // The prize of the wedge under the arrow.
    isWheelSpinning_ = false;
    setPrize(wheel::kBaseValues[spin_->wedge() - 1] * level());
    // The win shows, then the game closes.
    app_.rt.after(scope(), 1500, [this](const TimerEvent&) { showWin(); });
    app_.rt.after(scope(), 5500, [this](const TimerEvent&) { close(); });
}

void Wheel::showWin() {
    playSound("cheering");
    Group& g = view();
    newImage(g, imagePath("payoutscreen.png"), kCanvasWidth / 2, kCanvasHeight / 2).id = "wheelPayoutScreen";
    Text& t = newText(g, "$" + number_format(prize(), 0), kCanvasWidth / 2, kCanvasHeight / 2 - 75,
                      "Defused Extended Bold", kPrizeFontSize);
    t.id = "wheelPrize";
}

}  // namespace slots
