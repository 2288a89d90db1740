#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/FrameTicks.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Shapes.h"
#include "engine/display/Stage.h"
#include "engine/display/Text.h"

namespace engine {

// The first `maxBytes` bytes of a UTF-8 text, cut back to the start of the character the cut would
// fall inside: a name limited in bytes never ends in half a letter.
std::string cutUtf8(std::string_view text, size_t maxBytes);

// What a text field tells its listener, as a phone's native field does.
struct EditEvent {
    enum class Phase { Began, Editing, Ended, Submitted } phase = Phase::Began;
    std::string text;           // the field's text after the change
    std::string newCharacters;  // Editing: what was typed (empty for a deletion)
};

// A one-line text field with a caret, the game's stand-in for the phone's native one. A tap gives
// it the keyboard (the stage's keyboard focus); typed text arrives through the runtime (the window's
// text input, the driver's `type`), "backspace" removes the last character, "return" submits and
// lets the keyboard go. The caret stays at the end of the text, as the game only ever appends or
// trims; a text wider than the field scrolls so the end stays in view. Control characters and line
// breaks never enter it.
//
// The field is a Container (it clips) anchored at its left edge and vertical centre: (x, y) is the
// middle of its left side.
class TextField : public Container, public KeyboardTarget {
  public:
    using EditListener = std::function<void(TextField&, const EditEvent&)>;
    static constexpr double kPadding = 8;
    static constexpr double kBlinkMs = 530;

    TextField(FrameTicks& frames, double width, double height, std::string font, double size);
    ~TextField() override;

    const std::string& text() const { return label_->text(); }
    void setText(std::string text);  // no event: the screen itself set it
    Text& label() { return *label_; }
    Rect& caret() { return *caret_; }
    void onEdit(EditListener fn) { edit_ = std::move(fn); }

    void focus();  // takes the keyboard (a field already focused elsewhere loses it)
    void blur();   // gives it back
    bool isFocused() const;
    bool caretShown() const;  // focused, and in the visible half of its blink

    // KeyboardTarget.
    void insertText(const std::string& typed) override;
    bool deleteBackward() override;
    void submit() override;
    void keyboardFocusChanged(bool focused) override;

  private:
    void layout();
    void tell(EditEvent::Phase phase, std::string typed = {});

    Rect* background_;
    Text* label_;
    Rect* caret_;
    EditListener edit_;
    double blinkStart_ = 0;
    double lastFrameMs_ = 0;
};

// A text field on top of `parent` with the middle of its left edge at (x, y).
TextField& newTextField(Group& parent, FrameTicks& frames, double x, double y, double width, double height,
                        const std::string& font, double size);

}  // namespace engine
