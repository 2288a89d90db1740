// Plain copies drawn straight onto the offscreen canvas must give exactly what SDL's software
// renderer gives, so SDL itself is the reference: single copies are compared with SDL_RenderCopy
// onto an identical canvas, and whole frames drawn offscreen with the same frames drawn into a
// window, where every picture still goes through SDL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "engine/display/Display.h"
#include "engine/display/Stage.h"
#include "engine/render/DirectPicture.h"
#include "engine/render/FreeTypeTextMeasurer.h"
#include "engine/render/SdlRenderer.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using namespace engine;
using rendertest::TempDir;

// Random colours; alpha in stretches (opaque rows, clear rows, then a mix of 0, 255 and in between).
SurfacePtr noise(int w, int h, Uint32 format, unsigned seed) {
    // In RGBA32 the bytes lie in memory as red, green, blue, alpha on any machine, so they can be
    // filled by index. The wanted format comes from the conversion at the end.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    // A fixed seed makes the picture repeatable: two calls with equal arguments give equal pixels,
    // which the copy test relies on for its two canvases.
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) row[4 * x + c] = static_cast<uint8_t>(rng());
            // Of every five rows one is opaque, one clear and three mixed. In the mixed rows about
            // a quarter of the pixels are clear, a quarter opaque and the rest random, so both
            // long runs and sudden changes of alpha occur.
            const unsigned pick = rng() % 4;
            row[4 * x + 3] = y % 5 == 0   ? 255
                             : y % 5 == 1 ? 0
                             : pick == 0  ? 0
                             : pick == 1  ? 255
                                          : static_cast<uint8_t>(rng());
        }
    }
    // For RGB24 the conversion drops the alpha, which leaves a fully opaque picture.
    return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), format, 0));
}

// Compares row by row because a row may end in padding, which pitch counts and width does not.
// Both surfaces must have four bytes per pixel and the same size.
bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const uint8_t*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0)
            return false;
    return true;
}

// One copy to try: which part of the picture, where its top left corner lands, and what limits it.
// A zero width stands for "everything", so most cases can leave the rectangles empty.
struct CopyCase {
    const char* name;
    SDL_Rect src;  // zero size: the whole picture
    int x, y;
    SDL_Rect clip;  // zero size: the whole canvas
};

// The parameter is the pixel format of the picture: one with alpha and one without.
class DirectPictureTest : public ::testing::TestWithParam<Uint32> {};

// For each case two identical canvases are prepared; SDL copies onto one and DirectPicture onto
// the other, and the results must agree in every byte. In "clip reaching past the canvas", a 25 by
// 19 part lands at 50, 40 on a 64 by 48 canvas, so just 14 by 8 pixels may change.
TEST_P(DirectPictureTest, CopiesExactlyAsSdlDoes) {
    constexpr int kW = 64, kH = 48, kPicW = 29, kPicH = 23;
    const CopyCase cases[] = {
        {"whole", {}, 10, 7, {}},
        {"part of it", {5, 3, 20, 11}, 30, 2, {}},
        {"off the top left", {}, -7, -4, {}},
        {"off the bottom right", {}, kW - 5, kH - 3, {}},
        {"clipped", {}, 8, 6, {12, 9, 17, 13}},
        {"clip reaching past the canvas", {2, 2, 25, 19}, 50, 40, {40, 30, 100, 100}},
        {"outside the canvas", {}, kW + 5, 0, {}},
    };
    const SurfacePtr picture = noise(kPicW, kPicH, GetParam(), 1);
    ASSERT_NE(picture, nullptr);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both canvases start from the same noise instead of a flat colour, so blending meets many
        // background values and a stray write outside the copied area shows up.
        const SurfacePtr bySdl = noise(kW, kH, SDL_PIXELFORMAT_ARGB8888, 2);
        const SurfacePtr byUs = noise(kW, kH, SDL_PIXELFORMAT_ARGB8888, 2);
        RendererPtr renderer(SDL_CreateSoftwareRenderer(bySdl.get()));
        ASSERT_NE(renderer, nullptr);
        TexturePtr texture(SDL_CreateTextureFromSurface(renderer.get(), picture.get()));
        ASSERT_NE(texture, nullptr);
        const auto direct = DirectPicture::make(picture.get(), texture.get());
        ASSERT_NE(direct, nullptr);
        // A picture with alpha has to be blended with what lies below; one without can simply be
        // copied over it.
        EXPECT_EQ(direct->mode(), GetParam() == SDL_PIXELFORMAT_RGBA32 ? DirectPicture::Mode::Blend
                                                                       : DirectPicture::Mode::Copy);
        EXPECT_TRUE(direct->matches(texture.get()));

        // Replaces the empty rectangles by the full picture and canvas, since draw() takes both
        // explicitly.
        const SDL_Rect src = c.src.w > 0 ? c.src : SDL_Rect{0, 0, kPicW, kPicH};
        const SDL_Rect clip = c.clip.w > 0 ? c.clip : SDL_Rect{0, 0, kW, kH};
        const SDL_Rect dst{c.x, c.y, src.w, src.h};
        // SDL gets a clip just when the case has one; its default is the whole canvas, which
        // equals the rectangle given to draw().
        if (c.clip.w > 0) SDL_RenderSetClipRect(renderer.get(), &clip);
        ASSERT_EQ(SDL_RenderCopy(renderer.get(), texture.get(), &src, &dst), 0);
        // SDL may hold drawing commands back in a batch. Without the flush the canvas could be
        // compared before the copy reached it.
        SDL_RenderFlush(renderer.get());
        // True is expected even for the case wholly outside the canvas: having nothing to draw
        // still counts as handled.
        EXPECT_TRUE(direct->draw(byUs.get(), src, c.x, c.y, clip));
        EXPECT_TRUE(samePixels(bySdl.get(), byUs.get()));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DirectPictureTest,
                         ::testing::Values(SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB24),
                         [](const auto& info) {
                             return info.param == SDL_PIXELFORMAT_RGBA32 ? "Rgba" : "Rgb";
                         });

// Each refusal here tells the caller to use SDL for that copy. make() refuses unsuitable textures
// up front, matches() notices a texture changed since then, and draw() checks the canvas and
// source area of the single copy.
TEST(DirectPicture, LeavesOtherCopiesToSdl) {
    const SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888));
    RendererPtr renderer(SDL_CreateSoftwareRenderer(canvas.get()));
    ASSERT_NE(renderer, nullptr);
    const SurfacePtr picture = noise(8, 8, SDL_PIXELFORMAT_RGBA32, 3);
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer.get(), picture.get()));
    const auto direct = DirectPicture::make(picture.get(), texture.get());
    ASSERT_NE(direct, nullptr);
    // Additive glow (particles) and pixels beyond the picture are not plain copies.
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_ADD);
    // The blend mode was changed after make(), so a match found once does not hold for the life of
    // the texture.
    EXPECT_FALSE(direct->matches(texture.get()));
    // The part starts at 4, 4 and is 8 wide and high, so it would reach 12 in a picture that ends
    // at 8.
    EXPECT_FALSE(direct->draw(canvas.get(), {4, 4, 8, 8}, 0, 0, {0, 0, 32, 32}));
    // A canvas of another format.
    const SurfacePtr other(SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ABGR8888));
    // Source area and clip are valid this time, which leaves the canvas format as the one reason
    // to refuse.
    EXPECT_FALSE(direct->draw(other.get(), {0, 0, 8, 8}, 0, 0, {0, 0, 32, 32}));
    // Textures whose copies SDL blends with other arithmetic, and no texture at all.
    TexturePtr argb(
        SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 8, 8));
    // Plain blending is set so that the texture's pixel format, not its blend mode, is what make()
    // turns down.
    SDL_SetTextureBlendMode(argb.get(), SDL_BLENDMODE_BLEND);
    EXPECT_EQ(DirectPicture::make(picture.get(), argb.get()), nullptr);
    EXPECT_EQ(DirectPicture::make(picture.get(), nullptr), nullptr);
}

// Scaled and tinted copies (SDL_RenderCopyF with the linear filter) drawn by DirectPicture against
// SDL's own, over a canvas of random pixels: shrunk and grown, one side alone scaled, fractional and
// negative corners, off each edge of the canvas, cut by clips inside and across the canvas, parts of
// the picture, one pixel wide or high, and colour and alpha mods.
TEST(DirectPicture, ScaledAndTintedCopiesMatchSdl) {
    constexpr int kW = 96, kH = 80, kPicW = 29, kPicH = 23;
    struct ScaledCase {
        const char* name;
        SDL_Rect src;  // zero size: the whole picture
        SDL_FRect dst;
        SDL_Rect clip;  // zero size: the whole canvas
        Uint8 r = 255, g = 255, b = 255, a = 255;
    };
    const ScaledCase cases[] = {
        {"grown", {}, {10, 7, 41, 37}, {}},
        {"shrunk", {}, {3, 4, 17, 9}, {}},
        {"on fractions of a pixel", {}, {10.6f, 7.3f, 40.7f, 30.9f}, {}},
        {"wider only", {}, {20, 30, 50, kPicH}, {}},
        {"taller only", {}, {20, 10, kPicW, 60}, {}},
        {"a part of it", {4, 3, 13, 11}, {30, 12, 27, 40}, {}},
        {"off the top left", {}, {-9.5f, -6.25f, 40, 33}, {}},
        {"off the bottom right", {}, {70.5f, 60, 41, 37}, {}},
        {"larger than the canvas", {2, 1, 20, 17}, {-30, -20, 160, 130}, {}},
        {"cut by a clip", {}, {12, 8, 45, 40}, {20, 15, 17, 13}},
        {"cut at its left and bottom", {}, {12.4f, 8.8f, 45, 40}, {25, 0, 96, 30}},
        {"off the canvas and clipped", {}, {-10, 50, 60, 40}, {5, 55, 30, 20}},
        {"clip reaching past the canvas", {}, {60, 50, 39, 31}, {50, 40, 100, 100}},
        {"outside its clip", {}, {5, 5, 30, 30}, {60, 60, 20, 20}},
        {"outside the canvas", {}, {kW + 1.0f, 10, 30, 30}, {}},
        {"less than a pixel", {}, {40, 40, 0.5f, 20}, {}},
        {"from a column", {7, 0, 1, kPicH}, {40, 10, 9, 50}, {}},
        {"from a row", {0, 9, kPicW, 1}, {10, 40, 70, 6}, {}},
        {"from a pixel", {5, 5, 1, 1}, {30, 30, 7, 5}, {}},
        {"faded", {}, {10, 7, 41, 37}, {}, 255, 255, 255, 128},
        {"nearly clear", {}, {10, 7, 31, 27}, {}, 255, 255, 255, 3},
        {"tinted", {}, {10, 7, 41, 37}, {}, 250, 120, 30, 255},
        {"tinted and faded, off an edge, clipped", {}, {-5.5f, 40.5f, 52, 47}, {0, 45, 40, 30}, 90, 200, 255, 200},
        {"at its own size, faded", {}, {20, 20, kPicW, kPicH}, {}, 255, 255, 255, 100},
        {"at its own size, tinted and clipped", {3, 2, 20, 15}, {20.7f, 20.2f, 20, 15}, {25, 22, 30, 30}, 10, 250, 99, 255},
    };
    const SurfacePtr picture = noise(kPicW, kPicH, SDL_PIXELFORMAT_RGBA32, 5);
    ASSERT_NE(picture, nullptr);
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfacePtr bySdl = noise(kW, kH, SDL_PIXELFORMAT_ARGB8888, 6);
        const SurfacePtr byUs = noise(kW, kH, SDL_PIXELFORMAT_ARGB8888, 6);
        RendererPtr renderer(SDL_CreateSoftwareRenderer(bySdl.get()));
        ASSERT_NE(renderer, nullptr);
        TexturePtr texture(SDL_CreateTextureFromSurface(renderer.get(), picture.get()));
        ASSERT_NE(texture, nullptr);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
        const auto direct = DirectPicture::make(picture.get(), texture.get());
        ASSERT_NE(direct, nullptr);
        const SDL_Rect src = c.src.w > 0 ? c.src : SDL_Rect{0, 0, kPicW, kPicH};
        const SDL_Rect clip = c.clip.w > 0 ? c.clip : SDL_Rect{0, 0, kW, kH};
        if (c.clip.w > 0) SDL_RenderSetClipRect(renderer.get(), &clip);
        SDL_SetTextureColorMod(texture.get(), c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture.get(), c.a);
        ASSERT_EQ(SDL_RenderCopyF(renderer.get(), texture.get(), &src, &c.dst), 0);
        SDL_RenderFlush(renderer.get());
        EXPECT_TRUE(direct->drawScaled(byUs.get(), src, c.dst, clip, c.r, c.g, c.b, c.a));
        EXPECT_TRUE(samePixels(bySdl.get(), byUs.get()));
        // Cut to an area (a frame painted area by area): inside it the pixels of the whole copy,
        // outside it the canvas untouched, wherever the area cuts the copy.
        const SDL_Rect areas[] = {{0, 0, kW / 2, kH}, {17, 21, 9, 7}, {33, 27, 1, 1},     {-5, -5, 40, 50},
                                  {20, 0, 1, kH},     {0, 44, kW, 3}, {40, 30, 200, 200}, {kW + 2, 0, 9, 9}};
        for (const SDL_Rect& area : areas) {
            SCOPED_TRACE(testing::Message()
                         << "cut to " << area.x << "," << area.y << " " << area.w << "x" << area.h);
            const SurfacePtr cut = noise(kW, kH, SDL_PIXELFORMAT_ARGB8888, 6);
            const SurfacePtr untouched = noise(kW, kH, SDL_PIXELFORMAT_ARGB8888, 6);
            EXPECT_TRUE(direct->drawScaled(cut.get(), src, c.dst, clip, c.r, c.g, c.b, c.a, &area));
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const bool inside =
                        x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
                    const SDL_Surface* want = inside ? byUs.get() : untouched.get();
                    wrong += static_cast<const uint32_t*>(cut->pixels)[y * cut->pitch / 4 + x] !=
                             static_cast<const uint32_t*>(want->pixels)[y * want->pitch / 4 + x];
                }
            EXPECT_EQ(wrong, 0);
        }
    }
    // A picture SDL copies without blending is left to SDL.
    const SurfacePtr plain = noise(kPicW, kPicH, SDL_PIXELFORMAT_RGB24, 7);
    const SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888));
    RendererPtr renderer(SDL_CreateSoftwareRenderer(canvas.get()));
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer.get(), plain.get()));
    const auto direct = DirectPicture::make(plain.get(), texture.get());
    ASSERT_NE(direct, nullptr);
    EXPECT_FALSE(direct->drawScaled(canvas.get(), {0, 0, kPicW, kPicH}, {1, 1, 50, 50}, {0, 0, kW, kH}, 255,
                                    255, 255, 255));
    // An empty clip, which SDL takes for none, is left to SDL too.
    const SurfacePtr soft = noise(kPicW, kPicH, SDL_PIXELFORMAT_RGBA32, 8);
    TexturePtr softTexture(SDL_CreateTextureFromSurface(renderer.get(), soft.get()));
    const auto softDirect = DirectPicture::make(soft.get(), softTexture.get());
    ASSERT_NE(softDirect, nullptr);
    EXPECT_FALSE(softDirect->drawScaled(canvas.get(), {0, 0, kPicW, kPicH}, {1, 1, 50, 50}, {0, 0, 0, 0}, 255,
                                        255, 255, 255));
}

// Pictures of every kind the game loads, with soft edges, written as files for the renderer.
void writePictures(const TempDir& dir) {
    SurfacePtr soft(SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGBA32));
    SurfacePtr plain(SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 24, SDL_PIXELFORMAT_RGB24));
    for (int y = 0; y < 30; ++y) {
        auto* s = static_cast<uint8_t*>(soft->pixels) + y * soft->pitch;
        auto* p = static_cast<uint8_t*>(plain->pixels) + y * plain->pitch;
        for (int x = 0; x < 40; ++x) {
            // Squared distance from the middle of the picture, which spares a square root in the
            // alpha formula below.
            const int dx = x - 20, dy = y - 15, d2 = dx * dx + dy * dy;
            // Stays within a byte: the largest values are 6 * 39 = 234 and 8 * 29 = 232.
            s[4 * x] = 6 * x, s[4 * x + 1] = 8 * y, s[4 * x + 2] = 200;
            // Opaque within 8 pixels of the middle, clear beyond 15, and falling in between. At a
            // squared distance of 100 the alpha is 255 - 36 * 255 / 161 = 198. The divisor 161 is
            // 225 - 64, so the ramp reaches exactly 0 at its outer end.
            s[4 * x + 3] = d2 < 64 ? 255 : d2 > 225 ? 0 : 255 - (d2 - 64) * 255 / 161;
            p[3 * x] = 250 - 6 * x, p[3 * x + 1] = 40, p[3 * x + 2] = 8 * y;
        }
    }
    IMG_SavePNG(soft.get(), (dir / "soft.png").c_str());
    IMG_SavePNG(plain.get(), (dir / "plain.png").c_str());
    // JPEG changes the colours slightly, which does no harm: both renderers read this same file.
    IMG_SaveJPG(plain.get(), (dir / "plain.jpg").c_str(), 90);
}

// Builds the scene that both renderers draw. The offset shifts nearly everything by the same
// fraction and is subtracted in some places, so 0.25 also produces a position such as 714.75 and
// rounding is tested from both sides.
void buildFrame(Group& root, double offset) {
    // Centred at 360, 640 and as large as the 720 by 1280 canvas, so every picture is blended over
    // a gradient instead of empty pixels.
    auto& backdrop = newRect(root, 360, 640, 720, 1280);
    backdrop.fill = Paint::vertical({0.1f, 0.6f, 0.3f, 1}, {0.8f, 0.2f, 0.5f, 1});
    const char* files[] = {"soft.png", "plain.png", "plain.jpg"};
    for (int i = 0; i < 3; ++i) {
        const double y = 100 + 150 * i + offset;
        newImage(root, files[i], 100 + offset, y);
        newImage(root, files[i], 5 + offset, y);       // off the left edge
        newImage(root, files[i], 715 - offset, y);     // off the right edge
        newImage(root, files[i], 300 + offset, 4);     // off the top
        newImage(root, files[i], 400 - offset, 1276);  // off the bottom
    }
    // Cuts the 40 by 30 picture into four frames of 20 by 15, so these copies read from the inside
    // of a picture. Frames are numbered from 1.
    auto sheet = ImageSheet::grid("soft.png", 20, 15, 4, 40);
    for (int f = 1; f <= 4; ++f) {
        auto& frame = newSheetImage(root, sheet, f);
        frame.x = 200 + 40 * f + offset, frame.y = 600;
    }
    // The container is 50 by 40 and the 40 by 30 picture sits off its middle, so part of the
    // picture reaches past the container's edge.
    auto& window = newContainer(root, 50, 40);
    window.x = 500 + offset, window.y = 700;
    newImage(window, "soft.png", 20, 10);
    // Text with a gradient and emboss joins the scene, so glyph drawing is compared as well as
    // pictures from files.
    auto& text = newText(root, "Coins 12,345", 120 + offset, 900 + offset, "Body", 31, 0, TextAlign::Left);
    text.anchorX = 0.5;
    text.fill = Paint::vertical({1, 1, 1, 1}, {1, 0.8f, 0.2f, 1});
    text.emboss = true;
    auto& nearlyPlain = newImage(root, "soft.png", 400 + offset, 900);  // less than a pixel wider
    // 40 * 1.02 is 40.8 pixels, a case close to the limit between a plain copy and a scaled one.
    nearlyPlain.xScale = 1.02;
    auto& faded = newImage(root, "soft.png", 300 + offset, 900);  // faded: still through SDL
    faded.alpha = 0.5;
}

// Draws one scene through either kind of renderer. The parameter is the offset handed to
// buildFrame().
class DirectCopies : public ::testing::TestWithParam<double> {
  protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it must be set first. The dummy
        // driver lets the test create a window on a machine without a screen.
        ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Pictures and fonts are written before the assets object is made over their folder.
        writePictures(pictures);
        rendertest::writeFontsFolder(pictures.path / "fonts", R"({"Body": "DejaVuSans.ttf"})",
                                     {{"DejaVuSans.ttf", "DejaVuSans.ttf"}});
        resources = std::make_unique<rendertest::TestAssets>(pictures.path);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    rendertest::Picture draw(SdlRenderer& renderer) {
        // Measures with the renderer's own fonts, so text is laid out with the fonts that draw it.
        // It is declared before the stage, which keeps a pointer to it, and so outlives the stage.
        FreeTypeTextMeasurer measurer(renderer.fonts());
        Stage stage;
        stage.setPictureSizes(&resources->assets);
        stage.setTextMeasurer(&measurer);
        buildFrame(stage.root(), GetParam());
        // The first pass fills the caches and the second draws from them; the capture shows the
        // second.
        renderer.draw(stage.root());
        renderer.draw(stage.root());  // from the caches, as most frames are
        return rendertest::capture(renderer);
    }
    // Must stay above the assets: members are destroyed in reverse order, so the folder outlasts
    // the object that reads from it.
    TempDir pictures;
    std::unique_ptr<rendertest::TestAssets> resources;  // pictures and fonts/ in one resource folder
};

TEST_P(DirectCopies, OffscreenFramesMatchFramesDrawnBySdl) {
    // SDL's renderer on the window: a window drawn in software would copy onto its own canvas too.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 720, 1280, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    rendertest::Picture inWindow, offscreen;
    {
        auto windowed = SdlRenderer::forWindow(window, resources->assets);
        ASSERT_NE(windowed, nullptr);
        inWindow = draw(*windowed);
    }
    SDL_DestroyWindow(window);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    auto direct = SdlRenderer::offscreen(resources->assets);
    ASSERT_NE(direct, nullptr);
    offscreen = draw(*direct);
    ASSERT_EQ(offscreen.width, 720);
    ASSERT_EQ(inWindow.width, 720);
    size_t differing = 0;
    for (size_t i = 0; i < offscreen.bytes.size(); i += 4)
        differing += std::memcmp(&offscreen.bytes[i], &inWindow.bytes[i], 4) != 0;
    EXPECT_EQ(differing, 0u);
}

// Whole and fractional positions, both sides of zero, and nearly the next pixel.
INSTANTIATE_TEST_SUITE_P(Offsets, DirectCopies, ::testing::Values(0.0, 0.25, 0.5, 0.75, -0.5, -3.25, 0.999),
                         [](const auto& info) {
                             // "0.25" -> "At0_25", "-3.25" -> "AtMinus3_25": test names allow letters,
                             // digits and '_' only.
                             std::ostringstream text;
                             // Default stream output drops trailing zeros, so 0.0 becomes "At0"
                             // and not "At0_000000".
                             text << info.param;
                             std::string name = "At";
                             // The minus sign is spelled out instead of dropped, because 0.5 and
                             // -0.5 would otherwise give the same name, and test names within a
                             // suite must differ.
                             for (char c : text.str())
                                 name += c == '-' ? "Minus" : c == '.' ? "_" : std::string(1, c);
                             return name;
                         });

// Upright rectangles of one colour on whole pixels are blended onto the offscreen canvas without
// SDL's triangles; SDL's renderer on a window (no canvas surface: every shape through SDL) is the
// reference. Each case is drawn over a gradient (so a blend shows) and under and over a half-clear
// rectangle drawn by SDL.
TEST(DirectFills, RectanglesOfOneColourMatchSdlsTriangles) {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    struct FillCase {
        const char* name;
        double x, y, w, h;
        Color color;
        double rotation = 0, xScale = 1;
        bool clipped = false;  // inside a container that cuts it
    };
    const FillCase cases[] = {
        {"opaque", 200, 300, 120, 80, {0.9f, 0.2f, 0.1f, 1}},
        {"a dim over the whole canvas", 360, 640, 720, 1280, {0, 0, 0, 0.6f}},
        {"half clear", 101, 203, 60, 40, {0.2f, 0.4f, 1, 0.5f}},
        {"nearly clear", 300, 300, 50, 50, {1, 1, 1, 1.0f / 255}},
        {"a square (diagonals through pixel centres)", 400, 500, 64, 64, {0.3f, 0.9f, 0.3f, 0.7f}},
        {"odd sizes", 250.5, 400.5, 33, 17, {0.5f, 0.5f, 0.1f, 0.8f}},
        {"one pixel", 10.5, 10.5, 1, 1, {1, 0, 1, 0.5f}},
        {"a pixel wide", 20.5, 100.5, 1, 9, {1, 1, 0, 0.9f}},
        {"across the canvas's edges", 0, 1280, 200, 100, {0.1f, 0.8f, 0.8f, 0.45f}},
        {"cut by a clip", 500, 800, 300, 300, {0.8f, 0.1f, 0.6f, 0.55f}, 0, 1, true},
        {"turned a quarter", 600, 200, 80, 40, {0.4f, 0.1f, 0.9f, 0.65f}, 90},
        {"mirrored", 150, 1000, 70, 30, {0.9f, 0.6f, 0.1f, 0.35f}, 0, -1},
        {"on a fraction of a pixel (SDL's own)", 330.25, 700.75, 40, 40, {0.2f, 0.2f, 0.9f, 0.5f}},
    };
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 720, 1280, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        rendertest::TestAssets nothing("/nonexistent");
        auto bySdl = SdlRenderer::forWindow(window, nothing.assets);
        auto direct = SdlRenderer::offscreen(nothing.assets);
        ASSERT_NE(bySdl, nullptr);
        ASSERT_NE(direct, nullptr);
        for (const FillCase& c : cases) {
            SCOPED_TRACE(c.name);
            Group root;
            auto& backdrop = newRect(root, 360, 640, 720, 1280);
            backdrop.fill = Paint::vertical({0.1f, 0.6f, 0.3f, 1}, {0.8f, 0.2f, 0.5f, 1});
            auto& under = newRoundedRect(root, c.x + 7, c.y + 5, c.w, c.h, 3);
            under.setFillColor(1, 1, 1, 0.5);
            Group* parent = &root;
            if (c.clipped) {
                auto& cut = newContainer(root, 200, 180);
                cut.x = 460, cut.y = 760;
                parent = &cut;
            }
            auto& fill = newRect(*parent, c.clipped ? c.x - 460 : c.x, c.clipped ? c.y - 760 : c.y, c.w, c.h);
            fill.setFillColor(c.color.r, c.color.g, c.color.b, c.color.a);
            fill.rotation = c.rotation, fill.xScale = c.xScale;
            auto& over = newRoundedRect(root, c.x - 6, c.y - 4, c.w / 2 + 2, c.h / 2 + 2, 2);
            over.setFillColor(0, 0, 0, 0.5);
            bySdl->draw(root);
            direct->draw(root);
            const std::vector<uint32_t> a = bySdl->canvasPixels(), b = direct->canvasPixels();
            ASSERT_EQ(a.size(), b.size());
            size_t differing = 0;
            for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
            EXPECT_EQ(differing, 0u);
        }
    }
    SDL_DestroyWindow(window);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
