#pragma once
#include <map>
#include <string>
#include <tuple>

#include "engine/assets/Assets.h"
#include "engine/render/DirectPicture.h"
#include "engine/render/SdlHandles.h"

namespace engine {

// Pictures as textures, decoded once per file from the bytes the assets service reads. Variants made from the
// pixels (a frame blurred along y, a white silhouette for the brightness filter) are cached per file, frame,
// blur size and sigma, so they are made once, never per frame. A file that cannot be read gives an empty
// entry, also cached. For an offscreen canvas the pixels are also kept as a DirectPicture, for copies that
// skip SDL. A picture not drawn for kKeepFrames frames (a splash, a closed popup's background) gives
// its texture back and is decoded again if it is wanted again; variants stay, as they are costly to make
// and few.
class TextureCache {
  public:
    struct Entry {
        TexturePtr texture;
        int width = 0, height = 0;
        std::unique_ptr<DirectPicture> direct;  // for straight copies onto an offscreen canvas
        uint64_t lastUsed = 0;                  // the frame that last drew it
        uint64_t serial = nextTextureSerial();  // names these pixels in a frame's draw list
    };
    // What to make from a picture: `area` of it (zero size: all of it), blurred when blurSize > 0,
    // white when `silhouette`.
    struct Variant {
        SDL_Rect area{0, 0, 0, 0};
        double blurSize = 0, blurSigma = 0;
        bool silhouette = false;
    };

    // directCopies: also keep each picture's pixels for DirectPicture (offscreen canvases only).
    TextureCache(SDL_Renderer* renderer, Assets& assets, bool directCopies = false)
        : renderer_(renderer), assets_(assets), directCopies_(directCopies) {}
    static constexpr uint64_t kKeepFrames = 600;

    const Entry& picture(const std::string& path, uint64_t frame = 0);   // path as the game names it
    const Entry& variant(const std::string& path, const Variant& what);  // cut from the file's pixels
    void trim(uint64_t frame);  // end of frame: pictures unused for kKeepFrames frames are dropped
    size_t size() const { return pictures_.size() + variants_.size(); }
    size_t bytes() const;  // pixels held by the textures
    void clear();

  private:
    using VariantKey = std::tuple<std::string, int, int, int, int, double, double, bool>;
    SurfacePtr decode(const std::string& path);  // the picture as the file has it; null when unusable
    SDL_Renderer* renderer_;
    Assets& assets_;
    bool directCopies_;
    std::map<std::string, Entry> pictures_;  // by the game's path
    std::map<VariantKey, Entry> variants_;
};

// Decodes a picture file's bytes as 8-bit RGBA (null when they are not a picture).
SurfacePtr loadRgbaSurface(const std::string& bytes);

}  // namespace engine
