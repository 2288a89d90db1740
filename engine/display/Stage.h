#pragma once
#include <map>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/display/DisplayObject.h"

namespace engine {

// The root of the display tree and the touch dispatcher. Touches are hit-tested top-most first
// through every transform and clip; a group counts as hit when one of its children is. The first
// listener that returns true consumes the touch. The object that consumed "began" keeps the touch
// (focus) for its moves and its end, so a drag stays on what it started on.
class Stage {
  public:
    static constexpr double kTapSlop = 20;  // canvas units a finger may wander and still tap

    Group& root() { return root_; }
    void touch(TouchPhase phase, double x, double y, int touchId = 0);
    void setFocus(DisplayObject* obj, int touchId = 0);  // null clears
    DisplayObject* focus(int touchId = 0) const;
    // Objects under the point, top-most first; stops at a visible touch blocker (which is included).
    std::vector<DisplayObject*> hitList(double x, double y);

  private:
    struct TouchState {
        double xStart = 0, yStart = 0;
        double maxTravel = 0;
        Ref<DisplayObject> focus;
    };
    bool collect(DisplayObject& obj, const Transform& parentToCanvas, double x, double y,
                 std::vector<DisplayObject*>& out);
    Group root_;
    std::map<int, TouchState> touches_;
};

}  // namespace engine
