#include "utilities/DebugScreenshot.h"

#include <memory>

#include "engine/display/Display.h"

namespace slots {

using namespace engine;

namespace {
void animateCapture(Runtime& rt, const std::string& picture) {
    Group& g = newGroup(rt.systemLayer());
    g.x = 360, g.y = 640;
    // The capture, full-screen inside a 15-unit white border, with a white flash over it.
    Rect& border = newRect(g, 0, 0, 720, 1280);
    border.setFillColor(1, 1, 1);
    Image& shot = newImageRect(g, picture, 720 - 30, 1280 - 30);
    Rect& flash = newRect(g, 0, 0, 720, 1280);
    flash.setFillColor(1, 1, 1);
    Ref<Group> ref = &g;
    (void)shot;
    rt.tween(flash, {.alpha = 0.0},
             {.time = 300, .onComplete = [&rt, ref] {
                  if (!ref) return;
                  rt.tween(*ref, {.xScale = 0.6, .yScale = 0.6},
                           {.time = 300, .onComplete = [&rt, ref] {
                                if (!ref) return;
                                rt.tween(*ref,
                                         {.x = 50.0, .y = 100.0, .xScale = 0.2, .yScale = 0.2, .alpha = 0.0},
                                         {.time = 500, .delay = 250, .onComplete = [ref] {
                                              if (ref) ref->removeSelf();
                                          }});
                            }});
              }});
}
}  // namespace

void installScreenshotKey(Runtime& rt, std::function<bool()> isDebug,
                          std::function<std::optional<std::string>()> capture) {
    // App-wide, for the run; it takes itself off the first time the game is not in debug mode.
    auto self = std::make_shared<ListenerRef>();
    *self = rt.addKeyListener(
                  [&rt, self, isDebug = std::move(isDebug), capture = std::move(capture)](const std::string& key) {
                      if (!isDebug()) {
                          self->cancel();
                          return false;
                      }
                      if (key == "s") {
                          if (auto picture = capture()) animateCapture(rt, *picture);
                      }
                      return false;
                  })
                .release();
}

}  // namespace slots
