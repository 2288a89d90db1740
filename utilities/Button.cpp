/*
 * Builds a two-picture button as a group with a touch listener, and adds an optional long press.
 * The overloads all end in makeButton, which shows one picture at a time and lets the listener
 * swap them as the finger enters and leaves. The visible picture doubles as the pressed state: the
 * long-press timer reads it to learn whether the finger still counts as pressing. Listener and
 * timer share one HoldState, through which a long press that has run silences the rest of its
 * touch.
 */
#include "utilities/Button.h"

#include <cmath>
#include <memory>
#include <optional>

#include "engine/display/ScrollView.h"
#include "engine/display/Stage.h"
#include "engine/runtime/Runtime.h"

namespace slots {

using namespace engine;

Group& newButton(Group& parent, const std::string& defaultImage, const std::string& overImage, double x,
                 double y, std::function<void()> onRelease) {
    // The wrapper is never empty itself, so makeButton's own test cannot notice an empty
    // onRelease; it has to be tested here.
    return newButton(parent, defaultImage, overImage, x, y, [onRelease = std::move(onRelease)](Point) {
        if (onRelease) onRelease();
    });
}

namespace {
// A long press under way: the wait, and whether it has run (the release then does nothing).
struct HoldState {
    std::optional<ButtonHold> hold;
    Timer wait;
    bool fired = false;
};

Group& makeButton(Group& parent, const std::string& defaultImage, const std::string& overImage, double x,
                  double y, std::function<void(Point)> onRelease, std::optional<ButtonHold> hold) {
    Group& g = newGroup(parent);
    g.x = x, g.y = y;
    Image& rest = newImage(g, defaultImage);
    Image& over = newImage(g, overImage);
    over.isVisible = false;
    Ref<Image> restRef = &rest, overRef = &over;
    Group* self = &g;
    // Shared ownership, because the touch listener and the timer callback must see the same
    // `fired` flag.
    auto held = std::make_shared<HoldState>(HoldState{std::move(hold), {}, false});
    g.onTouch([self, restRef, overRef, held, onRelease = std::move(onRelease)](const TouchEvent& e) {
        if (!restRef || !overRef) return true;
        if (held->hold) {
            if (e.phase == TouchPhase::Began) {
                held->fired = false;
                held->wait.cancel();
                const int touchId = e.id;
                held->wait = held->hold->rt.after(held->hold->scope, held->hold->afterMs,
                                                  [self, restRef, overRef, held, touchId](const TimerEvent&) {
                                                      // The scroll hand-over below hides the over picture
                                                      // without cancelling the wait, so a timer that still
                                                      // runs out stops here.
                                                      if (!restRef || !overRef || !overRef->isVisible) return;
                                                      // Set before onHold runs, so the release that
                                                      // follows is swallowed and does not also count as a
                                                      // tap.
                                                      held->fired = true;
                                                      restRef->isVisible = true;
                                                      overRef->isVisible = false;
                                                      // What opens under the finger takes no tap from it.
                                                      if (Stage* s = self->stage())
                                                          s->keepFromTapping(touchId);
                                                      if (held->hold->onHold) held->hold->onHold();
                                                  });
            } else if (held->fired) {
                if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) held->fired = false;
                return true;  // the long press has acted: the rest of the touch does nothing
            } else if (e.phase != TouchPhase::Moved || !restRef->contentBounds().contains(e.x, e.y)) {
                // Sliding off or ending the touch stops the wait. Sliding back on does not restart
                // it, as only Began does.
                held->wait.cancel();
            }
        }
        // In a scrolling list, a finger that moves along the list is scrolling it, not pressing.
        if (e.phase == TouchPhase::Moved)
            for (Group* p = self->parent(); p; p = p->parent())
                if (auto* list = dynamic_cast<ScrollView*>(p)) {
                    // Straight-line distance from where the touch began, in any direction: 3
                    // across and 4 down count as 5.
                    if (std::hypot(e.x - e.xStart, e.y - e.yStart) > Stage::kTapSlop / 2) {
                        restRef->isVisible = true;
                        overRef->isVisible = false;
                        list->takeFocus(e);
                        return true;
                    }
                    // Only the nearest enclosing scroll view is considered.
                    break;
                }
        // Measured on the rest picture even while it is hidden, so the touch area does not change
        // with the picture shown.
        const Bounds b = restRef->contentBounds();
        const bool inside = b.contains(e.x, e.y);
        const bool pressed = (e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved) && inside;
        restRef->isVisible = !pressed;
        overRef->isVisible = pressed;
        // A cancelled touch restores the rest picture but never acts.
        if (e.phase == TouchPhase::Ended && inside && self->visibleOnCanvas() && onRelease)
            onRelease({e.x, e.y});
        return true;
    });
    return g;
}
}  // namespace

Group& newButton(Group& parent, const std::string& defaultImage, const std::string& overImage, double x,
                 double y, std::function<void(Point)> onRelease) {
    return makeButton(parent, defaultImage, overImage, x, y, std::move(onRelease), std::nullopt);
}

Group& newButton(Group& parent, const std::string& defaultImage, const std::string& overImage, double x,
                 double y, std::function<void(Point)> onRelease, ButtonHold hold) {
    return makeButton(parent, defaultImage, overImage, x, y, std::move(onRelease), std::move(hold));
}

}  // namespace slots
