#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/runtime/Runtime.h"

namespace slots {

// The developer's screenshot key: while `isDebug()` holds, releasing S captures the screen (through
// `capture`, which saves it and returns the saved picture's path) and plays the capture animation over
// the game. Keys always pass on to other listeners. In a normal build the listener removes itself at
// the first key.
void installScreenshotKey(engine::Runtime& rt, std::function<bool()> isDebug,
                          std::function<std::optional<std::string>()> capture);

}  // namespace slots
