// Picture textures keyed by the game's picture path; variants keyed by (file, area, blur size, sigma,
// silhouette). Pictures unused for a while are evicted (a failed one stays, so a broken file is read
// once); variants never are: they are the few reel icons made at set-up. An entry's texture is null
// when the file could not be used. Decoded pixels live only while a texture is made from them.
#include "engine/render/TextureCache.h"

#include <SDL_image.h>

#include "engine/render/PixelFilters.h"

namespace engine {

namespace {
// SDL_RWFromConstMem reads straight from the string's memory, so bytes must stay alive until the
// decode returns; the final 1 makes IMG_Load_RW close the reader, even on failure.
SurfacePtr decodeBytes(const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    return SurfacePtr(IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
}
}  // namespace

// Fixes the byte order to R, G, B, A, which the pixel filters in variant() work on; null when
// either the decode or the conversion fails.
SurfacePtr loadRgbaSurface(const std::string& bytes) {
    SurfacePtr loaded = decodeBytes(bytes);
    if (!loaded) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Leaves the pixels in the format the decoder chose, since picture() only uploads them and never
// edits them.
SurfacePtr TextureCache::decode(const std::string& path) {
    const AssetBytes bytes = assets_.pictureBytes(path);
    return bytes ? decodeBytes(*bytes) : nullptr;
}

const TextureCache::Entry& TextureCache::picture(const std::string& path, uint64_t frame) {
    if (const auto it = pictures_.find(path); it != pictures_.end()) {
        it->second.lastUsed = frame;
        return it->second;
    }
    Entry e;
    e.lastUsed = frame;
    if (SurfacePtr s = decode(path)) {
        e.texture.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
        if (e.texture) {
            e.width = s->w, e.height = s->h;
            SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
            if (directCopies_) e.direct = DirectPicture::make(s.get(), e.texture.get());
        }
    }
    return pictures_.emplace(path, std::move(e)).first->second;
}

// The key holds the area as asked for, before clipping, so two requests that clip to the same
// pixels still make two entries. No frame is passed because variants do not age.
const TextureCache::Entry& TextureCache::variant(const std::string& path, const Variant& what) {
    VariantKey key{path,        what.area.x,   what.area.y,    what.area.w,
                   what.area.h, what.blurSize, what.blurSigma, what.silhouette};
    if (const auto it = variants_.find(key); it != variants_.end()) return it->second;
    Entry e;
    const AssetBytes bytes = assets_.pictureBytes(path);
    if (SurfacePtr full = bytes ? loadRgbaSurface(*bytes) : nullptr) {
        SDL_Rect area = what.area;
        // An area without a positive width and height stands for the whole picture.
        if (area.w <= 0 || area.h <= 0) area = {0, 0, full->w, full->h};
        SDL_Rect whole{0, 0, full->w, full->h}, cut;
        // A 100 x 80 picture with area {90, 70, 20, 20} is cut to {90, 70, 10, 10}, so the entry
        // can be smaller than asked. An area wholly outside leaves the texture null, and that
        // result is cached too.
        if (SDL_IntersectRect(&area, &whole, &cut)) {
            SurfacePtr part(SDL_CreateRGBSurfaceWithFormat(0, cut.w, cut.h, 32, SDL_PIXELFORMAT_RGBA32));
            if (part) {
                // Copies colour and alpha unchanged; blending onto the empty surface would darken
                // half-transparent pixels, turning white at alpha 128 into grey.
                SDL_SetSurfaceBlendMode(full.get(), SDL_BLENDMODE_NONE);
                SDL_BlitSurface(full.get(), &cut, part.get(), nullptr);
                auto* px = static_cast<uint8_t*>(part->pixels);
                // Blurring after the cut keeps neighbouring pixels outside the area from bleeding
                // in.
                if (what.blurSize > 0)
                    blurVertical(px, part->w, part->h, part->pitch, what.blurSize, what.blurSigma);
                if (what.silhouette) whitenKeepAlpha(px, part->w, part->h, part->pitch);
                e.texture.reset(SDL_CreateTextureFromSurface(renderer_, part.get()));
                if (e.texture) {
                    e.width = part->w, e.height = part->h;
                    SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
                    if (directCopies_) e.direct = DirectPicture::make(part.get(), e.texture.get());
                }
            }
        }
    }
    return variants_.emplace(std::move(key), std::move(e)).first->second;
}

void TextureCache::trim(uint64_t frame) {
    std::erase_if(pictures_, [frame](const auto& p) {
        // Adding to lastUsed, rather than subtracting kKeepFrames from frame, avoids unsigned
        // wrap-around in the first frames.
        return p.second.texture && p.second.lastUsed + kKeepFrames < frame;
    });
}

// Summed afresh on each call at 4 bytes a pixel: a 100 x 80 texture counts 32000.
size_t TextureCache::bytes() const {
    size_t n = 0;
    auto add = [&n](const Entry& e) {
        if (e.texture) n += static_cast<size_t>(e.width) * static_cast<size_t>(e.height) * 4;
    };
    for (const auto& [path, e] : pictures_) add(e);
    for (const auto& [key, e] : variants_) add(e);
    return n;
}

// Destroys the textures, so references from picture() or variant() must not be used afterwards;
// failed files are tried again.
void TextureCache::clear() {
    pictures_.clear();
    variants_.clear();
}

}  // namespace engine
