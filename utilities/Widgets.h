#pragma once
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/runtime/Runtime.h"

namespace slots {

// Scales a picture in place to fit maxW x maxH keeping its shape; it grows only when `enlarge` is set.
void fitImage(engine::DisplayObject& image, double maxW, double maxH, bool enlarge);

// The countdown box of a running boost: two lines of text and a clock counting down from `seconds`,
// one second per elapsed second. It removes itself when it reaches 0 (the last clock shown is 00:01).
// The caller positions it.
engine::Group& showCountdownTimer(engine::Runtime& rt, engine::Group& parent, const std::string& line1,
                                  const std::string& line2, int seconds, double fontSize = 30);

}  // namespace slots
