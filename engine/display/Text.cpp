/*
 * Keeps a text's measured size in a cache and supplies a rough measurer for when the stage offers
 * none. The setters only mark the cache stale, and only if the value really changes. width(),
 * height() and localBounds() go through the private measure(), which works lazily, so several
 * edits in a row cost one measurement.
 */
#include "engine/display/Text.h"

#include "engine/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace engine {

namespace {
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter such
    // as é counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

// An average glyph is a little over half an em wide; a line is 1.2 em tall. Wrapping goes word by
// word as a real layout would, so wrapped heights behave plausibly in headless runs.
TextSize EstimateTextMeasurer::measure(const std::string& text, const std::string&, double size,
                                       double wrapWidth) {
    const double glyph = 0.55 * size, lineH = std::ceil(1.2 * size);
    std::vector<std::string> paragraphs;
    std::stringstream ss(text);
    std::string para;
    while (std::getline(ss, para, '\n')) paragraphs.push_back(para);
    // getline yields nothing for an empty text; one paragraph is added so that it still measures
    // one line tall.
    if (paragraphs.empty()) paragraphs.push_back("");
    double widest = 0;
    int lines = 0;
    for (auto& p : paragraphs) {
        if (wrapWidth <= 0) {
            widest = std::max(widest, utf8Length(p) * glyph);
            ++lines;
            continue;
        }
        // Extraction by >> swallows runs of spaces, so when wrapping each gap counts as one glyph.
        std::stringstream ws(p);
        std::string word;
        double lineW = 0;
        int here = 1;
        while (ws >> word) {
            const double w = utf8Length(word) * glyph;
            const double withSpace = lineW > 0 ? lineW + glyph + w : w;
            if (lineW > 0 && withSpace > wrapWidth) {
                ++here;
                widest = std::max(widest, lineW);
                lineW = w;
            } else {
                lineW = withSpace;
            }
        }
        widest = std::max(widest, lineW);
        lines += here;
    }
    return {std::ceil(wrapWidth > 0 ? wrapWidth : widest), lines * lineH};
}

Text::Text(std::string text, std::string font, double size, double wrapWidth)
    : text_(std::move(text)), font_(std::move(font)), size_(size), wrap_(wrapWidth) {
    fill = Paint::solid({1, 1, 1, 1});
}

void Text::setText(std::string t) {
    if (t != text_) text_ = std::move(t), dirty_ = true;
}
void Text::setFont(std::string f) {
    if (f != font_) font_ = std::move(f), dirty_ = true;
}
void Text::setSize(double s) {
    if (s != size_) size_ = s, dirty_ = true;
}
void Text::setWrapWidth(double w) {
    if (w != wrap_) wrap_ = w, dirty_ = true;
}

void Text::measure() const {
    const Stage* on = stage();
    TextMeasurer* m = on ? on->textMeasurer() : nullptr;
    // The measurer is compared as well as the flag, since moving to another stage can change the
    // metrics while the text stays the same.
    if (!dirty_ && m == measuredBy_) return;
    if (m) {
        measured_ = m->measure(text_, font_, size_, wrap_);
    } else {
        EstimateTextMeasurer estimate;  // holds nothing: one per use costs nothing
        measured_ = estimate.measure(text_, font_, size_, wrap_);
    }
    measuredBy_ = m;
    dirty_ = false;
}

double Text::width() const {
    measure();
    return measured_.width;
}
double Text::height() const {
    measure();
    return measured_.height;
}
Bounds Text::localBounds() const {
    const double w = width(), h = height();
    // The anchor is the local origin: with anchorX 0.5 and a width of 100, x runs from -50 to 50.
    return {-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
}

}  // namespace engine
