#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/display/Paint.h"
#include "engine/render/DirectPicture.h"
#include "engine/render/FreeTypeTextMeasurer.h"
#include "engine/render/SdlHandles.h"

namespace engine {

// Rendered texts as finished textures: fill (solid or gradient) and emboss are baked in, so drawing a
// text is one plain picture copy, the fastest thing a software renderer does. Keyed by string, font,
// pixel size, wrap width, alignment, fill, emboss colours and blur. Entries not drawn for kKeepFrames
// frames are dropped, and beyond kBudgetBytes of pixels the least recently drawn go first, so a counter
// that changes every frame (a big win counted up in large digits) does not pile up textures.
class TextTextures {
  public:
    struct Entry {
        TexturePtr texture;  // null when there is nothing to draw (empty text, no font)
        int width = 0, height = 0;
        TextBlock block;           // the layout the texture was drawn from
        double left = 0, top = 0;  // texture's top-left corner relative to the block's
        uint64_t lastUsed = 0;
        uint64_t serial = nextTextureSerial();  // names these pixels in a frame's draw list
        std::unique_ptr<DirectPicture> direct;  // for straight copies onto an offscreen canvas
    };
    struct Key {
        std::string text, font;
        int pixelSize = 0;
        double wrapWidth = 0;
        TextAlign align = TextAlign::Left;
        double blurSize = 0, blurSigma = 0;
        Paint fill = Paint::solid({1, 1, 1, 1});
        bool emboss = false;
        Color highlight, shadow;
        auto tie() const {
            return std::tie(text, font, pixelSize, wrapWidth, align, blurSize, blurSigma, fill.kind,
                            fill.c1.r, fill.c1.g, fill.c1.b, fill.c1.a, fill.c2.r, fill.c2.g, fill.c2.b,
                            fill.c2.a, emboss, highlight.r, highlight.g, highlight.b, highlight.a, shadow.r,
                            shadow.g, shadow.b, shadow.a);
        }
        bool operator<(const Key& o) const { return tie() < o.tie(); }
    };
    static constexpr size_t kSoftLimit = 512;
    static constexpr uint64_t kKeepFrames = 60;
    static constexpr size_t kBudgetBytes = size_t{2} << 20;

    // directCopies: also keep each text's pixels for DirectPicture (offscreen canvases only).
    TextTextures(SDL_Renderer* renderer, std::shared_ptr<FontLibrary> fonts, bool directCopies = false)
        : renderer_(renderer), fonts_(fonts), layout_(std::move(fonts)), directCopies_(directCopies) {}
    const Entry& get(const Key& key, uint64_t frame);
    void trim(uint64_t frame);  // end of frame: drop what has gone unused too long or is over budget
    size_t size() const { return entries_.size(); }
    size_t bytes() const { return bytes_; }  // pixels held by the textures
    void clear() { entries_.clear(), bytes_ = 0; }

  private:
    Entry make(const Key& key);
    SDL_Renderer* renderer_;
    std::shared_ptr<FontLibrary> fonts_;
    FreeTypeTextMeasurer layout_;
    bool directCopies_;
    std::map<Key, Entry> entries_;
    size_t bytes_ = 0;
};

}  // namespace engine
