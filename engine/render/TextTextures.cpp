// A text texture is the laid-out block drawn line by line into one RGBA coverage mask, then coloured:
// the fill paint over the block (vertical gradients top to bottom of the block, radial from its
// centre to its edge), laid over the emboss copies (highlight one pixel up-left, shadow one pixel
// down-right), composited with straight-alpha "over". The texture may be larger than the block (an
// overflowing word, the emboss margin); `left`/`top` say where it sits relative to the block so
// alignment stays right. Eviction only touches entries unused in the current frame, oldest first;
// bytes_ is the sum of width * height * 4 over the entries with a texture.
#include "engine/render/TextTextures.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Geometry.h"
#include "engine/render/PixelFilters.h"

namespace engine {

namespace {

// The fill's colour at a point of the block; radial paints run from the centre to the box's edge.
Color fillColorAt(const Paint& paint, const Bounds& box, double x, double y) {
    if (paint.kind != Paint::Kind::RadialGradient) return paintColorAt(paint, box, {x, y}, false);
    const double hw = box.width() / 2, hh = box.height() / 2;
    const double dx = hw > 0 ? (x - hw) / hw : 0, dy = hh > 0 ? (y - hh) / hh : 0;
    const float t = static_cast<float>(std::min(1.0, std::sqrt(dx * dx + dy * dy)));
    const Color &a = paint.c1, &b = paint.c2;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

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
    // Only the coverage (alpha) of the mask matters from here on.
    auto* px = static_cast<uint8_t*>(block->pixels);
    if (key.blurSize > 0) blurVertical(px, w, h, block->pitch, key.blurSize, key.blurSigma);
    const int margin = key.emboss ? 1 : 0;
    const int tw = w + 2 * margin, th = h + 2 * margin;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_RGBA32));
    if (!out) return e;
    const Bounds box{0, 0, double(w), double(h)};
    auto coverage = [&](int x, int y) -> float {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : px[y * block->pitch + 4 * x + 3] / 255.0f;
    };
    for (int y = 0; y < th; ++y) {
        auto* row = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
        const int my = y - margin;
        for (int x = 0; x < tw; ++x) {
            const int mx = x - margin;
            float r = 0, g = 0, b = 0, a = 0;  // premultiplied while compositing
            auto over = [&](Color c, float cover) {
                const float sa = c.a * cover;
                r = c.r * sa + r * (1 - sa), g = c.g * sa + g * (1 - sa), b = c.b * sa + b * (1 - sa);
                a = sa + a * (1 - sa);
            };
            if (key.emboss) {
                over(key.highlight, coverage(mx + 1, my + 1));
                over(key.shadow, coverage(mx - 1, my - 1));
            }
            const float cover = coverage(mx, my);
            if (cover > 0) over(fillColorAt(key.fill, box, mx + 0.5, my + 0.5), cover);
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            row[4 * x + 0] = a > 0 ? byte(r / a) : 0;
            row[4 * x + 1] = a > 0 ? byte(g / a) : 0;
            row[4 * x + 2] = a > 0 ? byte(b / a) : 0;
            row[4 * x + 3] = byte(a);
        }
    }
    e.texture.reset(SDL_CreateTextureFromSurface(renderer_, out.get()));
    if (!e.texture) return e;
    SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
    if (directCopies_) e.direct = DirectPicture::make(out.get(), e.texture.get());
    e.width = tw, e.height = th, e.left = left - margin, e.top = -margin;
    return e;
}

namespace {
size_t pixelBytes(const TextTextures::Entry& e) {
    return e.texture ? static_cast<size_t>(e.width) * static_cast<size_t>(e.height) * 4 : 0;
}
}  // namespace

const TextTextures::Entry& TextTextures::get(const Key& key, uint64_t frame) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        it = entries_.emplace(key, make(key)).first;
        bytes_ += pixelBytes(it->second);
    }
    it->second.lastUsed = frame;
    return it->second;
}

void TextTextures::trim(uint64_t frame) {
    std::vector<std::pair<uint64_t, std::map<Key, Entry>::iterator>> idle;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastUsed + kKeepFrames < frame) {
            bytes_ -= pixelBytes(it->second);
            it = entries_.erase(it);
            continue;
        }
        if (it->second.lastUsed < frame) idle.push_back({it->second.lastUsed, it});
        ++it;
    }
    if (entries_.size() <= kSoftLimit && bytes_ <= kBudgetBytes) return;
    std::sort(idle.begin(), idle.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [used, it] : idle) {
        if (entries_.size() <= kSoftLimit && bytes_ <= kBudgetBytes) break;
        bytes_ -= pixelBytes(it->second);
        entries_.erase(it);
    }
}

}  // namespace engine
