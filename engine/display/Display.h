#pragma once
// Convenience constructors in the shape the game's screens are written in: each creates the object,
// inserts it on top of `parent` and returns a reference owned by the parent.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"

namespace engine {

Group& newGroup(Group& parent);
Container& newContainer(Group& parent, double w, double h);
Rect& newRect(Group& parent, double x, double y, double w, double h);
RoundedRect& newRoundedRect(Group& parent, double x, double y, double w, double h, double radius);
Circle& newCircle(Group& parent, double x, double y, double radius);
Line& newLine(Group& parent, double x1, double y1, double x2, double y2);
// A picture at its own pixel size, as the parent's stage knows it (0 x 0 when the file cannot be read
// or the parent is not on a stage: the object still exists).
Image& newImage(Group& parent, const std::string& path, double x = 0, double y = 0);
// A picture drawn at the given size.
Image& newImageRect(Group& parent, const std::string& path, double w, double h);
SheetImage& newSheetImage(Group& parent, std::shared_ptr<const ImageSheet> sheet, int frame);
Text& newText(Group& parent, const std::string& text, double x, double y, const std::string& font,
              double size, double wrapWidth = 0, TextAlign align = TextAlign::Left);

// Makes `obj` the backdrop of a modal screen: every touch and tap on it ends there, so nothing under
// the screen hears the finger. `onTap`, when given, runs on each tap (a dim that closes its panel).
void swallowTouches(DisplayObject& obj, std::function<void()> onTap = {});

}  // namespace engine
