// Font files by game name. files_ is the assets service's fonts.json table. open_ keeps every
// TTF_Font opened, keyed by file and pixel size, including failed opens as null so a broken file is
// tried once, not every frame. A font opened from memory reads its bytes for as long as it is open,
// so bytes_ holds each game font file's bytes until the library goes. SDL_ttf is initialised for as
// long as the library lives (its init is counted, so several libraries may coexist).
#include "engine/render/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace engine {

namespace {

bool mentionsBold(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("bold") != std::string::npos;
}

}  // namespace

FontLibrary::FontLibrary(Assets& assets, std::string fallbackFolder)
    : assets_(assets), fallbackFolder_(std::move(fallbackFolder)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) warnings_.push_back(std::string("SDL_ttf could not start: ") + TTF_GetError());
    const FontTable& table = assets_.fonts();
    files_ = table.files;
    warnings_.insert(warnings_.end(), table.warnings.begin(), table.warnings.end());
}

FontLibrary::~FontLibrary() {
    for (auto& [key, f] : open_)
        if (f) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

std::string FontLibrary::fileFor(const std::string& name) const {
    const auto it = files_.find(name);
    return it != files_.end() ? it->second : fallbackFileFor(name);
}

std::string FontLibrary::fallbackFileFor(const std::string& name) const {
    return fallbackFolder_ + (mentionsBold(name) ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

TTF_Font* FontLibrary::open(const std::string& file, bool fromAssets, int pixelSize) {
    const auto key = std::make_pair(file, pixelSize);
    if (const auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (ttfReady_ && fromAssets) {
        auto& held = bytes_[file];
        if (!held) held = assets_.fontBytes(file);
        if (held)
            f = TTF_OpenFontRW(SDL_RWFromConstMem(held->data(), static_cast<int>(held->size())), 1,
                               pixelSize);
    } else if (std::error_code ec; ttfReady_ && std::filesystem::is_regular_file(file, ec)) {
        f = TTF_OpenFont(file.c_str(), pixelSize);
    }
    open_[key] = f;
    return f;
}

TTF_Font* FontLibrary::font(const std::string& name, int pixelSize) {
    if (pixelSize <= 0) return nullptr;
    if (const auto it = files_.find(name); it != files_.end())
        if (TTF_Font* f = open(it->second, true, pixelSize)) return f;
    return open(fallbackFileFor(name), false, pixelSize);
}

}  // namespace engine
