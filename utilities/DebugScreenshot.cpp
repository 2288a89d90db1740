#include "utilities/DebugScreenshot.h"

#include "engine/display/Canvas.h"

#include <memory>

#include "engine/display/Display.h"

namespace slots {

using namespace engine;

namespace {
void animateCapture(Runtime& rt, const std::string& picture) {
    Group& g = newGroup(rt.systemLayer());
    g.x = kCanvasWidth / 2, g.y = kCanvasHeight / 2;
    // The capture, full-screen inside a 15-unit white border, with a white flash over it.
    Rect& border = newRect(g, 0, 0, kCanvasWidth, kCanvasHeight);
    border.setFillColor(1, 1, 1);
    newImageRect(g, picture, kCanvasWidth - 30, kCanvasHeight - 30);
    Rect& flash = newRect(g, 0, 0, kCanvasWidth, kCanvasHeight);
    flash.setFillColor(1, 1, 1);
    Ref<Group> ref = &g;
    // The flash fades, the picture shrinks, then flies off to the corner and goes.
    rt.tweens()
        .sequence(g, rt.now())
        .to(flash, {.alpha = 0.0}, 300)
        .to({.xScale = 0.6, .yScale = 0.6}, 300)
        .wait(250)
        .to({.x = 50.0, .y = 100.0, .xScale = 0.2, .yScale = 0.2, .alpha = 0.0}, 500)
        .call([ref] { ref->removeSelf(); });
}
}  // namespace

void installScreenshotKey(Runtime& rt, std::function<bool()> isDebug,
                          std::function<std::optional<std::string>()> capture) {
    // App-wide, for the run; it takes itself off the first time the game is not in debug mode.
    auto self = std::make_shared<ListenerRef>();
    *self = rt.addKeyListener([&rt, self, isDebug = std::move(isDebug),
                               capture = std::move(capture)](const std::string& key) {
                  if (!isDebug()) {
                      self->cancel();
                      return false;
                  }
                  if (key == "s") {
                      if (auto picture = capture()) animateCapture(rt, *picture);
                  }
                  return false;
              }).release();
}

}  // namespace slots
