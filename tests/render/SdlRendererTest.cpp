#include <gtest/gtest.h>

#include <cstring>

#include "engine/display/Display.h"
#include "engine/display/Stage.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/FreeTypeTextMeasurer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextTextures.h"
#include "engine/render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using namespace engine;
using rendertest::capture;
using rendertest::kFixtures;
using rendertest::Rgba;
using rendertest::TempDir;

class SdlRendererTest : public ::testing::Test {
  protected:
    // The renderer is made here and not in a constructor because a failed ASSERT in SetUp makes
    // GoogleTest skip the test body, which would otherwise use a null renderer.
    void SetUp() override {
        stage.setPictureSizes(&fixtures.assets);
        renderer = SdlRenderer::offscreen(fixtures.assets);
        ASSERT_NE(renderer, nullptr);
    }
    // GoogleTest runs this even when a failed ASSERT left the body early. The tree is emptied and
    // the removals flushed while the stage and renderer still exist.
    void TearDown() override {
        root.removeAll();
        stage.flushRemoved();
        stage.setTextMeasurer(nullptr);
    }
    rendertest::Picture frame() {
        renderer->draw(root);
        return capture(*renderer);
    }
    // Alpha is not compared, which is why most callers leave it out of the wanted colour.
    static void expectColour(const Rgba& got, Rgba want, int tolerance, const std::string& where) {
        EXPECT_NEAR(got.r, want.r, tolerance) << where;
        EXPECT_NEAR(got.g, want.g, tolerance) << where;
        EXPECT_NEAR(got.b, want.b, tolerance) << where;
    }
    TempDir fontsDir;
    // Pictures from the fixtures; no fonts folder there, so every name uses the system font.
    rendertest::TestAssets fixtures{kFixtures};
    // Members are destroyed in reverse order, so the assets above outlive the renderer and the
    // stage that use them. The root reference must stay below the stage it is taken from.
    std::unique_ptr<SdlRenderer> renderer;
    Stage stage;
    Group& root = stage.root();
};

TEST_F(SdlRendererTest, CanvasIsTheGameSizeAndClearsToBlack) {
    const auto shot = frame();
    ASSERT_EQ(shot.width, 720);
    ASSERT_EQ(shot.height, 1280);
    expectColour(shot.at(360, 640), {0, 0, 0, 255}, 0, "centre");
    // Checked by itself because expectColour skips alpha: an empty frame must be opaque black, not
    // transparent.
    EXPECT_EQ(shot.at(0, 0).a, 255);
}

TEST_F(SdlRendererTest, AnchorRotationAndScalePlaceTheBox) {
    // 100 x 20, anchored at its left middle, turned a quarter clockwise: it hangs down from (300, 300).
    auto& bar = newRect(root, 300, 300, 100, 20);
    bar.anchorX = 0, bar.rotation = 90;
    bar.setFillColor(1, 0, 0);
    // 10 x 10 anchored top-left, scaled 3x: covers (500..530, 100..130).
    auto& square = newRect(root, 500, 100, 10, 10);
    square.anchorX = square.anchorY = 0;
    square.xScale = square.yScale = 3;
    square.setFillColor(0, 1, 0);
    const auto shot = frame();
    // The turned bar covers x 290..310 and y 300..400, so (300, 350) is well inside it. Unturned
    // it would cover x 300..400 and y 290..310, where the next sample is taken. The square is
    // sampled two pixels to either side of its edge at 530.
    expectColour(shot.at(300, 350), {255, 0, 0}, 0, "below the anchor");
    expectColour(shot.at(350, 300), {0, 0, 0}, 0, "where it would be unturned");
    expectColour(shot.at(528, 128), {0, 255, 0}, 0, "scaled corner");
    expectColour(shot.at(532, 115), {0, 0, 0}, 0, "past the scaled edge");
}

TEST_F(SdlRendererTest, AlphaMultipliesDownTheTree) {
    auto& group = newGroup(root);
    group.alpha = 0.5;
    auto& r = newRect(group, 100, 100, 50, 50);
    r.alpha = 0.5;
    auto& half = newRect(root, 200, 100, 50, 50);
    half.fill = Paint::solid({1, 1, 1, 0.5f});
    auto& hidden = newRect(root, 300, 100, 50, 50);
    hidden.isVisible = false;
    const auto shot = frame();
    // Group and rectangle alpha multiply: 0.5 x 0.5 x 255 is 63.75, about 64, for a white fill
    // over black. The fill's own alpha of 0.5 gives 127.5; the tolerance absorbs the rounding.
    expectColour(shot.at(100, 100), {64, 64, 64}, 2, "quarter");
    expectColour(shot.at(200, 100), {128, 128, 128}, 2, "fill alpha");
    expectColour(shot.at(300, 100), {0, 0, 0}, 0, "invisible");
}

TEST_F(SdlRendererTest, ContainersClipAndNestedClipsIntersect) {
    auto& outer = newContainer(root, 200, 200);
    outer.anchorX = outer.anchorY = 0;
    outer.x = outer.y = 100;  // clip 100..300
    auto& inner = newContainer(outer, 200, 200);
    inner.anchorX = inner.anchorY = 0;
    inner.x = inner.y = 150;  // clip 250..450, intersected: 250..300
    auto& big = newRect(inner, 0, 0, 1000, 1000);
    big.setFillColor(1, 1, 0);
    auto& insideOuter = newRect(outer, 50, 50, 500, 20);  // spills out of the outer box only
    insideOuter.setFillColor(0, 0, 1);
    const auto shot = frame();
    // Unclipped, the yellow square would reach from -250 to 750 both ways and cover all five
    // samples, so each black one proves a clip. (240, 240) is inside the outer box but 10 pixels
    // short of the inner one. The blue bar would run on to x = 400 and is cut at 300.
    expectColour(shot.at(275, 275), {255, 255, 0}, 0, "both clips");
    expectColour(shot.at(320, 275), {0, 0, 0}, 0, "outside outer");
    expectColour(shot.at(240, 240), {0, 0, 0}, 0, "outside inner");
    expectColour(shot.at(250, 150), {0, 0, 255}, 0, "inside outer");
    expectColour(shot.at(310, 150), {0, 0, 0}, 0, "cut at the outer edge");
}

TEST_F(SdlRendererTest, BrightnessLiftsTowardsWhite) {
    auto& r = newRect(root, 100, 100, 50, 50);
    r.setFillColor(1, 0, 0);
    r.filter = Filter::brightness(0.5);
    auto& img = newImageRect(root, "sheet.png", 128, 32);  // frame 3 is blue (40, 80, 230)
    img.x = 300, img.y = 300;
    img.filter = Filter::brightness(1);
    const auto shot = frame();
    // Half brightness moves each channel half way to 255: red is there already, green and blue go
    // from 0 to 127.5.
    expectColour(shot.at(100, 100), {255, 128, 128}, 2, "half way to white");
    // The picture spans x 236..364, so its third 32 pixel frame starts at 300 and this is the
    // middle of it. The next sample is the last pixel of the first frame, which is transparent:
    // whitening must leave its alpha alone, or a white box would appear.
    expectColour(shot.at(300 - 64 + 64 + 16, 300), {255, 255, 255}, 2, "full brightness on a picture");
    expectColour(shot.at(236 + 31, 284 + 31), {0, 0, 0}, 0, "transparent pixels stay clear");
}

TEST_F(SdlRendererTest, PicturesSheetsAndJpegs) {
    auto& jpg = newImage(root, "photo.jpg", 100, 100);  // 96 x 64, a ramp: red grows to the right
    auto sheet = ImageSheet::grid("sheet.png", 32, 32, 4, 128);
    auto& s = newSheetImage(root, sheet, 2);  // green
    s.x = 300, s.y = 100;
    const auto shot = frame();
    // The photo is centred on x = 100 and starts at 52, so these are columns 8 and 88 of 96, near
    // the two ends of the ramp. The limits are loose because JPEG does not keep exact colours.
    EXPECT_LT(shot.at(100 - 40, 100).r, 60);
    EXPECT_GT(shot.at(100 + 40, 100).r, 200);
    expectColour(shot.at(300 + 5, 100 + 5), {40, 200, 60}, 0, "frame 2");
    expectColour(shot.at(300 - 12, 100 - 12), {20, 20, 20}, 0, "frame's own corner mark");
    EXPECT_EQ(jpg.width(), 96);
}

TEST_F(SdlRendererTest, MissingPictureDrawsNothing) {
    auto& ghost = newImageRect(root, "no/such/picture.png", 200, 200);
    ghost.x = ghost.y = 200;
    auto& sized = newImage(root, "missing.png", 400, 400);
    // newImage takes its size from the file, so a missing one measures 0. The ghost above is given
    // 200 x 200 and still must draw nothing.
    EXPECT_EQ(sized.width(), 0);
    auto& broken = newImageRect(root, "make_pictures.py", 100, 100);  // not a picture at all
    broken.x = broken.y = 600;
    // The filter sends the unreadable file down the blurring path as well.
    broken.filter = Filter::verticalBlur(4, 2);
    const auto shot = frame();
    expectColour(shot.at(200, 200), {0, 0, 0}, 0, "missing");
    expectColour(shot.at(600, 600), {0, 0, 0}, 0, "not a picture");
    const size_t cached = renderer->cachedTextures();
    frame();
    EXPECT_EQ(renderer->cachedTextures(), cached);  // failures are remembered, not retried every frame
}

TEST_F(SdlRendererTest, BlurredTexturesAreMadeOnce) {
    for (int i = 0; i < 8; ++i) {
        auto& icon = newImage(root, "arrow.png", 50 + 80 * i, 200);
        icon.filter = Filter::verticalBlur(6, 3);
    }
    auto shot = frame();
    const size_t cached = renderer->cachedTextures();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(renderer->cachedTextures(), cached);
    // Eight icons with the same file and the same blur share one texture, and the unblurred
    // picture is not counted beside it.
    EXPECT_EQ(cached, 1u);
    // The red shaft (rows 14..25 of 40) smears up and down: faint red above it, none sideways.
    const int left = 50 - 32, top = 200 - 20;
    // Row 11 is three rows above the shaft, within the blur's reach of 6, so it is tinted but
    // fainter than the shaft itself.
    EXPECT_GT(shot.at(left + 20, top + 11).r, 20);
    EXPECT_LT(shot.at(left + 20, top + 11).r, 200);
    EXPECT_EQ(shot.at(left + 4, top + 20).r, 0);
}

TEST_F(SdlRendererTest, TextIsDrawnInsideItsMeasuredBox) {
    FreeTypeTextMeasurer measurer(renderer->fonts());
    stage.setTextMeasurer(&measurer);
    struct Case {
        TextAlign align;
        double wrap;
    } cases[] = {{TextAlign::Left, 0}, {TextAlign::Center, 400}, {TextAlign::Right, 400}};
    for (const auto& c : cases) {
        // Text left from the previous case would add its pixels to the scan below.
        root.removeAll();
        stage.flushRemoved();
        auto& t = newText(root, "Big Win Bonus", 100, 200, "Any", 48, c.wrap, c.align);
        // With the anchor at the top left, the measured box starts exactly at (100, 200), and the
        // limits below are that corner plus the measured size.
        t.anchorX = t.anchorY = 0;
        const auto shot = frame();
        // The bounds start inside out, so a frame without bright pixels leaves x1 at -1 and fails
        // the first check. Pixels at 128 or less, such as faint smoothed edges, do not count as
        // ink.
        int x0 = 720, x1 = -1, y0 = 1280, y1 = -1;
        for (int y = 0; y < 1280; ++y)
            for (int x = 0; x < 720; ++x)
                if (shot.at(x, y).r > 128)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        ASSERT_GE(x1, 0);
        EXPECT_GE(x0, 100);
        EXPECT_LE(x1, 100 + t.width());
        EXPECT_GE(y0, 200);
        EXPECT_LE(y1, 200 + t.height());
        TextBlock block;
        ASSERT_TRUE(measurer.layout(t.text(), t.font(), t.size(), t.wrapWidth(), block));
        // Both end columns hold ink, hence the + 1.
        const double ink = x1 - x0 + 1, lineWidth = block.lines[0].width;
        EXPECT_GT(ink, 0.85 * lineWidth);  // the measured line is what got drawn
        // Where the line should begin: for centred text, 100 plus half the room left over in the
        // box. The slack of 6 pixels is for the blank space a glyph may have at its side.
        const double start = 100 + alignedOffset(c.align, t.width(), lineWidth);
        EXPECT_NEAR(x0, start, 6);
    }
    // The measurer is a local and is gone before TearDown empties the tree, so the stage must let
    // go of it here.
    stage.setTextMeasurer(nullptr);
}

TEST_F(SdlRendererTest, TextTexturesAreCachedAndOldOnesDropped) {
    auto& t = newText(root, "0", 100, 100, "Any", 30);
    frame();
    const size_t one = renderer->cachedTextures();
    frame();
    EXPECT_EQ(renderer->cachedTextures(), one);
    // A counter changing every frame never holds more than the cache's soft limit.
    for (int i = 0; i < 700; ++i) {
        t.setText(std::to_string(i));
        renderer->draw(root);
    }
    // 700 different strings were drawn, more than this limit, so the check passes only if older
    // textures were dropped.
    EXPECT_LE(renderer->cachedTextures(), 600u);
}

// Textures the frames no longer draw are given back: a big counted-up number keeps only its recent
// values within the budget, and a picture hidden for long enough is freed, then decoded again, looking
// the same, when it shows again.
TEST_F(SdlRendererTest, TexturesNotDrawnForAWhileAreGivenBack) {
    auto& counter = newText(root, "0", 360, 300, "Any", 160);
    auto& photo = newImage(root, "photo.jpg", 100, 100);
    const auto before = frame();
    // The photo and the "0" together. The last check expects exactly this figure again.
    const size_t start = renderer->cachedTextureBytes();
    ASSERT_GT(start, 0u);
    size_t most = 0;
    for (int i = 0; i < 2000; ++i) {
        // Values run from 1000000 to 1073963: a new string each frame, so no texture can be
        // reused, and always seven digits, so the sizes stay alike.
        counter.setText(std::to_string(1000000 + i * 37));
        renderer->draw(root);
        most = std::max(most, renderer->cachedTextureBytes());
    }
    // The budget may be overshot by what was there at the start plus a million bytes of slack.
    EXPECT_LE(most, TextTextures::kBudgetBytes + start + 1000000);
    photo.isVisible = false;
    counter.setText("0");
    // The <= draws one frame more than kKeepFrames, so that the hidden photo and the old numbers
    // have both gone undrawn for longer than the limit.
    for (uint64_t i = 0; i <= TextureCache::kKeepFrames; ++i) renderer->draw(root);
    EXPECT_LT(renderer->cachedTextureBytes(), start) << "the photo's texture went";
    photo.isVisible = true;
    const auto again = frame();
    for (int y = 72; y < 128; y += 7)  // the photo, 96 x 64 around (100, 100)
        for (int x = 56; x < 144; x += 11) EXPECT_EQ(again.at(x, y).r, before.at(x, y).r) << x << "," << y;
    EXPECT_EQ(renderer->cachedTextureBytes(), start);
}

// Nothing can be read from this assets folder, so "Hello" has to come from a fallback font. The
// empty, badly encoded and zero sized texts are not looked at in the picture; they just have to
// get through a draw.
TEST_F(SdlRendererTest, MissingFontsAndBadTextDrawNothingAndDoNotCrash) {
    rendertest::TestAssets nothing("/nonexistent");
    auto noFonts = SdlRenderer::offscreen(nothing.assets);
    ASSERT_NE(noFonts, nullptr);
    newText(root, "Hello", 360, 640, "Nope", 40);
    newText(root, "", 360, 700, "Nope", 40);
    newText(root, "bad \xff\xfe utf8", 360, 800, "Nope", 40);
    newText(root, "zero", 360, 900, "Nope", 0);
    noFonts->draw(root);
    const auto shot = capture(*noFonts);
    // Three points across the middle of the word, since a single one could fall in a gap between
    // strokes.
    EXPECT_GT(shot.at(360, 640).r + shot.at(350, 640).r + shot.at(370, 640).r, 0);  // fallback font drew
}

// The target folder does not exist, so the write fails whatever rights the test runs with. The
// null renderer has no picture to save and must report failure even for a writable place.
TEST_F(SdlRendererTest, CaptureToAnUnwritablePlaceFails) {
    frame();
    EXPECT_FALSE(renderer->capturePng("/nonexistent/folder/shot.png"));
    NullRenderer none;
    none.draw(root);
    EXPECT_FALSE(none.capturePng(fontsDir / "x.png"));
}

TEST(SdlRendererWindow, LetterboxedWindowShowsTheSameCanvas) {
    // SDL picks its video driver when the subsystem starts, so this has to be set first.
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 1000, 1000, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        rendertest::TestAssets nothing("/nonexistent");
        auto r = SdlRenderer::forWindow(window, nothing.assets);
        ASSERT_NE(r, nullptr);
        // 1000 x 1000 holds the canvas at scale 1000/1280, centred horizontally.
        const Point centre = r->windowToCanvas(500, 500);
        EXPECT_NEAR(centre.x, 360, 1e-9);
        EXPECT_NEAR(centre.y, 640, 1e-9);
        // The scale is 0.78125, which makes the canvas 562.5 wide and each side bar 218.75. That
        // is the window x tested here, and it maps to canvas x = 0.
        const Point topLeft = r->windowToCanvas(500 - 360 * 1000.0 / 1280, 0);
        EXPECT_NEAR(topLeft.x, 0, 1e-9);
        Group root;
        auto& rect = newRect(root, 100, 100, 40, 40);
        rect.setFillColor(0, 0, 1);
        r->draw(root);
        const auto shot = capture(*r);
        // The capture has the size of the canvas and not of the 1000 pixel window, so samples are
        // taken in canvas coordinates.
        ASSERT_EQ(shot.width, 720);
        EXPECT_EQ(shot.at(100, 100).b, 255);
        EXPECT_EQ(shot.at(200, 200).b, 0);
    }
    // The inner scope has already destroyed the renderer, which must go before the window it draws
    // to.
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// What the window itself shows, pixel by pixel, after a draw: read through its renderer, or from its
// surface when it is drawn in software without one.
rendertest::Picture windowPixels(SDL_Window* window) {
    rendertest::Picture out;
    if (SDL_Renderer* r = SDL_GetRenderer(window)) {
        SDL_GetRendererOutputSize(r, &out.width, &out.height);
        out.bytes.resize(static_cast<size_t>(out.width) * out.height * 4);
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, out.bytes.data(), out.width * 4) != 0)
            return {};
        return out;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return out;
    out.width = rgba->w, out.height = rgba->h;
    out.bytes.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.bytes[static_cast<size_t>(y) * out.width * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(out.width) * 4);
    SDL_FreeSurface(rgba);
    return out;
}

// A window taller than 9:16 by the banner or more draws the canvas at its top and the band layer, and
// only it, in the band below; the canvas (every screenshot) stays 720 x 1280. Resized to a shape with
// no room, the band is gone and the canvas is letterboxed as before. Both ways a window is drawn: in
// software onto its own surface (what the dummy driver gives), and through SDL's renderer.
class SdlRendererWindowBand : public ::testing::TestWithParam<const char*> {};

TEST_P(SdlRendererWindowBand, ATallWindowShowsTheBandLayerBelowTheCanvas) {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 360, 720, SDL_WINDOW_RESIZABLE);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        rendertest::TestAssets nothing("/nonexistent");
        auto r = SdlRenderer::forWindow(window, nothing.assets);
        ASSERT_NE(r, nullptr);
        Group root;
        Group& game = newGroup(root);
        Group& band = newGroup(root);
        r->setBandLayer(&band);
        auto& top = newRect(game, 360, 40, 720, 80);  // the canvas's top strip: red
        top.setFillColor(1, 0, 0);
        auto& foot = newRect(game, 360, 1240, 720, 80);  // its bottom strip: green
        foot.setFillColor(0, 1, 0);
        auto& below = newRect(game, 360, 1330, 720, 100);  // the game's, hanging below: never in the band
        below.setFillColor(1, 1, 1);
        auto& banner = newRect(band, 360, 1390, 640, 100);  // the band layer's: blue, at the band's foot
        banner.setFillColor(0, 0, 1);

        // 360 x 720 is half scale with 160 canvas units below the canvas: the band.
        const Point inBand = r->windowToCanvas(180, 670);
        EXPECT_NEAR(inBand.x, 360, 1e-9);
        EXPECT_NEAR(inBand.y, 1340, 1e-9);
        EXPECT_NEAR(r->windowToCanvas(0, 0).y, 0, 1e-9) << "the canvas at the window's top";
        r->draw(root);
        auto shown = windowPixels(window);
        ASSERT_EQ(shown.width, 360);
        ASSERT_EQ(shown.height, 720);
        EXPECT_EQ(shown.at(180, 5).r, 255) << "the canvas's top at the window's top";
        EXPECT_EQ(shown.at(180, 635).g, 255) << "the canvas's foot at 640 pixels";
        EXPECT_EQ(shown.at(180, 700).b, 255) << "the band layer under the canvas";
        EXPECT_EQ(shown.at(180, 650).b, 0) << "above the banner the band is black";
        EXPECT_EQ(shown.at(180, 650).r, 0) << "the game's tree below the canvas stays out of the band";
        EXPECT_EQ(shown.at(5, 700).b, 0) << "beside the banner";
        const auto shot = capture(*r);
        ASSERT_EQ(shot.width, 720);
        ASSERT_EQ(shot.height, 1280) << "screenshots are the canvas";
        EXPECT_EQ(shot.at(360, 1270).g, 255);

        // The band is painted again only when its own draws change: a change on the canvas leaves
        // it as it was (and still shown), a change of the banner shows at once.
        const uint64_t bandPainted = r->bandPixelsRepainted();
        EXPECT_GT(bandPainted, 0u);
        top.setFillColor(1, 1, 0);
        r->draw(root);
        shown = windowPixels(window);
        EXPECT_EQ(shown.at(180, 5).g, 255) << "the canvas's change shown";
        EXPECT_EQ(r->bandPixelsRepainted(), bandPainted) << "the band's draws are the same";
        EXPECT_EQ(shown.at(180, 700).b, 255) << "the band still shown";
        banner.setFillColor(1, 0, 1);
        r->draw(root);
        shown = windowPixels(window);
        EXPECT_GT(r->bandPixelsRepainted(), bandPainted);
        EXPECT_EQ(shown.at(180, 700).r, 255) << "the banner's change shown";
        EXPECT_EQ(shown.at(180, 5).g, 255);
        // A whole present (invalidate(): the window's pixels lost) shows the band again.
        r->invalidate();
        r->draw(root);
        shown = windowPixels(window);
        EXPECT_EQ(shown.at(180, 700).r, 255) << "the band after a whole present";
        EXPECT_EQ(shown.at(180, 700).b, 255);
        banner.setFillColor(0, 0, 1);

        // Resized to 9:16 and narrower: no band, the canvas centred; the band layer shows nowhere.
        SDL_SetWindowSize(window, 720, 1280);
        r->invalidate();  // as the shell does on a size change
        r->draw(root);
        shown = windowPixels(window);
        ASSERT_EQ(shown.height, 1280);
        EXPECT_EQ(shown.at(360, 1270).g, 255);
        EXPECT_NEAR(r->windowToCanvas(360, 1279).y, 1279, 1e-9);
        SDL_SetWindowSize(window, 720, 1340);  // taller by less than the banner: bars above and below
        r->invalidate();
        r->draw(root);
        shown = windowPixels(window);
        EXPECT_EQ(shown.at(360, 10).r, 0) << "the bar above";
        EXPECT_EQ(shown.at(360, 40).r, 255);
        EXPECT_EQ(shown.at(360, 1335).b, 0) << "the bar below: no band";
        EXPECT_NEAR(r->windowToCanvas(360, 30).y, 0, 1e-9);

        // And back to a tall one: the band follows, at the new height.
        SDL_SetWindowSize(window, 720, 1480);
        r->invalidate();
        r->draw(root);
        shown = windowPixels(window);
        ASSERT_EQ(shown.height, 1480);
        EXPECT_EQ(shown.at(360, 1400).b, 255);
        EXPECT_EQ(shown.at(360, 1300).b, 0);
        EXPECT_EQ(shown.at(360, 1279).g, 255);
    }
    SDL_DestroyWindow(window);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Drawn, SdlRendererWindowBand, ::testing::Values("", "software"),
                         [](const auto& info) { return std::string(*info.param ? "Renderer" : "Surface"); });

}  // namespace
