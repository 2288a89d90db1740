#pragma once
#include <functional>
#include <string>

#include "engine/display/Display.h"

namespace engine {
class Runtime;
class Scope;
}  // namespace engine

namespace slots {

// A long press: a finger kept on the button for `afterMs` runs `onHold` (while the finger is still
// down, the button back at rest), and the touch's release then does nothing; a finger that slides
// off first cancels it. The wait is a timer of `scope` on `rt`, so it ends with the screen.
struct ButtonHold {
    engine::Runtime& rt;
    const engine::Scope& scope;
    std::function<void()> onHold;
    double afterMs = 600;
};

// A two-picture button: `defaultImage` at rest, `overImage` while a finger is on it. It acts when the
// touch ends on it and always consumes its touches. The group is centred on (x, y). Inside a scroll
// view, a touch that moves hands itself to the view, which scrolls instead.
engine::Group& newButton(engine::Group& parent, const std::string& defaultImage, const std::string& overImage,
                         double x, double y, std::function<void()> onRelease);
// The same, told where the finger left the button (canvas units).
engine::Group& newButton(engine::Group& parent, const std::string& defaultImage, const std::string& overImage,
                         double x, double y, std::function<void(engine::Point)> onReleaseAt);
// The same with a long press that does something else than the tap.
engine::Group& newButton(engine::Group& parent, const std::string& defaultImage, const std::string& overImage,
                         double x, double y, std::function<void(engine::Point)> onReleaseAt, ButtonHold hold);

}  // namespace slots
