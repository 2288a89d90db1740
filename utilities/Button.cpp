/*
 * Builds a button as a group holding two images, one at rest and one pressed, of which the touch
 * handler shows one at a time. A release inside the resting image calls the callback, and a drag
 * inside a ScrollView is handed over to that list.
 */
#include "utilities/Button.h"

#include <cmath>

#include "engine/display/ScrollView.h"
#include "engine/display/Stage.h"

namespace slots {

using namespace engine;

Group& newButton(Group& parent, const std::string& defaultImage, const std::string& overImage, double x,
                 double y, std::function<void()> onRelease) {
    // The wrapper is never empty itself, so it has to test the inner callback.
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
        // The handler may run when the images are gone, so both references are tested first.
        if (!restRef || !overRef) return true;
        // In a scrolling list, a finger that moves along the list is scrolling it, not pressing.
        if (e.phase == TouchPhase::Moved)
            for (Group* p = self->parent(); p; p = p->parent())
                if (auto* list = dynamic_cast<ScrollView*>(p)) {
                    if (std::hypot(e.x - e.xStart, e.y - e.yStart) > Stage::kTapSlop / 2) {
                        restRef->isVisible = true;
                        overRef->isVisible = false;
                        list->takeFocus(e);
                        return true;
                    }
                    // Only the nearest list counts.
                    break;
                }
        const Bounds b = restRef->contentBounds();
        const bool inside = b.contains(e.x, e.y);
        const bool pressed = (e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved) && inside;
        restRef->isVisible = !pressed;
        overRef->isVisible = pressed;
        // The resting image is back before the callback runs.
        if (e.phase == TouchPhase::Ended && inside && self->visibleOnCanvas() && onRelease)
            onRelease({e.x, e.y});
        return true;
    });
    return g;
}

}  // namespace slots
