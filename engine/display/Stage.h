#pragma once
#include <map>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"

namespace engine {

// What the keyboard types into (a text field). The stage holds at most one, its keyboard focus; the
// runtime hands it what the player types.
class KeyboardTarget {
  public:
    virtual ~KeyboardTarget() = default;
    virtual void insertText(const std::string& utf8) = 0;
    virtual bool deleteBackward() = 0;  // false when there was nothing to delete
    virtual void submit() = 0;          // the return key
    virtual void keyboardFocusChanged(bool focused) = 0;
};

// The root of the display tree and the touch dispatcher. Touches are hit-tested top-most first
// through every transform and clip; a group counts as hit when one of its children is. The first
// listener that returns true consumes the touch. The object that consumed "began" keeps the touch
// (focus) for its moves and its end, so a drag stays on what it started on.
//
// The stage is also what its tree reaches for the services a display object cannot know on its own:
// Text measures itself with the stage's measurer, newImage asks the stage's pictures for a size, and
// objects removed from the tree wait at its root until flushRemoved(). Objects find the stage by
// walking up to the root, so whatever is on the stage sees the current measurer without any global.
class Stage {
  public:
    static constexpr double kTapSlop = 20;  // canvas units a finger may wander and still tap

    Stage() { root_.stage_ = this; }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    Group& root() { return root_; }
    // Null (the default) measures with the deterministic estimate. Texts on the stage measure again
    // when the measurer changes. The measurer must outlive its use here.
    void setTextMeasurer(TextMeasurer* measurer) { measurer_ = measurer; }
    TextMeasurer* textMeasurer() const { return measurer_; }
    void setPictureSizes(PictureSizes* pictures) { pictures_ = pictures; }  // null: pictures are 0 x 0
    PictureSizes* pictureSizes() const { return pictures_; }
    void flushRemoved() { root_.flushRemoved(); }  // frees the objects removed since the last flush
    void touch(TouchPhase phase, double x, double y, int touchId = 0);
    void setFocus(DisplayObject* obj, int touchId = 0);  // null clears
    DisplayObject* focus(int touchId = 0) const;
    // The touch ends without a tap wherever it lifts: a scroll view claims a touch that became a drag.
    void keepFromTapping(int touchId = 0);
    // Objects under the point, top-most first; stops at a visible touch blocker (which is included).
    std::vector<DisplayObject*> hitList(double x, double y);
    // The object the keyboard types into; it must be a KeyboardTarget (anything else clears the
    // focus). Null clears. A removed object loses the focus by itself.
    void setKeyboardFocus(DisplayObject* obj);
    KeyboardTarget* keyboardFocus() const;
    DisplayObject* keyboardFocusObject() const { return keyboard_.get(); }

  private:
    struct TouchState {
        double xStart = 0, yStart = 0;
        double maxTravel = 0;
        Ref<DisplayObject> focus;
        bool noTap = false;
    };
    bool collect(DisplayObject& obj, const Transform& parentToCanvas, double x, double y,
                 std::vector<DisplayObject*>& out);
    TextMeasurer* measurer_ = nullptr;
    PictureSizes* pictures_ = nullptr;
    Group root_;
    std::map<int, TouchState> touches_;
    Ref<DisplayObject> keyboard_;
};

}  // namespace engine
