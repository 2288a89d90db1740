// Font files by game name. files_ holds what fonts.json maps (only plain file names inside the fonts
// folder are accepted, so the table can never point the game at other files). open_ keeps every
// TTF_Font opened, keyed by file and pixel size, including failed opens as null so a broken file is
// tried once, not every frame. SDL_ttf is initialised for as long as the library lives (its init is
// counted, so several libraries may coexist).
#include "engine/render/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

bool isPlainFileName(const std::string& f) {
    if (f.empty() || f == "." || f == "..") return false;
    return f.find('/') == std::string::npos && f.find('\\') == std::string::npos &&
           f.find('\0') == std::string::npos;
}

bool mentionsBold(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("bold") != std::string::npos;
}

}  // namespace

FontLibrary::FontLibrary(std::string fontsFolder, std::string fallbackFolder)
    : folder_(std::move(fontsFolder)), fallbackFolder_(std::move(fallbackFolder)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) warnings_.push_back(std::string("SDL_ttf could not start: ") + TTF_GetError());

    const std::string table = folder_ + "/fonts.json";
    std::ifstream in(table);
    if (!in) {
        warnings_.push_back("no font table at " + table);
        return;
    }
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        warnings_.push_back("font table is not a JSON object: " + table);
        return;
    }
    for (const auto& [name, file] : json.items()) {
        if (!file.is_string() || !isPlainFileName(file.get<std::string>())) {
            warnings_.push_back("font table entry ignored: " + name);
            continue;
        }
        files_[name] = folder_ + "/" + file.get<std::string>();
    }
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

TTF_Font* FontLibrary::open(const std::string& file, int pixelSize) {
    const auto key = std::make_pair(file, pixelSize);
    if (const auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* f = nullptr;
    std::error_code ec;
    if (ttfReady_ && std::filesystem::is_regular_file(file, ec)) f = TTF_OpenFont(file.c_str(), pixelSize);
    open_[key] = f;
    return f;
}

TTF_Font* FontLibrary::font(const std::string& name, int pixelSize) {
    if (pixelSize <= 0) return nullptr;
    if (TTF_Font* f = open(fileFor(name), pixelSize)) return f;
    return open(fallbackFileFor(name), pixelSize);
}

}  // namespace engine
