#pragma once
#include <functional>
#include <memory>

#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"

namespace engine {

// An on/off switch drawn from a two-frame image sheet, checkbox style: a tap flips it and tells the
// press listener, which sees the new state. The frames are the sheet's, so any art with an "on" and
// an "off" picture will do. setState changes the face without a press (a screen showing a stored value).
// It takes only taps, so inside a scroll view a finger that drags across it moves the list.
class Switch : public Group {
  public:
    using PressListener = std::function<void(Switch&)>;

    Switch(std::shared_ptr<const ImageSheet> sheet, bool on, int onFrame = 1, int offFrame = 2);

    bool isOn() const { return on_; }
    void setState(bool on);
    void onPress(PressListener fn) { press_ = std::move(fn); }
    SheetImage& face() { return *face_; }

  private:
    SheetImage* face_;
    int onFrame_, offFrame_;
    bool on_;
    PressListener press_;
};

// A switch centred on (x, y) of `parent`.
Switch& newSwitch(Group& parent, std::shared_ptr<const ImageSheet> sheet, double x, double y, bool on);

}  // namespace engine
