#pragma once
#include <string>

#include "engine/display/DisplayObject.h"

namespace engine {

struct TextSize {
    double width = 0, height = 0;
};

// Measures text for layout. The desktop shell plugs in real font metrics; without one, a
// deterministic estimate stands in so headless layout is stable.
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

TextMeasurer& textMeasurer();                  // the one in use
void setTextMeasurer(TextMeasurer* measurer);  // null restores the estimate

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

    double width() const override;   // measured (the wrap width when wrapping)
    double height() const override;  // measured
    Bounds localBounds() const override;

  private:
    void measure() const;
    std::string text_, font_;
    double size_, wrap_;
    mutable bool dirty_ = true;
    mutable TextSize measured_;
};

}  // namespace engine
