/*
 * Builds a machine's screen from images under its own folder and keeps it moving. Scene parameters
 * choose the folder, timers restart the symbols' movement, and taps update a counter and the gold
 * text. Callbacks outlive create, so they hold checked references.
 */
#include "app/DemoScene.h"

#include "engine/display/Display.h"
#include "utilities/Format.h"

namespace slots {

using namespace engine;

void DemoScene::create(const SceneParams& params) {
    Group& v = view();
    const std::string machine = params.data.value("levelPath", std::string("tarkel"));
    const std::string base = "machines/" + machine + "/images/";
    Image& bg = newImage(v, base + "bg.png");
    bg.anchorX = bg.anchorY = 0;

    Text& status = newText(v, "Tap SPIN to play", 360, 798, app_.fonts[1], 34, 0, TextAlign::Center);
    status.fill = Paint::vertical({1.0f, 0.95f, 0.6f, 1}, {0.95f, 0.6f, 0.1f, 1});
    status.id = "machineDataText";

    for (int i = 0; i < 5; ++i) {
        // Five symbols stand 132 apart, from x = 96 to 624, centred on 360; i = 2 loads 3.png at
        // 360.
        Image& icon = newImage(v, base + "reels/" + std::to_string(i + 1) + ".png", 96 + 132 * i, 540);
        app_.rt.tween(icon, {.y = 500.0}, {.time = 1200, .delay = 150.0 * i, .easing = Easing::ContinuousLoop});
        Ref<Image> ref = &icon;
        // Each 1200 ms tween is started again every 1400 ms with the same stagger, if the icon
        // still exists.
        app_.rt.every(1400, 0, [this, ref, i](const TimerEvent&) {
            if (ref) app_.rt.tween(*ref, {.y = 500.0}, {.time = 1200, .delay = 150.0 * i, .easing = Easing::ContinuousLoop});
        });
    }

    Image& spin = newImage(v, base + "buttons/spin.png", 360, 1130);
    spin.id = "spinButton";
    Text* statusPtr = &status;
    Ref<Text> statusRef = statusPtr;
    spin.onTap([this, statusRef](const TapEvent&) {
        ++taps_;
        if (statusRef) statusRef->setText("Spins: " + number_format(taps_, 0));
        if (app_.sounds) app_.sounds->playSound("tap", 1);
        return true;
    });
}

}  // namespace slots
