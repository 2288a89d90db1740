// The field's children, bottom to top: the background box, the label (the text, anchored at its left
// edge and vertical centre), the caret (a thin bar just right of the label's end). The container's
// origin is the middle of its left edge. The caret blinks on the frame clock while the field has the
// keyboard, and stays lit for a moment after every change so the player sees where typing goes.
#include "engine/display/TextField.h"

#include <cmath>

#include "engine/display/Display.h"

namespace engine {

std::string cutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

namespace {
// What a one-line field keeps of typed text: no control characters, no line breaks.
std::string printable(const std::string& typed) {
    std::string out;
    out.reserve(typed.size());
    for (char c : typed) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) out += c;
    }
    return out;
}
}  // namespace

TextField::TextField(FrameTicks& frames, double width, double height, std::string font, double size)
    : Container(width, height) {
    anchorX = 0, anchorY = 0.5;
    Rect& back = newRect(*this, width / 2, 0, width, height);
    back.setFillColor(1, 1, 1);
    back.strokeWidth = 1;
    back.setStrokeColor(0.55f, 0.55f, 0.6f);
    background_ = &back;
    Text& label = newText(*this, "", kPadding, 0, font, size);
    label.anchorX = 0;
    label.setFillColor(0, 0, 0);
    label_ = &label;
    Rect& caret = newRect(*this, kPadding, 0, 2, size * 1.1);
    caret.setFillColor(0.1f, 0.35f, 0.9f);
    caret.isVisible = false;
    caret_ = &caret;
    onTap([this](const TapEvent&) {
        focus();
        return true;
    });
    (void)frames
        .add(
            [this](const FrameEvent& f) {
                lastFrameMs_ = f.timeMs;
                caret_->isVisible = caretShown();
            },
            lifetime().watch())
        .release();
    layout();
}

TextField::~TextField() = default;

void TextField::setText(std::string text) {
    label_->setText(printable(text));
    blinkStart_ = lastFrameMs_;
    layout();
}

bool TextField::isFocused() const {
    const Stage* s = stage();
    return s && s->keyboardFocusObject() == this;
}

bool TextField::caretShown() const {
    if (!isFocused()) return false;
    return std::fmod(std::max(0.0, lastFrameMs_ - blinkStart_), 2 * kBlinkMs) < kBlinkMs;
}

void TextField::focus() {
    if (Stage* s = stage()) s->setKeyboardFocus(this);
}

void TextField::blur() {
    if (Stage* s = stage(); s && s->keyboardFocusObject() == this) s->setKeyboardFocus(nullptr);
}

void TextField::keyboardFocusChanged(bool focused) {
    blinkStart_ = lastFrameMs_;
    caret_->isVisible = focused;
    tell(focused ? EditEvent::Phase::Began : EditEvent::Phase::Ended);
}

void TextField::insertText(const std::string& typed) {
    const std::string kept = printable(typed);
    if (kept.empty()) return;
    label_->setText(label_->text() + kept);
    blinkStart_ = lastFrameMs_;
    layout();
    tell(EditEvent::Phase::Editing, kept);
}

bool TextField::deleteBackward() {
    std::string t = label_->text();
    if (t.empty()) return false;
    size_t cut = t.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
    t.erase(cut);
    label_->setText(std::move(t));
    blinkStart_ = lastFrameMs_;
    layout();
    tell(EditEvent::Phase::Editing);
    return true;
}

void TextField::submit() {
    tell(EditEvent::Phase::Submitted);
    blur();
}

void TextField::layout() {
    const double room = width() - 2 * kPadding - caret_->width();
    const double w = label_->width();
    label_->x = w > room ? width() - kPadding - caret_->width() - w : kPadding;
    caret_->x = label_->x + w + caret_->width() / 2 + 1;
}

void TextField::tell(EditEvent::Phase phase, std::string typed) {
    if (!edit_) return;
    EditListener fn = edit_;  // the listener may replace itself or remove the field
    fn(*this, EditEvent{phase, label_->text(), std::move(typed)});
}

TextField& newTextField(Group& parent, FrameTicks& frames, double x, double y, double width, double height,
                        const std::string& font, double size) {
    TextField& f = parent.insert(std::make_unique<TextField>(frames, width, height, font, size));
    f.x = x, f.y = y;
    return f;
}

}  // namespace engine
