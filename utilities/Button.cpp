#include "utilities/Button.h"

namespace slots {

using namespace engine;

Group& newButton(Group& parent, const std::string& defaultImage, const std::string& overImage, double x,
                 double y, std::function<void()> onRelease) {
    return newButton(parent, defaultImage, overImage, x, y, [onRelease = std::move(onRelease)](Point) {
        if (onRelease) onRelease();
    });
}

Group& newButton(Group& parent, const std::string& defaultImage, const std::string& overImage, double x,
                 double y, std::function<void(Point)> onRelease) {
    Group& g = newGroup(parent);
    g.x = x, g.y = y;
    Image& rest = newImage(g, defaultImage);
    Image& over = newImage(g, overImage);
    over.isVisible = false;
    Ref<Image> restRef = &rest, overRef = &over;
    Group* self = &g;
    g.onTouch([self, restRef, overRef, onRelease = std::move(onRelease)](const TouchEvent& e) {
        if (!restRef || !overRef) return true;
        const Bounds b = restRef->contentBounds();
        const bool inside = b.contains(e.x, e.y);
        const bool pressed = (e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved) && inside;
        restRef->isVisible = !pressed;
        overRef->isVisible = pressed;
        if (e.phase == TouchPhase::Ended && inside && self->visibleOnCanvas() && onRelease)
            onRelease({e.x, e.y});
        return true;
    });
    return g;
}

}  // namespace slots
