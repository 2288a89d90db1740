#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/platform/Files.h"
#include "engine/render/SdlRenderer.h"

namespace rendertest {

namespace fs = std::filesystem;

inline const std::string kFixtures = std::string(SLOTS_FIXTURES_DIR) + "/render";
inline const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu";

// A scratch folder per test, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("render-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// A fonts folder as the game ships one: fonts.json and the files it names.
inline void writeFontsFolder(const fs::path& dir, const std::string& json,
                             const std::vector<std::pair<std::string, std::string>>& copies = {}) {
    fs::create_directories(dir);
    std::ofstream(dir / "fonts.json") << json;
    for (auto& [from, to] : copies) fs::copy_file(kDejaVu + "/" + from, dir / to);
}

// What a renderer draws from: the assets service over a resource folder (pictures under `root`,
// fonts.json in `root`/`fontsFolder`, the root itself when empty), read through Files as in the game.
struct TestAssets {
    engine::ScratchFiles files;
    engine::Assets assets;
    explicit TestAssets(const fs::path& root, std::string fontsFolder = "fonts")
        : files(root), assets(files, {}, std::move(fontsFolder)) {}
};

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    int sum() const { return r + g + b; }  // brightness, for "lit or not" checks
};

// Pixels of a PNG file as RGBA.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    bool load(const std::string& file) {
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (!raw) return false;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (!s) return false;
        width = s->w, height = s->h;
        bytes.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(&bytes[static_cast<size_t>(y) * width * 4],
                        static_cast<uint8_t*>(s->pixels) + y * s->pitch, static_cast<size_t>(width) * 4);
        SDL_FreeSurface(s);
        return true;
    }
    Rgba at(int x, int y) const {
        const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    double meanSum(int x0, int y0, int x1, int y1) const {  // mean r+g+b over [x0, x1) x [y0, y1)
        double total = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) total += at(x, y).sum();
        return total / (static_cast<double>(x1 - x0) * (y1 - y0));
    }
};

// The canvas as the renderer last drew it.
inline Picture capture(engine::SdlRenderer& r) {
    TempDir dir;
    Picture p;
    if (r.capturePng(dir / "shot.png")) p.load(dir / "shot.png");
    return p;
}

}  // namespace rendertest
