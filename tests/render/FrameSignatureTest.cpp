#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/FramePacer.h"
#include "engine/render/FrameSignature.h"

namespace {

using namespace engine;

// A little of everything the painter draws, nested, so that a change anywhere in it is seen.
struct Scene {
    Random random{5};
    Group root;
    Group& layer = newGroup(root);
    Container& box = newContainer(layer, 300, 200);
    Rect& rect = newRect(box, 10, 10, 50, 40);
    RoundedRect& rounded = newRoundedRect(layer, 200, 300, 80, 30, 6);
    Circle& circle = newCircle(layer, 400, 400, 25);
    Line& line = newLine(layer, 0, 0, 100, 100);
    Image& image = newImage(layer, "images/a.png");
    SheetImage& sheet = newSheetImage(layer, ImageSheet::grid("images/sheet.png", 10, 10, 4, 40), 1);
    Text& text = newText(layer, "1,000", 360, 100, "Bebas Neue", 40);
    ParticleEmitter& emitter = layer.insert(std::make_unique<ParticleEmitter>(sparks(), random));
    Group& hidden = newGroup(root);
    Rect& hiddenRect = newRect(hidden, 0, 0, 10, 10);

    Scene() {
        image.setWidth(64), image.setHeight(64);
        hidden.isVisible = false;
        emitter.update(0.1);  // a few live particles
    }
    static ParticleDescription sparks() {
        ParticleDescription d;
        d.maxParticles = 20, d.duration = -1, d.particleLifespan = 2, d.speed = 50;
        d.startColor = {1, 1, 1, 1}, d.finishColor = {1, 0, 0, 1};
        d.startParticleSize = 8, d.finishParticleSize = 2;
        d.texturePath = "images/spark.png";
        return d;
    }
};

struct Change {
    const char* name;
    std::function<void(Scene&)> apply;
};

class FrameSignatureChange : public ::testing::TestWithParam<Change> {};

// Every property the painter reads, on every kind of object, is part of what a frame shows.
TEST_P(FrameSignatureChange, IsSeen) {
    Scene s;
    FrameSignature sig;
    EXPECT_TRUE(sig.update(s.root)) << "the first frame is always new";
    EXPECT_FALSE(sig.update(s.root)) << "nothing changed";
    GetParam().apply(s);
    EXPECT_TRUE(sig.update(s.root));
    EXPECT_FALSE(sig.update(s.root)) << "the change is the new normal";
}

INSTANTIATE_TEST_SUITE_P(
    EveryDrawnProperty, FrameSignatureChange,
    ::testing::Values(Change{"x", [](Scene& s) { s.rect.x += 0.25; }},
                      Change{"y", [](Scene& s) { s.circle.y -= 1; }},
                      Change{"anchor", [](Scene& s) { s.image.anchorX = 0; }},
                      Change{"scale", [](Scene& s) { s.layer.xScale = 1.01; }},
                      Change{"rotation", [](Scene& s) { s.rounded.rotation = 3; }},
                      Change{"alpha", [](Scene& s) { s.text.alpha = 0.5; }},
                      Change{"hidden", [](Scene& s) { s.sheet.isVisible = false; }},
                      Change{"shown", [](Scene& s) { s.hidden.isVisible = true; }},
                      Change{"fill", [](Scene& s) { s.rect.setFillColor(1, 0, 0); }},
                      Change{"gradient",
                             [](Scene& s) {
                                 s.text.fill = Paint::vertical({1, 1, 0, 1}, {1, 1, 1, 1});
                             }},
                      Change{"stroke", [](Scene& s) { s.circle.strokeWidth = 2; }},
                      Change{"strokeColour", [](Scene& s) { s.line.setStrokeColor(0, 1, 0); }},
                      Change{"blur", [](Scene& s) { s.image.filter = Filter::verticalBlur(8, 3); }},
                      Change{"brightness", [](Scene& s) { s.rect.filter = Filter::brightness(0.3); }},
                      Change{"size", [](Scene& s) { s.rect.setWidth(51); }},
                      Change{"containerSize", [](Scene& s) { s.box.setHeight(150); }},
                      Change{"cornerRadius", [](Scene& s) { s.rounded.cornerRadius = 8; }},
                      Change{"radius", [](Scene& s) { s.circle.radius = 26; }},
                      Change{"linePoint", [](Scene& s) { s.line.append(200, 50); }},
                      Change{"picture", [](Scene& s) { s.image.path = "images/b.png"; }},
                      Change{"sheetFrame", [](Scene& s) { s.sheet.setFrame(2); }},
                      Change{"text", [](Scene& s) { s.text.setText("1,001"); }},
                      Change{"font", [](Scene& s) { s.text.setFont("ChunkFive Ex"); }},
                      Change{"textSize", [](Scene& s) { s.text.setSize(41); }},
                      Change{"wrap", [](Scene& s) { s.text.setWrapWidth(200); }},
                      Change{"align", [](Scene& s) { s.text.align = TextAlign::Right; }},
                      Change{"emboss", [](Scene& s) { s.text.emboss = true; }},
                      Change{"particleStep", [](Scene& s) { s.emitter.update(1.0 / 60); }},
                      Change{"particlePicture", [](Scene& s) { s.emitter.texturePath = "images/star.png"; }},
                      Change{"added", [](Scene& s) { newRect(s.box, 0, 0, 5, 5); }},
                      Change{"removed", [](Scene& s) { s.circle.removeSelf(); }},
                      Change{"reordered", [](Scene& s) { s.rounded.toFront(); }},
                      Change{"moved", [](Scene& s) { s.layer.insert(s.rect.detach()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameSignature, HiddenObjectsAndInvalidation) {
    Scene s;
    FrameSignature sig;
    sig.update(s.root);
    // What is not drawn does not change the frame: a hidden subtree, or one faded out completely.
    s.hiddenRect.x = 300, s.hiddenRect.setFillColor(0, 0, 1);
    EXPECT_FALSE(sig.update(s.root));
    s.box.alpha = 0;
    EXPECT_TRUE(sig.update(s.root));
    s.rect.x = 40;
    EXPECT_FALSE(sig.update(s.root));
    // The window lost its pixels: the next frame is drawn though nothing moved.
    sig.invalidate();
    EXPECT_TRUE(sig.update(s.root));
    EXPECT_FALSE(sig.update(s.root));
}

struct PacerCase {
    const char* name;
    double period;
    // Frames as (start, end, presented with vsync) and the start the pacer gives the next one.
    std::vector<std::tuple<double, double, bool, double>> frames;
};

class FramePacerCase : public ::testing::TestWithParam<PacerCase> {};

TEST_P(FramePacerCase, SchedulesTheNextFrame) {
    FramePacer pacer(GetParam().period);
    int i = 0;
    for (auto [start, end, vsync, next] : GetParam().frames)
        EXPECT_NEAR(pacer.nextFrameAt(start, end, vsync), next, 1e-9) << "frame " << i++;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacerCase,
    ::testing::Values(
        // Idle frames: a steady cadence from the first frame, a late wake-up not carried forward.
        PacerCase{"IdleKeepsTheCadence", 10, {{0, 1, false, 10}, {10.4, 11, false, 20}, {20, 21, false, 30}}},
        // A present that waited for the display's refresh paces the frame: begin again at once, never
        // sleeping on top of it; an idle frame after it carries on from there.
        PacerCase{"VsyncThatWaited",
                  10,
                  {{0, 1, false, 10}, {10, 20, true, 19.5}, {20, 30, true, 29.5}, {30, 31, false, 39.5}}},
        // A vsync flag the driver ignores returns at once: the margin still holds the rate.
        PacerCase{"VsyncThatDidNotWait", 10, {{0, 1, true, 9.5}, {9.5, 10.5, true, 19}}},
        // A slow frame is not a vsync wait: without vsync the next still waits for its time.
        PacerCase{"SlowFramesKeepTheRate", 10, {{0, 8, false, 10}, {10, 18, false, 20}, {20, 28, false, 30}}},
        // A stall longer than a frame restarts the schedule instead of bursting the missed frames.
        PacerCase{"StallRestarts", 10, {{0, 1, false, 10}, {10, 45, false, 45}, {45, 46, false, 55}}},
        // A frame a little late is followed at once, to keep the rate.
        PacerCase{
            "SlightlyLateCatchesUp", 10, {{0, 1, false, 10}, {10, 25, false, 20}, {25, 26, false, 30}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacer, PeriodFollowsTheDisplay) {
    EXPECT_DOUBLE_EQ(FramePacer::periodForRefreshRate(60), 1000.0 / 60);
    EXPECT_DOUBLE_EQ(FramePacer::periodForRefreshRate(144), 1000.0 / 144);
    EXPECT_DOUBLE_EQ(FramePacer::periodForRefreshRate(0), 1000.0 / 60);  // unknown
    EXPECT_DOUBLE_EQ(FramePacer::periodForRefreshRate(1), 1000.0 / 60);
}

}  // namespace
