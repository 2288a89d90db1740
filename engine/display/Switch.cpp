#include "engine/display/Switch.h"

#include "engine/display/Display.h"

namespace engine {

Switch::Switch(std::shared_ptr<const ImageSheet> sheet, bool on, int onFrame, int offFrame)
    : onFrame_(onFrame), offFrame_(offFrame), on_(on) {
    face_ = &newSheetImage(*this, std::move(sheet), on ? onFrame : offFrame);
    onTap([this](const TapEvent&) {
        setState(!on_);
        // The listener may remove the switch (a screen closing): nothing of it is touched after.
        if (press_) {
            PressListener fn = press_;
            fn(*this);
        }
        return true;
    });
}

void Switch::setState(bool on) {
    on_ = on;
    face_->setFrame(on ? onFrame_ : offFrame_);
}

Switch& newSwitch(Group& parent, std::shared_ptr<const ImageSheet> sheet, double x, double y, bool on) {
    Switch& s = parent.insert(std::make_unique<Switch>(std::move(sheet), on));
    s.x = x, s.y = y;
    return s;
}

}  // namespace engine
