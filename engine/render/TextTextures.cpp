// A text texture is the laid-out block drawn line by line in white into one RGBA surface. The
// texture may be wider than the block when a single word overflows the wrap width; `left` says where
// it starts relative to the block so alignment stays right. Eviction only touches entries unused in
// the current frame, oldest first.
#include "engine/render/TextTextures.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/PixelFilters.h"

namespace engine {

TextTextures::Entry TextTextures::make(const Key& key) {
    Entry e;
    if (!layout_.layout(key.text, key.font, key.pixelSize, key.wrapWidth, e.block)) return e;
    TTF_Font* font = fonts_->font(key.font, key.pixelSize);
    double left = 0, right = e.block.width;
    for (const auto& line : e.block.lines) {
        const double x = alignedOffset(key.align, e.block.width, line.width);
        left = std::min(left, x), right = std::max(right, x + line.width);
    }
    const int w = static_cast<int>(std::ceil(right - left)), h = static_cast<int>(std::ceil(e.block.height));
    if (!font || w <= 0 || h <= 0) return e;
    SurfacePtr block(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!block) return e;
    SDL_FillRect(block.get(), nullptr, 0);
    bool any = false;
    for (size_t i = 0; i < e.block.lines.size(); ++i) {
        const auto& line = e.block.lines[i];
        if (line.text.empty()) continue;
        SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, line.text.c_str(), SDL_Color{255, 255, 255, 255}));
        if (!glyphs) continue;
        SDL_Rect at{static_cast<int>(std::lround(alignedOffset(key.align, e.block.width, line.width) - left)),
                    static_cast<int>(std::lround(i * e.block.lineHeight)), glyphs->w, glyphs->h};
        SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(glyphs.get(), nullptr, block.get(), &at);
        any = true;
    }
    if (!any) return e;
    // Blending onto the transparent block darkens glyph edges; only the coverage (alpha) matters.
    auto* px = static_cast<uint8_t*>(block->pixels);
    if (key.blurSize > 0) blurVertical(px, w, h, block->pitch, key.blurSize, key.blurSigma);
    whitenKeepAlpha(px, w, h, block->pitch);
    e.texture.reset(SDL_CreateTextureFromSurface(renderer_, block.get()));
    if (!e.texture) return e;
    SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
    e.width = w, e.height = h, e.left = left;
    return e;
}

const TextTextures::Entry& TextTextures::get(const Key& key, uint64_t frame) {
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(key, make(key)).first;
    it->second.lastUsed = frame;
    return it->second;
}

void TextTextures::trim(uint64_t frame) {
    if (entries_.size() <= kSoftLimit) return;
    std::vector<std::pair<uint64_t, const Key*>> idle;
    for (auto& [k, e] : entries_)
        if (e.lastUsed < frame) idle.push_back({e.lastUsed, &k});
    std::sort(idle.begin(), idle.end(), [](auto& a, auto& b) { return a.first < b.first; });
    const size_t excess = entries_.size() - kSoftLimit;
    std::vector<Key> drop;
    for (size_t i = 0; i < idle.size() && i < excess; ++i) drop.push_back(*idle[i].second);
    for (auto& k : drop) entries_.erase(k);
}

}  // namespace engine
