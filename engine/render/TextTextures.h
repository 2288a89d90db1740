#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/render/FreeTypeTextMeasurer.h"
#include "engine/render/SdlHandles.h"

namespace engine {

// Rendered texts as textures of white glyphs (colour, gradient, emboss and brightness are all vertex
// colours at draw time, so one texture serves every colour). Keyed by string, font, pixel size, wrap
// width, alignment and blur; entries not used for a while are dropped once the cache grows large, so
// a counter that changes every frame does not pile up textures.
class TextTextures {
  public:
    struct Entry {
        TexturePtr texture;  // null when there is nothing to draw (empty text, no font)
        int width = 0, height = 0;
        TextBlock block;  // the layout the texture was drawn from
        double left = 0;  // texture's left edge relative to the block's left edge
        uint64_t lastUsed = 0;
    };
    struct Key {
        std::string text, font;
        int pixelSize = 0;
        double wrapWidth = 0;
        TextAlign align = TextAlign::Left;
        double blurSize = 0, blurSigma = 0;
        auto tie() const { return std::tie(text, font, pixelSize, wrapWidth, align, blurSize, blurSigma); }
        bool operator<(const Key& o) const { return tie() < o.tie(); }
    };
    static constexpr size_t kSoftLimit = 512;

    TextTextures(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts)
        : renderer_(renderer), fonts_(fonts), layout_(std::move(fonts)) {}
    const Entry& get(const Key& key, uint64_t frame);
    void trim(uint64_t frame);  // end of frame: drop the longest-unused beyond the soft limit
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

  private:
    Entry make(const Key& key);
    SDL_Renderer* renderer_;
    std::shared_ptr<FontLibrary> fonts_;
    FreeTypeTextMeasurer layout_;
    std::map<Key, Entry> entries_;
};

}  // namespace engine
