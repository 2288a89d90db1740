#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Assets.h"

struct _TTF_Font;

namespace engine {

// The game's fonts by name, opened with SDL_ttf from the bytes the assets service holds (the
// fonts.json table says which file each name uses). Names the table does not know (or files that
// will not open) fall back to a system font, bold when the name says bold, so a missing font changes
// the look, never the flow. The system fonts are the platform's, not the game's, so they are opened
// from their folder directly.
class FontLibrary {
  public:
    static constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";

    explicit FontLibrary(Assets& assets, std::string fallbackFolder = kSystemFontFolder);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    _TTF_Font* font(const std::string& name, int pixelSize);  // opened once per file and size; null if none
    std::string fileFor(const std::string& name) const;       // the file a name maps to (before fallback)
    std::string fallbackFileFor(const std::string& name) const;
    const std::vector<std::string>& warnings() const {
        return warnings_;
    }  // fonts.json problems, for the log

  private:
    _TTF_Font* open(const std::string& file, bool fromAssets, int pixelSize);
    Assets& assets_;
    std::string fallbackFolder_;
    std::map<std::string, std::string> files_;  // font name -> resource path
    std::map<std::string, AssetBytes> bytes_;   // resource path -> the bytes open fonts read from
    std::map<std::pair<std::string, int>, _TTF_Font*>
        open_;  // (file, size) -> font; null remembers a failure
    std::vector<std::string> warnings_;
    bool ttfReady_ = false;
};

}  // namespace engine
