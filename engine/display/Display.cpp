/*
 * Builds display objects, hands each to its parent group and returns a reference to what the group
 * now owns. Insertion appends to the child list, so a later call draws over an earlier one. A
 * reference dangles once its object is freed, so longer-lived holders need a Ref.
 */
#include "engine/display/Display.h"

#include "engine/display/Stage.h"

namespace engine {

Group& newGroup(Group& parent) {
    return parent.insert(std::make_unique<Group>());
}

Container& newContainer(Group& parent, double w, double h) {
    return parent.insert(std::make_unique<Container>(w, h));
}

Rect& newRect(Group& parent, double x, double y, double w, double h) {
    auto& r = parent.insert(std::make_unique<Rect>(w, h));
    // x and y place the anchor, by default the centre: x 360 with w 720 spans 0 to 720.
    r.x = x, r.y = y;
    return r;
}

RoundedRect& newRoundedRect(Group& parent, double x, double y, double w, double h, double radius) {
    auto& r = parent.insert(std::make_unique<RoundedRect>(w, h, radius));
    r.x = x, r.y = y;
    return r;
}

Circle& newCircle(Group& parent, double x, double y, double radius) {
    auto& c = parent.insert(std::make_unique<Circle>(radius));
    c.x = x, c.y = y;
    return c;
}

Line& newLine(Group& parent, double x1, double y1, double x2, double y2) {
    return parent.insert(std::make_unique<Line>(x1, y1, x2, y2));
}

Image& newImage(Group& parent, const std::string& path, double x, double y) {
    const Stage* on = parent.stage();
    // Asked once, through the parent, so the parent must already be on a stage.
    const auto size = on && on->pictureSizes() ? on->pictureSizes()->pictureSize(path) : std::nullopt;
    auto& img = parent.insert(std::make_unique<Image>(path, size ? size->first : 0, size ? size->second : 0));
    img.x = x, img.y = y;
    return img;
}

Image& newImageRect(Group& parent, const std::string& path, double w, double h) {
    // Position stays at 0, 0 until the caller sets it.
    return parent.insert(std::make_unique<Image>(path, w, h));
}

SheetImage& newSheetImage(Group& parent, std::shared_ptr<const ImageSheet> sheet, int frame) {
    return parent.insert(std::make_unique<SheetImage>(std::move(sheet), frame));
}

Text& newText(Group& parent, const std::string& text, double x, double y, const std::string& font,
              double size, double wrapWidth, TextAlign align) {
    auto& t = parent.insert(std::make_unique<Text>(text, font, size, wrapWidth));
    t.x = x, t.y = y;
    t.align = align;
    return t;
}

void swallowTouches(DisplayObject& obj, std::function<void()> onTap) {
    // Dispatch stops at the first listener returning true, so touch listeners added to obj later
    // never run.
    obj.onTouch([](const TouchEvent&) { return true; });
    obj.onTap([fn = std::move(onTap)](const TapEvent&) {
        // Calling an empty std::function throws; the tap is consumed either way.
        if (fn) fn();
        return true;
    });
}

}  // namespace engine
