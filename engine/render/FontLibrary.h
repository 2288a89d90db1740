#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

struct _TTF_Font;

namespace engine {

// The game's fonts by name: resources/fonts/fonts.json maps each name to a file in that folder. Names
// it does not know (or files that will not open) fall back to a system font, bold when the name says
// bold, so a missing font changes the look, never the flow.
class FontLibrary {
  public:
    static constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/dejavu";

    explicit FontLibrary(std::string fontsFolder, std::string fallbackFolder = kSystemFontFolder);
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
    _TTF_Font* open(const std::string& file, int pixelSize);
    std::string folder_, fallbackFolder_;
    std::map<std::string, std::string> files_;  // font name -> file path
    std::map<std::pair<std::string, int>, _TTF_Font*>
        open_;  // (file, size) -> font; null remembers a failure
    std::vector<std::string> warnings_;
    bool ttfReady_ = false;
};

}  // namespace engine
