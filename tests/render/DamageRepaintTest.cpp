// A window repaints only the areas whose draws changed. These tests hold that to a whole repaint: the
// same scripted changes drawn by two windows on SDL's dummy video driver, one repainting only what
// changed, the other made to draw everything at every frame, must end with the same canvas and the
// same window pixels after every step. Then the damage itself, worked out from hand-made draw lists.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/display/Stage.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/DrawList.h"
#include "engine/render/FreeTypeTextMeasurer.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using namespace engine;
using rendertest::TempDir;

// A machine-like screen: a full-canvas picture, reels of scaled pictures in a clipping box, texts,
// shapes, a particle emitter; and an overlay (a dimming sheet and a panel) that comes and goes.
struct Screen {
    // The fixed seed gives the sparks the same course in each run. Members are destroyed in
    // reverse order, so this generator outlives the stage and the emitter made with it.
    Random random{3};
    Stage stage;
    // This member and those below are initialised in the order they are declared, each from one
    // above it: the stage first, then this group, then what it holds. Moving one ahead of its
    // parent would use a reference that is not yet bound.
    Group& machine = newGroup(stage.root());
    Image& background = newImage(machine, "reference_scene.png");  // the canvas's size: copied as it is
    Image& poster = newImageRect(machine, "photo.png", 200, 130);  // scaled
    Container& reels = newContainer(machine, 660, 420);
    // These pointers do not own the icons, and the steps pick icons by index, so the order they
    // are pushed in matters.
    std::vector<Image*> icons;
    Text& credits = newText(machine, "1,000", 200, 900, "Body", 36);
    RoundedRect& button = newRoundedRect(machine, 590, 1150, 200, 90, 20);
    Circle& light = newCircle(machine, 100, 1150, 30);
    Line& winLine = newLine(machine, 40, 500, 680, 560);
    ParticleEmitter* sparks = nullptr;
    // Null until showOverlay() and again once the overlay goes. The steps in between use it
    // without a check, so they must stay between those two.
    Group* overlay = nullptr;

    Screen() {
        background.x = 360, background.y = 640;
        poster.x = 560, poster.y = 180;
        reels.x = 360, reels.y = 540;
        for (int i = 0; i < 10; ++i) {
            // Half at their own size, half scaled.
            Image& icon = i % 2 ? newImage(reels, "arrow.png") : newImageRect(reels, "sheet.png", 132, 140);
            // Two rows of five, 132 apart and centred on the container: icon 7 lands at x = -264 +
            // 2 * 132 = 0, y = 70. Even indexes are the scaled icons, which the throbbing steps
            // rely on.
            icon.x = -264 + (i % 5) * 132, icon.y = i < 5 ? -70 : 70;
            icons.push_back(&icon);
        }
        button.setFillColor(0.9f, 0.6f, 0.1f);
        button.strokeWidth = 4, button.setStrokeColor(1, 1, 1);
        light.setFillColor(0.2f, 1, 0.3f, 0.8f);
        winLine.strokeWidth = 6, winLine.setStrokeColor(1, 0.9f, 0.2f);
        winLine.isVisible = false;
        ParticleDescription d;
        d.maxParticles = 30, d.duration = -1, d.particleLifespan = 1.5, d.speed = 120, d.angleVariance = 360;
        d.startColor = {1, 1, 1, 1}, d.finishColor = {1, 0.3f, 0, 0.5f};
        d.startParticleSize = 20, d.finishParticleSize = 4;
        d.texturePath = "arrow.png";
        // The tree takes ownership of the emitter; `sparks` only keeps the address of the object
        // that insert() hands back.
        sparks = &machine.insert(std::make_unique<ParticleEmitter>(d, random));
        sparks->x = 360, sparks->y = 300;
        sparks->isVisible = false;
    }
    // The overlay is added to the root after the machine, so it is drawn over it. Later steps find
    // its parts through the ids set here, and a changed id would give them nothing to work on.
    void showOverlay() {
        overlay = &newGroup(stage.root());
        Rect& dim = newRect(*overlay, 360, 640, 720, 1280);
        dim.setFillColor(0, 0, 0, 0.6f);
        dim.id = "dim";
        RoundedRect& panel = newRoundedRect(*overlay, 360, 640, 500, 400, 30);
        panel.fill = Paint::vertical({0.2f, 0.2f, 0.6f, 1}, {0.1f, 0.1f, 0.2f, 1});
        Text& title = newText(*overlay, "LEVEL UP!", 360, 560, "Body", 48);
        title.id = "title";
        newImage(*overlay, "arrow.png", 360, 700).id = "badge";
    }
};

struct Step {
    // Also a key: the test compares this text to choose extra checks for some steps, so renaming
    // such a step drops its check without any failure.
    const char* name;
    std::function<void(Screen&)> apply;
    int frames = 1;      // applied and drawn this many times over
    // Checked on the step's last frame only, and only when the window is drawn on a surface of our
    // own.
    bool keeps = false;  // a window drawn in software paints its last frame over a kept canvas
};

// Each step's change, applied in order to one screen (later steps build on earlier ones).
const Step kSteps[] = {
    {"the first frame", [](Screen&) {}},
    {"nothing", [](Screen&) {}},
    {"an icon moves by whole pixels", [](Screen& s) { s.icons[2]->y += 40; }},
    {"an icon moves by a fraction", [](Screen& s) { s.icons[3]->x += 0.37, s.icons[3]->y -= 10.6; }},
    {"the reels scroll, icons cut by the clip", [](Screen& s) {
         for (Image* i : s.icons) i->y += 33.5;
     }},
    {"an icon is hidden", [](Screen& s) { s.icons[0]->isVisible = false; }},
    {"and shown again", [](Screen& s) { s.icons[0]->isVisible = true; }},
    {"an icon comes to the front over its neighbour", [](Screen& s) {
         // Brings the two centres from 132 to 72 pixels apart before the order changes, so that
         // the pictures meet and the new order can show.
         s.icons[1]->x -= 60;
         s.icons[1]->toFront();
     }},
    {"the background goes to the back of nothing (no change)", [](Screen& s) { s.background.toBack(); }},
    {"the button goes to the back, under the background", [](Screen& s) { s.button.toBack(); }},
    {"and to the front again", [](Screen& s) { s.button.toFront(); }},
    {"alpha changes", [](Screen& s) { s.light.alpha = 0.35, s.icons[4]->alpha = 0.5; }},
    {"a scaled icon throbs, frame after frame", [](Screen& s) {
         Image& icon = *s.icons[4];
         // Starting from 1, the four frames give 1.04, 1.08, 1.12 and then 1.03. The last one
         // shrinks the icon, so the ring it no longer covers has to be repainted as well.
         icon.xScale = icon.yScale = icon.xScale > 1.1 ? 1.03 : icon.xScale + 0.04;
     }, 4},
    {"scaled icons on a zigzag across the reels throb together", [](Screen& s) {
         // Icons 0 and 2 are in the upper row at x = -264 and 0, icons 6 and 8 in the lower one at
         // -132 and 132, so each is a diagonal neighbour of the next.
         for (int i : {0, 6, 2, 8}) {
             Image& icon = *s.icons[static_cast<size_t>(i)];
             icon.xScale = icon.yScale = icon.xScale > 1.1 ? 1.03 : icon.xScale + 0.04;
         }
     }, 4},
    {"the credits count up", [](Screen& s) { s.credits.setText("12,345,678"); }},
    {"the credits shorten", [](Screen& s) { s.credits.setText("9"); }},
    {"a winning line shows", [](Screen& s) { s.winLine.isVisible = true; }},
    {"the icons on it light up", [](Screen& s) {
         s.icons[5]->filter.kind = Filter::Kind::Brightness, s.icons[5]->filter.intensity = 0.4;
     }},
    {"the line changes colour", [](Screen& s) { s.winLine.setStrokeColor(0.2f, 0.4f, 1); }},
    {"sparks burst", [](Screen& s) { s.sparks->isVisible = true, s.sparks->update(0.2); }},
    {"sparks fly", [](Screen& s) { s.sparks->update(0.1); }},
    {"sparks fly on", [](Screen& s) { s.sparks->update(0.3); }},
    {"an overlay comes over the machine", [](Screen& s) { s.showOverlay(); }},
    {"the machine changes under the overlay", [](Screen& s) {
         // The sheet above is only 60% opaque, so the machine shows through it: a change down here
         // means blending the sheet and whatever covers that spot again.
         s.credits.setText("500"), s.icons[6]->y -= 20, s.sparks->update(0.1);
     }},
    {"the overlay's title changes", [](Screen& s) {
         // The cast is unchecked and holds because showOverlay() gives this id to a Text.
         static_cast<Text*>(s.overlay->findById("title"))->setText("LEVEL 2");
     }},
    {"the overlay's badge rotates and scales", [](Screen& s) {
         DisplayObject* b = s.overlay->findById("badge");
         b->rotation = 17, b->xScale = 1.6, b->yScale = 1.3;
     }},
    {"the badge spins on, frame after frame", [](Screen& s) { s.overlay->findById("badge")->rotation += 7; },
     12, true},
    {"the sparks fly under the overlay as the badge spins", [](Screen& s) {
         s.sparks->update(0.05), s.overlay->findById("badge")->rotation += 7;
     }, 6, true},
    {"the dim darkens, and a bar on whole pixels moves under it", [](Screen& s) {
         s.overlay->findById("dim")->fill = Paint::solid({0.05f, 0, 0.1f, 0.7f});
         // Must stay the machine's newest child, since the next step reaches it through
         // children().back(). Centred on 100 and 60 wide, it runs from 70 to 130, with no edge on
         // a fraction of a pixel.
         newRect(s.machine, 100, 1000, 60, 20).setFillColor(0.3f, 0.8f, 1, 0.75f);
     }},
    {"the bar moves a pixel under the dim", [](Screen& s) {
         s.machine.children().back()->x += 1;
     }},
    {"the overlay fades", [](Screen& s) { s.overlay->alpha = 0.5; }},
    {"the overlay goes", [](Screen& s) {
         s.overlay->removeSelf();
         // Cleared in the same step that takes the overlay out of the tree, so that no pointer to
         // a removed object is left behind.
         s.overlay = nullptr;
         s.stage.flushRemoved();
     }},
    {"a full-screen advert covers everything", [](Screen& s) {
         Group& advert = newGroup(s.stage.root());
         advert.id = "advert";
         newRect(advert, 360, 640, 720, 1280).setFillColor(0.1f, 0.1f, 0.15f);
         newText(advert, "Test Ad", 360, 300, "Body", 30);
     }},
    {"the machine changes under the advert", [](Screen& s) {
         // All of this lies under the advert, so the test expects no pixel to be repainted now.
         // The changes must still appear in the next step, when the advert goes.
         s.credits.setText("77"), s.icons[2]->y += 15, s.sparks->update(0.1);
     }},
    {"the advert goes", [](Screen& s) {
         s.stage.root().findById("advert")->removeSelf();
         s.stage.flushRemoved();
     }},
    {"an icon is removed", [](Screen& s) {
         s.icons[7]->removeSelf();
         // Keeps the list free of the removed icon. The icons after it move down one index, which
         // any step added below has to allow for.
         s.icons.erase(s.icons.begin() + 7);
         s.stage.flushRemoved();
     }},
    {"the poster moves a little, under the reels' corner", [](Screen& s) { s.poster.y += 190.5; }},
    {"the whole machine moves", [](Screen& s) { s.machine.y += 3; }},
};

// The window's canvas as a surface of our own (how a window is drawn without a GPU), or as a target
// texture of SDL's renderer named in SDL_RENDER_DRIVER (how one is drawn on a GPU; here SDL's software
// renderer stands in).
class DamageRepaint : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // Has to come before the video subsystem starts, because SDL picks its driver then.
        ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        for (const char* p : {"photo.png", "arrow.png", "sheet.png", "reference_scene.png"})
            rendertest::fs::copy_file(rendertest::kFixtures + "/" + p, dir.path / p);
        rendertest::writeFontsFolder(dir.path / "fonts", R"({"Body": "DejaVuSans.ttf"})",
                                     {{"DejaVuSans.ttf", "DejaVuSans.ttf"}});
        assets = std::make_unique<rendertest::TestAssets>(dir.path);
    }
    void TearDown() override {
        // Hints hold for the whole process, so without this the renderer chosen here would carry
        // over into the tests that follow.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Declared before the assets, so the folder is destroyed after the object that was built on
    // it.
    TempDir dir;
    std::unique_ptr<rendertest::TestAssets> assets;
};

// An empty result means there is no surface or its pixels are not four bytes wide. Callers must
// rule that out, since two empty results compare equal.
std::vector<uint32_t> windowPixels(SDL_Window* w) {
    SDL_Surface* s = SDL_GetWindowSurface(w);
    if (!s || s->format->BytesPerPixel != 4) return {};
    std::vector<uint32_t> out(static_cast<size_t>(s->w) * s->h);
    // Copied row by row, because a surface's pitch may be larger than its width times four and the
    // padding must not enter the comparison.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * s->w], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return out;
}

// One Screen is changed step by step and drawn from the same tree by three renderers, so a
// difference in pixels can only come from how each one paints. Every frame is checked, not just
// the last, because a stale area could be painted over by a later step.
TEST_P(DamageRepaint, EveryStepLooksAsAWholeRepaintDrawsIt) {
    // SDL reads this hint when a renderer is created, so it is set before the renderers are made.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
    // Not the canvas's shape, so the window scales it and has bars.
    SDL_Window* partWindow = SDL_CreateWindow("part", 0, 0, 613, 1000, 0);
    // The same size as the first window, so their pixels compare one to one. Fitted to the height,
    // the canvas is scaled by 1000 / 1280 to 562.5 pixels wide, so edges of repainted areas can
    // fall between window pixels.
    SDL_Window* wholeWindow = SDL_CreateWindow("whole", 0, 0, 613, 1000, 0);
    ASSERT_NE(partWindow, nullptr);
    ASSERT_NE(wholeWindow, nullptr);
    {
        // The inner block ends the renderers before the windows they draw into are destroyed.
        auto part = SdlRenderer::forWindow(partWindow, assets->assets);
        auto whole = SdlRenderer::forWindow(wholeWindow, assets->assets);
        auto offscreen = SdlRenderer::offscreen(assets->assets);  // a canvas drawn whole, without a window
        ASSERT_NE(part, nullptr);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(offscreen, nullptr);
        FreeTypeTextMeasurer measurer(part->fonts());
        // Declared after the renderers and the measurer, so the stage is destroyed before what it
        // points to.
        Screen s;
        s.stage.setPictureSizes(&assets->assets);
        s.stage.setTextMeasurer(&measurer);
        int index = 0;
        for (const Step& step : kSteps)
          for (int frame = 0; frame < step.frames; ++frame) {
            step.apply(s);
            // Both counters run on from frame to frame, so each check works on the difference
            // across this one draw.
            const uint64_t repaintedBefore = part->pixelsRepainted(), keptBefore = part->framesOverKeptCanvas();
            part->draw(s.stage.root());
            if (step.keeps && frame == step.frames - 1 && !*GetParam()) {
                EXPECT_EQ(part->framesOverKeptCanvas(), keptBefore + 1) << step.name;
            }
            // The limit is 92,160 pixels; the reels' box alone is 660 * 420 = 277,200, so
            // repainting it whole would fail.
            if (std::string(step.name) == "a scaled icon throbs, frame after frame") {
                // Its neighbours' pictures touch it but do not reach into its area: not the reels whole.
                EXPECT_LT(part->pixelsRepainted() - repaintedBefore, 720u * 1280 / 10);
            }
            if (std::string(step.name) == "scaled icons on a zigzag across the reels throb together") {
                // Each icon grows over its neighbours and the areas meet across the reels; drawn by
                // ourselves, the copies are cut wherever an area ends, so no more than the icons' own
                // boxes (on the damage's grid) is repainted, not the reels whole.
                if (!*GetParam()) {
                    // At the largest scale, 1.12, an icon is about 148 by 157 pixels, and 160 *
                    // 168 is allowed for each. Four make 107,520, well under the 277,200 of the
                    // reels.
                    EXPECT_LT(part->pixelsRepainted() - repaintedBefore, 4u * 160 * 168);
                }
            }
            if (std::string(step.name) == "the credits count up") {  // a small area, not the canvas
                EXPECT_LT(part->pixelsRepainted() - repaintedBefore, 720u * 1280 / 10);
            }
            // Forces the reference to start afresh at each frame; otherwise it would repaint by
            // damage too and could share the very mistake being looked for.
            whole->invalidate();
            whole->draw(s.stage.root());
            if (std::string(step.name) == "the machine changes under the advert") {
                EXPECT_EQ(part->pixelsRepainted(), repaintedBefore) << "nothing under a cover is repainted";
            }
            if (std::string(step.name) == "nothing") {
                EXPECT_EQ(part->pixelsRepainted(), repaintedBefore) << "an unchanged frame repaints nothing";
            }
            const auto partCanvas = part->canvasPixels(), wholeCanvas = whole->canvasPixels();
            // Two empty canvases would give no differing pixels and pass.
            ASSERT_FALSE(partCanvas.empty());
            size_t differing = 0;
            for (size_t i = 0; i < partCanvas.size(); ++i) differing += partCanvas[i] != wholeCanvas[i];
            EXPECT_EQ(differing, 0u) << "canvas pixels after step " << index << ": " << step.name;
            // A third canvas, because a fault common to both window renderers would not show when
            // they are compared with each other.
            offscreen->draw(s.stage.root());
            EXPECT_TRUE(offscreen->canvasPixels() == partCanvas)
                << "canvas pixels after step " << index << " against an offscreen canvas: " << step.name;
            const auto partShown = windowPixels(partWindow), wholeShown = windowPixels(wholeWindow);
            ASSERT_FALSE(partShown.empty());
            EXPECT_TRUE(partShown == wholeShown) << "window pixels after step " << index << ": " << step.name;
            // Counts frames, not steps: the first throbbing step takes 12 to 15 and the second 16
            // to 19, so "the credits count up" is reported as 20.
            ++index;
          }
        s.stage.setTextMeasurer(nullptr);
    }
    SDL_DestroyWindow(partWindow);
    SDL_DestroyWindow(wholeWindow);
}

INSTANTIATE_TEST_SUITE_P(Canvas, DamageRepaint, ::testing::Values("", "software"), [](const auto& info) {
    // The parameter itself cannot serve as a test name, as one of the two is empty.
    return std::string(*info.param ? "RendererTexture" : "OwnSurface");
});

// --- the damage between two lists of draws

RenderMesh quad(double x, double y, double w, double h, Color c = {1, 1, 1, 1}) {
    RenderMesh m;
    // With an identity transform the corners are canvas positions, so even a move of a quarter
    // pixel changes the mesh.
    addTexturedQuad(m, {x, y, x + w, y + h}, {0, 0, 1, 1}, Paint::solid(c), 1, Transform{});
    return m;
}

struct Draw {
    double x, y, w, h;
    // Stands for the picture's identity: the case with another picture in the same place changes
    // nothing but this.
    uint64_t serial = 1;
    float red = 1;
    PixelRect clip{0, 0, 720, 1280};
};

DrawList listOf(const std::vector<Draw>& draws) {
    DrawList l;
    for (const Draw& d : draws) {
        // The box is rounded outwards, widened by one pixel on each side and then cut to the clip.
        // A draw from 100 to 140 gets 99 to 141, which on the 16-pixel grid becomes 96 to 144, the
        // {96, 96, 48, 48} of many cases below.
        const int x0 = static_cast<int>(std::floor(d.x)) - 1, y0 = static_cast<int>(std::floor(d.y)) - 1;
        const PixelRect box = PixelRect{x0, y0, static_cast<int>(std::ceil(d.x + d.w)) + 1 - x0,
                                        static_cast<int>(std::ceil(d.y + d.h)) + 1 - y0}
                                  .intersect(d.clip);
        l.add(quad(d.x, d.y, d.w, d.h, {d.red, 1, 1, 1}), nullptr, nullptr, d.serial, false, d.clip, box);
    }
    return l;
}

struct DamageCase {
    const char* name;
    std::vector<Draw> before, after;
    // Compared index by index, so the order in which damageBetween() returns its rectangles
    // matters too.
    std::vector<PixelRect> expected;  // on the 16-pixel grid
};

// The last one shows what the margin does: its top at 1200 is on the grid, but its box starts at
// 1199 and so takes in the row from 1184. That gives 1184 to 1232, a height of 48.
const Draw kA{100, 100, 40, 40}, kB{120, 120, 40, 40}, kFar{600, 1200, 20, 20};

std::vector<Draw> row(int n) {
    std::vector<Draw> out;
    // Boxes are 12 wide with their margins and 14 apart, so neighbours never touch. Serials from
    // 100 up keep the draws distinct from each other and from kA, which has serial 1.
    for (int i = 0; i < n; ++i) out.push_back({10.0 + i * 14, 400, 10, 10, static_cast<uint64_t>(100 + i)});
    return out;
}

// In the swap case the expected area is the whole of kA's box on the grid, which takes in the
// overlap from 119 to 141. In the last case the new draw covers about 78% of the canvas, and one
// rectangle for all of it is expected.
const DamageCase kDamageCases[] = {
    {"the same draws", {kA, kB}, {kA, kB}, {}},
    {"nothing drawn either time", {}, {}, {}},
    {"a draw moves: where it was and where it is", {kA}, {{300, 100, 40, 40}}, {{96, 96, 48, 48}, {288, 96, 64, 48}}},
    {"a draw appears", {kA}, {kA, kFar}, {{592, 1184, 32, 48}}},
    {"a draw goes", {kA, kFar}, {kA}, {{592, 1184, 32, 48}}},
    {"two overlapping draws swap places: their overlap", {kA, kB, kFar}, {kB, kA, kFar}, {{96, 96, 48, 48}}},
    {"another picture in the same place", {kA}, {{100, 100, 40, 40, 2}}, {{96, 96, 48, 48}}},
    {"another colour", {kA}, {{100, 100, 40, 40, 1, 0.5f}}, {{96, 96, 48, 48}}},
    {"the same draw under another clip", {kA}, {{100, 100, 40, 40, 1, 1, {0, 0, 120, 1280}}}, {{96, 96, 48, 48}}},
    {"a draw outside the canvas", {kA}, {kA, {800, 100, 40, 40}}, {}},
    {"a sub-pixel move", {kA}, {{100.25, 100, 40, 40}}, {{96, 96, 48, 48}}},
    {"most of the canvas: all of it", {kA}, {kA, {0, 0, 720, 1000}}, {{0, 0, 720, 1280}}},
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, CoversWhatChangedAndLittleElse) {
    const DamageCase& c = GetParam();
    const auto got = damageBetween(listOf(c.before), listOf(c.after), {0, 0, 720, 1280}, 16, 64);
    // Stops here on a mismatch, since the loop indexes both lists by the size of one.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, c.expected[i].x) << i;
        EXPECT_EQ(got[i].y, c.expected[i].y) << i;
        EXPECT_EQ(got[i].w, c.expected[i].w) << i;
        EXPECT_EQ(got[i].h, c.expected[i].h) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Damage, ::testing::ValuesIn(kDamageCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

// Tests pixel by pixel, so a box may be covered by several rectangles together. Right and bottom
// edges are exclusive, and an empty box counts as covered.
bool covered(const std::vector<PixelRect>& rects, const PixelRect& box) {
    for (int y = box.y; y < box.bottom(); ++y)
        for (int x = box.x; x < box.right(); ++x) {
            bool in = false;
            for (const PixelRect& r : rects) in = in || (x >= r.x && x < r.right() && y >= r.y && y < r.bottom());
            if (!in) return false;
        }
    return true;
}

// A draw sent from the end of a long list to its start repaints its own box, not the whole row it
// passed over.
TEST(DamageOrder, ADrawSentToTheBackRepaintsOnlyItself) {
    // Compared place by place, all 41 draws would differ, as each one in the row shifts by one.
    // The row sits at y = 400, clear of kA, so damage there would show up as a wrong rectangle.
    std::vector<Draw> before = row(40), after = before;
    before.push_back(kA);
    after.insert(after.begin(), kA);
    const auto got = damageBetween(listOf(before), listOf(after), {0, 0, 720, 1280}, 16, 64);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (PixelRect{96, 96, 48, 48}));
}

// Many scattered changes (confetti): never more rectangles than asked for, every changed box covered.
TEST(DamageOrder, ScatteredChangesBecomeAFewRectanglesCoveringThemAll) {
    std::vector<Draw> before, after;
    Random random(11);
    for (int i = 0; i < 120; ++i) {
        const double x = random.uniformReal() * 700, y = random.uniformReal() * 1260;
        before.push_back({x, y, 12, 12, static_cast<uint64_t>(i + 1)});
        // Keeps its serial, so this is the same picture moved by (5, 7), which changes both its
        // old box and its new one.
        after.push_back({x + 5, y + 7, 12, 12, static_cast<uint64_t>(i + 1)});
    }
    // 240 boxes against a limit of 24, so areas have to be merged.
    const auto got = damageBetween(listOf(before), listOf(after), {0, 0, 720, 1280}, 16, 24);
    EXPECT_LE(got.size(), 24u);
    EXPECT_FALSE(got.empty());
    // Both lists count: the old places must be cleared and the new ones drawn.
    for (const auto& list : {listOf(before), listOf(after)})
        for (const DrawCommand& c : list.commands()) EXPECT_TRUE(covered(got, c.box));
}

}  // namespace
