#pragma once
#include <string>

#include "engine/display/DisplayObject.h"

namespace engine {

struct TextSize {
    double width = 0, height = 0;
};

// Measures text for layout. The stage a Text is on holds the measurer (the shell plugs in the
// renderer's font metrics); off-stage, or with none set, a deterministic estimate stands in so
// headless layout is stable.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // wrapWidth > 0 wraps at word boundaries to that width; the result is the block's size.
    virtual TextSize measure(const std::string& text, const std::string& font, double size,
                             double wrapWidth) = 0;
};

class EstimateTextMeasurer final : public TextMeasurer {
  public:
    TextSize measure(const std::string& text, const std::string& font, double size,
                     double wrapWidth) override;
};

enum class TextAlign { Left, Center, Right };

class Text : public DisplayObject {
  public:
    Text(std::string text, std::string font, double size, double wrapWidth = 0);
    DisplayKind kind() const override { return DisplayKind::Text; }

    const std::string& text() const { return text_; }
    void setText(std::string t);
    const std::string& font() const { return font_; }
    void setFont(std::string f);
    double size() const { return size_; }
    void setSize(double s);
    double wrapWidth() const { return wrap_; }
    void setWrapWidth(double w);
    TextAlign align = TextAlign::Left;
    bool emboss = false;
    Color embossHighlight{1, 1, 1, 0.6f};
    Color embossShadow{0, 0, 0, 0.6f};

    // Measured with the measurer of the stage the text is on (the estimate off-stage); measured again
    // when the text changes or when it meets a different measurer.
    double width() const override;  // measured (the wrap width when wrapping)
    double height() const override;
    Bounds localBounds() const override;

  private:
    void measure() const;
    std::string text_, font_;
    double size_, wrap_;
    mutable bool dirty_ = true;
    mutable const TextMeasurer* measuredBy_ = nullptr;  // null: the estimate
    mutable TextSize measured_;
};

}  // namespace engine
