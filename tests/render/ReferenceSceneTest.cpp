// Draws a fixed scene with one or more of every kind of object and compares it with the committed
// picture tests/fixtures/render/reference_scene.png. After a deliberate change to how things are
// drawn, regenerate the reference with
//     SLOTS_UPDATE_RENDER_REFERENCE=1 ctest --test-dir <build> -R ReferenceScene
// then look at the new picture before committing it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/display/Display.h"
#include "engine/display/Stage.h"
#include "engine/render/FreeTypeTextMeasurer.h"
#include "engine/render/SdlRenderer.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using namespace engine;
using rendertest::kFixtures;

// The regenerating run writes this file and the comparison loads it, so both go through this one
// name.
const std::string kReference = kFixtures + "/reference_scene.png";

// Positions, sizes and colours are all fixed numbers, so two runs build the same tree. The sky has
// to go in first: centred at (360, 640) and 720 x 1280 in size, it covers the canvas and would
// hide whatever was added before it.
void buildScene(Group& root) {
    auto& sky = newRect(root, 360, 640, 720, 1280);
    sky.fill = Paint::vertical({0.05f, 0.05f, 0.3f, 1}, {0.35f, 0.05f, 0.35f, 1});

    auto& panel = newRoundedRect(root, 360, 150, 600, 200, 30);
    panel.fill = Paint::solid({0.1f, 0.1f, 0.1f, 0.8f});
    panel.strokeWidth = 6;
    panel.setStrokeColor(0.95f, 0.75f, 0.2f);

    auto& title = newText(root, "BIG WIN", 360, 110, "Title Bold", 72, 0, TextAlign::Center);
    title.fill = Paint::vertical({1, 1, 1, 1}, {0.93f, 0.6f, 0.1f, 1});
    title.emboss = true;
    title.embossShadow = {0, 0, 0, 0.9f};
    auto& body = newText(root, "Spin the reels and collect coins every four hours", 360, 195, "Body", 26, 500,
                         TextAlign::Center);
    body.setFillColor(0.85f, 0.85f, 0.85f);

    auto& sun = newCircle(root, 160, 420, 110);
    sun.fill = Paint::radial({1, 1, 0.8f, 1}, {0.9f, 0.2f, 0.1f, 1});
    sun.strokeWidth = 4;
    sun.setStrokeColor(1, 1, 1, 0.7f);

    // Anchored at its left middle, the arrow turns and stretches about (430, 420). The small cyan
    // circle sits on that same point, so a wrong pivot shows as the arrow coming away from its
    // dot.
    auto& arrow = newImage(root, "arrow.png", 430, 420);
    arrow.anchorX = 0;
    arrow.anchorY = 0.5;
    arrow.rotation = 30;
    arrow.xScale = 3;
    arrow.yScale = 1.5;
    auto& pivot = newCircle(root, 430, 420, 5);
    pivot.setFillColor(0, 1, 1);

    // Frames count from 1. At scale 1.5 a 32 pixel frame is 48 wide, and the centres at x = 480,
    // 540, 600 and 660 leave 12 pixel gaps between them.
    auto sheet = ImageSheet::grid("sheet.png", 32, 32, 4, 128);
    for (int i = 1; i <= 4; ++i) {
        auto& frame = newSheetImage(root, sheet, i);
        frame.x = 420 + 60 * i, frame.y = 620;
        frame.xScale = frame.yScale = 1.5;
    }
    auto& photo = newImageRect(root, "photo.jpg", 192, 128);
    photo.x = 150, photo.y = 640;

    // A window onto a bigger picture, with a nested window that only shows their overlap.
    auto& window = newContainer(root, 300, 200);
    window.x = 200, window.y = 880;
    auto& inside = newCircle(window, 60, 0, 150);
    inside.fill = Paint::vertical({0.2f, 0.8f, 0.3f, 1}, {0.0f, 0.3f, 0.1f, 1});
    auto& spot = newContainer(window, 120, 120);
    // Positions inside the window start from its centre at (200, 880), which puts this box on the
    // window's bottom right corner at (350, 980). Of its 120 x 120 pixels just the 60 x 60 overlap
    // may show, although the fill below is far larger than both.
    spot.x = 150, spot.y = 100;
    auto& spotFill = newRect(spot, 0, 0, 400, 400);
    spotFill.setFillColor(1, 0.4f, 0.7f);
    auto& turned = newRoundedRect(root, 560, 880, 180, 90, 20);
    turned.rotation = -20;
    // With no fill the stroke is drawn alone, so the sky must show through the middle of the
    // turned shape.
    turned.fill = Paint::none();
    turned.strokeWidth = 8;
    turned.setStrokeColor(0.3f, 0.8f, 1);

    auto& path = newLine(root, 40, 1060, 200, 1000);
    path.append(360, 1080);
    path.append(520, 1000);
    path.append(680, 1060);
    path.strokeWidth = 6;
    path.setStrokeColor(1, 0.9f, 0.3f);

    auto& faded = newGroup(root);
    faded.alpha = 0.5;
    auto& veil = newRect(faded, 360, 1180, 600, 80);
    veil.setFillColor(1, 1, 1);
    // The right edge of the label is at 680 while the veil ends at 660. The half alpha inherited
    // from the group is therefore compared over both the veil and the bare sky.
    auto& label = newText(faded, "half seen", 680, 1180, "Body", 40, 0, TextAlign::Right);
    label.anchorX = 1;
    label.setFillColor(0, 0, 0);

    auto& blurred = newImage(root, "arrow.png", 80, 1180);
    blurred.filter = Filter::verticalBlur(8, 4);
    auto& lit = newCircle(root, 640, 420, 40);
    lit.setFillColor(0.2f, 0.2f, 0.8f);
    lit.filter = Filter::brightness(0.6);
}

// Two measures, because each misses what the other sees. A slight tint over the whole canvas
// raises the mean but puts no pixel over 40, while 1% of the pixels off by 100 gives a mean of
// just 1 and is caught by the fraction.
struct Difference {
    double meanPerChannel = 0;
    double fractionOff = 0;  // pixels with any channel off by more than 40
};

// Both pictures must have the same, non-zero size: the loop takes its length from the first and
// indexes the second with it. Alpha, the fourth byte of each pixel, is left out.
Difference compare(const rendertest::Picture& a, const rendertest::Picture& b) {
    Difference d;
    double total = 0;
    size_t off = 0;
    const size_t pixels = static_cast<size_t>(a.width) * a.height;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int delta = std::abs(int(a.bytes[4 * i + c]) - int(b.bytes[4 * i + c]));
            total += delta;
            worst = std::max(worst, delta);
        }
        // The comparison adds 0 or 1, so a pixel counts once however many of its channels are off.
        // A worst delta of 40 does not count, 41 does.
        off += worst > 40;
    }
    d.meanPerChannel = total / (3.0 * pixels);
    d.fractionOff = double(off) / pixels;
    return d;
}

TEST(ReferenceScene, MatchesTheCommittedPicture) {
    // No fonts folder in the fixtures: every name uses the system font, whatever ships with the game.
    rendertest::TestAssets fixtures(kFixtures);
    auto renderer = SdlRenderer::offscreen(fixtures.assets);
    ASSERT_NE(renderer, nullptr);
    // Measuring with the renderer's own fonts keeps the laid out text in step with the glyphs
    // drawn. It is declared after the renderer so that it is destroyed before it.
    FreeTypeTextMeasurer measurer(renderer->fonts());
    {
        Stage stage;
        stage.setPictureSizes(&fixtures.assets);
        stage.setTextMeasurer(&measurer);
        buildScene(stage.root());
        renderer->draw(stage.root());
    }

    // Being set is what counts, not the value: even 0 rewrites the picture. The run then reports
    // itself skipped, since nothing was compared.
    if (std::getenv("SLOTS_UPDATE_RENDER_REFERENCE")) {
        ASSERT_TRUE(renderer->capturePng(kReference));
        GTEST_SKIP() << "reference written to " << kReference;
    }
    const auto got = rendertest::capture(*renderer);
    rendertest::Picture want;
    ASSERT_TRUE(want.load(kReference)) << "missing " << kReference;
    // These must stop the test before compare() indexes both pictures. A failed capture comes back
    // as 0 x 0 and is caught here too.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    const Difference d = compare(got, want);
    // Rounding differences are allowed: every channel off by one gives a mean of 1 and passes. The
    // second limit is under 1% of the pixels, about 9216 on a 720 x 1280 canvas.
    EXPECT_LT(d.meanPerChannel, 2.0);
    EXPECT_LT(d.fractionOff, 0.01);
}

}  // namespace
