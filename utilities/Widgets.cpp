#include "utilities/Widgets.h"

#include <cmath>
#include <memory>

#include "engine/display/Display.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;

void fitImage(DisplayObject& image, double maxW, double maxH, bool enlarge) {
    const double w = image.width() * image.xScale, h = image.height() * image.yScale;
    if (w <= 0 || h <= 0) return;
    double scale = maxH / h;
    if (w * scale > maxW) scale = maxW / w;
    if (!enlarge && scale > 1) return;
    image.scale(scale, scale);
}

namespace {
const Paint kGold = Paint::vertical({1.0f, 0.93f, 0.55f, 1}, {0.93f, 0.62f, 0.12f, 1});
}

Group& showCountdownTimer(Runtime& rt, Group& parent, const std::string& line1, const std::string& line2,
                          int seconds, double fontSize) {
    Group& box = newGroup(parent);
    const double f = fontSize;
    Text& first = newText(box, line1, 0, 0, "system", f);
    Text& second = newText(box, line2, 0, 0, "system", std::floor(f * 0.6));
    Text& clock = newText(box, SecondsToClock(seconds), 0, 0, "system-bold", std::floor(f * 1.3));
    first.fill = second.fill = clock.fill = kGold;
    // Texts are laid out from their left edges: the second line at 0, the first centred over it,
    // the clock 5 units after the second line's right edge, vertically centred on the pair.
    for (Text* t : {&first, &second, &clock}) t->anchorX = 0, t->anchorY = 0;
    first.x = (second.width() - first.width()) / 2;
    first.y = 0;
    second.y = first.height() - 8;
    clock.x = second.width() + 5;
    const double height = second.height() + first.height() - 8;
    clock.y = (height - clock.height()) / 2;
    const double width = second.width() + clock.width() + 20;
    RoundedRect& bg = newRoundedRect(box, -10 + width / 2, height / 2, width, height, 15);
    bg.setFillColor(0.09f, 0.04f, 0.16f, 0.92f);
    bg.strokeWidth = 2;
    bg.setStrokeColor(0.95f, 0.75f, 0.25f, 1);
    bg.toBack();

    // The count keeps its own state: seconds left, when it began, whole seconds already taken.
    struct State {
        int remaining;
        double createdMs;
        int taken = 0;
    };
    auto st = std::make_shared<State>(State{seconds, rt.now()});
    Ref<Group> self = &box;
    Ref<Text> clockRef = &clock;
    Runtime* runtime = &rt;
    // The tick belongs to the countdown's group: it ends the moment the group is removed.
    (void)rt.frames()
        .add(
            [st, self, clockRef, runtime](const FrameEvent&) {
                if (!self) return;
                const int elapsed = static_cast<int>(std::floor((runtime->now() - st->createdMs) / 1000.0));
                if (elapsed <= st->taken) return;
                st->taken = elapsed;
                st->remaining -= 1;  // one second per tick, however many the frame skipped
                if (st->remaining <= 0) {
                    self->removeSelf();
                    return;
                }
                clockRef->setText(SecondsToClock(st->remaining));
            },
            box.lifetime().watch())
        .release();
    return box;
}

}  // namespace slots
