/*
 * Measures text by wrapping it with real font widths; when no font opens, measure() falls back to
 * the estimate.
 */
#include "engine/render/FreeTypeTextMeasurer.h"

#include <SDL_ttf.h>

#include <cmath>

namespace engine {

int FreeTypeTextMeasurer::pixelSize(double size) {
    // A size of 0.3 rounds to 0 but is raised to 1; zero or less stays 0, for which font() returns
    // null.
    return size > 0 ? std::max(1, static_cast<int>(std::lround(size))) : 0;
}

bool FreeTypeTextMeasurer::layout(const std::string& text, const std::string& font, double size,
                                  double wrapWidth, TextBlock& out) {
    TTF_Font* f = fonts_ ? fonts_->font(font, pixelSize(size)) : nullptr;
    // `out` is left untouched here.
    if (!f) return false;
    out = layoutText(text, wrapWidth, TTF_FontLineSkip(f), [f](const std::string& s) {
        int w = 0, h = 0;
        // A string SDL_ttf cannot size counts as zero wide.
        return TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0 ? static_cast<double>(w) : 0.0;
    });
    return true;
}

TextSize FreeTypeTextMeasurer::measure(const std::string& text, const std::string& font, double size,
                                       double wrapWidth) {
    TextBlock block;
    if (!layout(text, font, size, wrapWidth, block)) return estimate_.measure(text, font, size, wrapWidth);
    return {block.width, block.height};
}

}  // namespace engine
