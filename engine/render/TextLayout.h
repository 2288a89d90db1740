#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/display/Text.h"

namespace engine {

struct TextLine {
    std::string text;
    double width = 0;
};

// A laid-out block of text: its lines top to bottom and the box the game sees (the wrap width when
// wrapping, else the widest line; one line height per line).
struct TextBlock {
    std::vector<TextLine> lines;
    double width = 0, height = 0;
    double widestLine = 0;
    double lineHeight = 0;
};

using TextWidthFn = std::function<double(const std::string&)>;

// The wrapping rules that measuring and drawing share, so layout matches what is drawn.
TextBlock layoutText(const std::string& text, double wrapWidth, double lineHeight,
                     const TextWidthFn& widthOf);
// Where a line of this width starts inside a block of blockWidth.
double alignedOffset(TextAlign align, double blockWidth, double lineWidth);

}  // namespace engine
