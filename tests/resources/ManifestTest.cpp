// Every asset the game ships is listed in resources/MANIFEST. Each one must be there, decode with
// the library the game loads it with, and have the listed size; the prize wheel's wedge borders must
// lie where the wheel's angles put them.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The root that every path in the manifest is joined to.
const fs::path kRes = SLOTS_RESOURCES_DIR;

// One line of the manifest. The size stays 0 by 0 for kinds other than image and sheet, and the
// line number is kept for failure messages.
struct Entry {
    std::string kind, path;
    int w = 0, h = 0;
    int line = 0;
};

// Splits each line at whitespace, so a path cannot contain spaces: "image a/b.png 64 32" gives
// kind image, path a/b.png, w 64 and h 32. A manifest that cannot be opened gives an empty list,
// not an error; the count check in the first test catches that.
std::vector<Entry> readManifest() {
    std::vector<Entry> out;
    std::ifstream in(kRes / "MANIFEST");
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so the number matches the line in
        // the file.
        ++n;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        Entry e;
        e.line = n;
        ls >> e.kind >> e.path;
        if (e.kind == "image" || e.kind == "sheet") ls >> e.w >> e.h;
        out.push_back(e);
    }
    return out;
}

// Keeps the SDL libraries up for the length of a test. Being a local object, it also shuts them
// down when a failed ASSERT returns early.
struct Sdl {
    Sdl() {
        // Must come before SDL_Init, which picks the audio driver; the dummy one lets the test run
        // on a machine without a sound device.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_Init(SDL_INIT_AUDIO);
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        // Mix_LoadWAV needs an open device, as it converts samples to the device's format.
        audio = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        TTF_Init();
    }
    // Closes in the reverse order of the constructor, and the audio device only if it was opened.
    ~Sdl() {
        TTF_Quit();
        if (audio) Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    bool audio = false;
};

}  // namespace

TEST(Manifest, EveryAssetExistsDecodesAndHasItsSize) {
    const auto entries = readManifest();
    // Without this an empty or unreadable manifest would pass, as the loop would have nothing to
    // check.
    ASSERT_GT(entries.size(), 100u);
    Sdl sdl;
    ASSERT_TRUE(sdl.audio) << Mix_GetError();
    for (const auto& e : entries) {
        const fs::path p = kRes / e.path;
        const std::string where = "MANIFEST line " + std::to_string(e.line) + ": " + e.path;
        // A missing or undecodable asset ends the test at that entry, while a wrong size is only
        // noted and the loop goes on.
        ASSERT_TRUE(fs::is_regular_file(p)) << where;
        if (e.kind == "image" || e.kind == "sheet") {
            SDL_Surface* s = IMG_Load(p.c_str());
            ASSERT_NE(s, nullptr) << where << " " << IMG_GetError();
            EXPECT_EQ(s->w, e.w) << where;
            EXPECT_EQ(s->h, e.h) << where;
            SDL_FreeSurface(s);
        } else if (e.kind == "sound") {
            Mix_Chunk* c = Mix_LoadWAV(p.c_str());
            ASSERT_NE(c, nullptr) << where << " " << Mix_GetError();
            // The length in bytes of the decoded samples: a sound that loads but holds nothing
            // fails.
            EXPECT_GT(c->alen, 0u) << where;
            Mix_FreeChunk(c);
        } else if (e.kind == "font") {
            TTF_Font* f = TTF_OpenFont(p.c_str(), 24);
            ASSERT_NE(f, nullptr) << where << " " << TTF_GetError();
            int w = 0, h = 0;
            // Returns 0 on success; measuring a text shows that the font yields usable metrics at
            // this size, beyond merely opening.
            EXPECT_EQ(TTF_SizeUTF8(f, "1,250,000 FREE SPINS", &w, &h), 0) << where;
            EXPECT_GT(w, 0) << where;
            TTF_CloseFont(f);
        } else if (e.kind == "json" || e.kind == "particle") {
            std::ifstream in(p);
            // The false turns exceptions off, so bad JSON comes back as a discarded value and
            // fails with the entry's name.
            const auto j = nlohmann::json::parse(in, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << where;
            if (e.kind == "particle") {
                // Asserted because the next check reads the value as a string. The key is looked
                // up first, since indexing a const object with a missing key is undefined.
                ASSERT_TRUE(j.contains("textureFileName") && j["textureFileName"].is_string()) << where;
                // The texture is looked for beside the particle file, not from the resources root.
                EXPECT_TRUE(fs::is_regular_file(p.parent_path() / j["textureFileName"].get<std::string>()))
                    << where;
                for (auto key : {"maxParticles", "particleLifespan", "speed", "angle", "emitterType"})
                    EXPECT_TRUE(j.contains(key) && j[key].is_number()) << where << " " << key;
            }
        } else {
            // A mistyped kind fails here instead of leaving its asset unchecked.
            ADD_FAILURE() << where << ": unknown kind " << e.kind;
        }
    }
}

TEST(Manifest, TheGamesOwnFontNamesAllMapToShippedFiles) {
    std::ifstream in(kRes / "fonts/fonts.json");
    const auto j = nlohmann::json::parse(in, nullptr, false);
    // Also catches a missing or malformed file, whose parse result is discarded and so is no
    // object.
    ASSERT_TRUE(j.is_object());
    for (auto name : {"ChunkFive Ex", "Bebas Neue", "Star Jedi", "Unispace-Regular", "Defused Extended Bold",
                      "system", "system-bold"}) {
        ASSERT_TRUE(j.contains(name) && j[name].is_string()) << name;
        EXPECT_TRUE(fs::is_regular_file(kRes / "fonts" / j[name].get<std::string>())) << name;
    }
}

TEST(Manifest, WheelWedgeBordersLieAtTheGamesAngles) {
    Sdl sdl;
    SDL_Surface* raw = IMG_Load((kRes / "minigames/wheel/images/wheel.png").c_str());
    ASSERT_NE(raw, nullptr);
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, which the pixel
    // reader below relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    // Rows are stepped by pitch, which can be more than four bytes times the width. Coordinates
    // are not checked, so they must lie inside the image.
    auto pixel = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto gold = [](std::array<int, 3> c) { return c[0] > 220 && c[1] > 180 && c[1] < 240 && c[2] < 120; };
    const double cx = s->w / 2.0, cy = s->h / 2.0;
    for (int i = 1; i <= 14; ++i) {
        // Whole degrees, rounded down: border 1 is at 0, border 2 at 25 (from 25.71) and border 14
        // at 334 (from 334.29).
        const double deg = std::floor((i - 1) * 360.0 / 14.0);
        const double rad = deg * M_PI / 180.0;  // clockwise from 3 o'clock: y grows downwards
        int onBorder = 0, samples = 0;
        for (int r = 70; r <= 260; r += 10, ++samples)
            onBorder += gold(pixel(static_cast<int>(std::lround(cx + r * std::cos(rad))),
                                   static_cast<int>(std::lround(cy + r * std::sin(rad)))));
        // Radii 70 to 260 in steps of 10 make 20 samples, of which 19 must be gold; one may miss.
        EXPECT_GE(onBorder, samples - 1) << "border " << i << " at " << deg << " degrees";
        // Half-way into the wedge there is no border.
        const double mid = (deg + 360.0 / 28.0) * M_PI / 180.0;
        // Half a wedge is about 12.86 degrees, so for border 2 this looks at 37.86 degrees, 180
        // pixels from the centre. It keeps an image that is gold all over from passing.
        EXPECT_FALSE(gold(
            pixel(static_cast<int>(cx + 180 * std::cos(mid)), static_cast<int>(cy + 180 * std::sin(mid)))))
            << "wedge " << i;
    }
    SDL_FreeSurface(s);
}
