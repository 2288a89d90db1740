// Text layout: "\n" always starts a new line. Without a wrap width a line is drawn exactly as written
// (spaces kept: labels are padded with them). With one, a paragraph is cut into words at spaces and
// filled greedily: a word goes on the current line when the joined line still fits, else it starts
// the next one; a word wider than the wrap width stands alone on its line rather than being broken.
// Widths come from the caller (real font metrics or a test's stand-in).
#include "engine/render/TextLayout.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<std::string> splitParagraphs(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string p = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!p.empty() && p.back() == '\r') p.pop_back();
        out.push_back(std::move(p));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> splitWords(const std::string& p) {
    std::vector<std::string> words;
    std::string word;
    for (char c : p) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word)), word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

TextBlock layoutText(const std::string& text, double wrapWidth, double lineHeight,
                     const TextWidthFn& widthOf) {
    TextBlock block;
    block.lineHeight = lineHeight;
    for (const std::string& p : splitParagraphs(text)) {
        if (wrapWidth <= 0) {
            block.lines.push_back({p, p.empty() ? 0 : widthOf(p)});
            continue;
        }
        const auto words = splitWords(p);
        if (words.empty()) {
            block.lines.push_back({"", 0});
            continue;
        }
        TextLine line;
        for (const std::string& w : words) {
            if (line.text.empty()) {
                line = {w, widthOf(w)};
                continue;
            }
            std::string joined = line.text + " " + w;
            const double joinedWidth = widthOf(joined);
            if (joinedWidth <= wrapWidth) {
                line = {std::move(joined), joinedWidth};
            } else {
                block.lines.push_back(std::move(line));
                line = {w, widthOf(w)};
            }
        }
        block.lines.push_back(std::move(line));
    }
    for (auto& l : block.lines) block.widestLine = std::max(block.widestLine, l.width);
    block.width = wrapWidth > 0 ? wrapWidth : block.widestLine;
    block.height = lineHeight * static_cast<double>(block.lines.size());
    return block;
}

double alignedOffset(TextAlign align, double blockWidth, double lineWidth) {
    switch (align) {
        case TextAlign::Left:
            return 0;
        case TextAlign::Center:
            return (blockWidth - lineWidth) / 2;
        case TextAlign::Right:
            return blockWidth - lineWidth;
    }
    return 0;
}

}  // namespace engine
