#pragma once
#include <functional>
#include <string>

#include "engine/display/Display.h"

namespace slots {

// A two-picture button: `defaultImage` at rest, `overImage` while a finger is on it. It acts when the
// touch ends on it and always consumes its touches. The group is centred on (x, y). Inside a scroll
// view, a touch that moves hands itself to the view, which scrolls instead.
engine::Group& newButton(engine::Group& parent, const std::string& defaultImage, const std::string& overImage,
                         double x, double y, std::function<void()> onRelease);
// The same, told where the finger left the button (canvas units).
engine::Group& newButton(engine::Group& parent, const std::string& defaultImage, const std::string& overImage,
                         double x, double y, std::function<void(engine::Point)> onReleaseAt);

}  // namespace slots
