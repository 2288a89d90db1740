// Emitters drawn offscreen with the shipped descriptions and pictures. The starburst is compared
// with the committed picture tests/particles/reference/starburst.png. After a deliberate change to
// how particles move or are drawn, regenerate it with
//     SLOTS_UPDATE_PARTICLE_REFERENCE=1 ctest --test-dir <build> -R ParticleRender
// and look at it before committing. SLOTS_PARTICLE_PREVIEW=<folder> also writes pictures of the
// other shipped emitters over a dark backdrop, for judging them by eye.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/display/Display.h"
#include "engine/particles/EmitterTicks.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/platform/Files.h"
#include "engine/render/SdlRenderer.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

const std::string kReference = std::string(SLOTS_SOURCE_DIR) + "/tests/particles/reference/starburst.png";

using rendertest::Picture;
using Rgb = rendertest::Rgba;

class ParticleRender : public ::testing::Test {
  protected:
    void SetUp() override {
        renderer = SdlRenderer::offscreen(assets);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        root.removeAll();
        root.flushRemoved();
        fs::remove_all(scratch);
    }
    ParticleEmitter& add(Group& parent, const std::string& path, double x, double y) {
        const auto r = loadParticleDescription(files, path);
        EXPECT_TRUE(r) << r.error;
        auto& e = parent.insert(std::make_unique<ParticleEmitter>(*r.description, random));
        e.x = x, e.y = y;
        return e;
    }
    void backdrop(float r, float g, float b) { newRect(root, 360, 640, 720, 1280).setFillColor(r, g, b); }
    static void run(ParticleEmitter& e, double seconds) {
        for (int i = 0, n = int(std::lround(seconds * 60)); i < n; ++i) e.update(1.0 / 60);
    }
    Picture draw(const std::string& previewName = {}) {
        renderer->draw(root);
        fs::create_directories(scratch);
        const std::string file = (scratch / "shot.png").string();
        Picture p;
        if (renderer->capturePng(file)) p.load(file);
        if (const char* dir = std::getenv("SLOTS_PARTICLE_PREVIEW"); dir && !previewName.empty())
            renderer->capturePng(std::string(dir) + "/" + previewName + ".png");
        return p;
    }

    fs::path scratch = fs::temp_directory_path() / ("particle-render-" + std::to_string(::getpid()));
    ScratchFiles files{SLOTS_RESOURCES_DIR};
    Assets assets{files, {}, "no-fonts"};  // no table: no text is drawn here
    Random random{7};
    std::unique_ptr<SdlRenderer> renderer;
    Group root;
};

TEST_F(ParticleRender, StarburstMatchesTheCommittedPicture) {
    backdrop(0.06f, 0.03f, 0.12f);
    auto& burst = add(root, "images/particles/starburst.json", 360, 640);
    burst.xScale = burst.yScale = 1.2;
    run(burst, 1.5);
    ASSERT_EQ(burst.particleCount(), 3u);
    const Picture got = draw("starburst");
    ASSERT_EQ(got.width, 720);
    if (std::getenv("SLOTS_UPDATE_PARTICLE_REFERENCE")) {
        fs::create_directories(fs::path(kReference).parent_path());
        ASSERT_TRUE(renderer->capturePng(kReference));
        GTEST_SKIP() << "reference written to " << kReference;
    }
    Picture want;
    ASSERT_TRUE(want.load(kReference)) << "missing " << kReference;
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    double total = 0;
    size_t off = 0;
    for (size_t i = 0; i < got.bytes.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int delta = std::abs(int(got.bytes[i + c]) - int(want.bytes[i + c]));
            total += delta, worst = std::max(worst, delta);
        }
        off += worst > 40;
    }
    const double pixels = got.bytes.size() / 4.0;
    EXPECT_LT(total / (3 * pixels), 2.0);
    EXPECT_LT(off / pixels, 0.01);
}

TEST_F(ParticleRender, RainFallsFromTheTop) {
    backdrop(0.02f, 0.02f, 0.05f);
    auto& rain = add(root, "images/particles/rain.json", 360, 90);
    run(rain, 3);
    const Picture p = draw("rain");
    const int dark = p.at(360, 40).sum();
    auto litIn = [&](int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) lit += p.at(x, y).sum() > dark + 60;
        return lit;
    };
    // Nothing above the emitter; drops in every band below it, on both sides of the screen.
    EXPECT_EQ(litIn(0, 0, 720, 60), 0);
    for (int band = 0; band < 4; ++band) {
        const int y0 = 150 + band * 280;
        EXPECT_GT(litIn(0, y0, 360, y0 + 280), 30) << "left, band at " << y0;
        EXPECT_GT(litIn(360, y0, 720, y0 + 280), 30) << "right, band at " << y0;
    }
    // The drops are streaks: taller than wide, as the picture is.
    int tallest = 0;
    for (int x = 0; x < 720; ++x)
        for (int y = 100, run = 0; y < 1280; ++y)
            tallest = std::max(tallest, run = p.at(x, y).sum() > dark + 60 ? run + 1 : 0);
    EXPECT_GT(tallest, 15);
}

// Steps until the emitter's first particle is born; it then sits at its birth place.
const Particle& firstParticle(ParticleEmitter& e) {
    e.setMaxParticles(1);
    for (int i = 0; i < 600 && e.particleCount() == 0; ++i) e.update(1.0 / 60);
    EXPECT_EQ(e.particleCount(), 1u);
    return e.particles()[0];
}

TEST_F(ParticleRender, EveryShippedEmitterDrawsAroundItsSource) {
    // A sheet of every shipped description, each in its cell, as the game uses them.
    const char* shipped[] = {
        "images/particles/wild-particle.json",   "images/particles/bonus-particle.json",
        "images/particles/scatter-icon.json",    "images/particles/timer.json",
        "images/particles/dollar-particle.json", "images/particles/level-up.json",
        "minigames/wheel/images/winner.json",    "minigames/select_card/images/stars.json",
        "minigames/select_card/images/bomb.json"};
    backdrop(0.05f, 0.05f, 0.08f);
    const int dark = 13 + 13 + 20;
    std::vector<ParticleEmitter*> emitters;
    for (int i = 0; i < 9; ++i) {
        auto& cell = newContainer(root, 240, 426);
        cell.x = 120 + 240 * (i % 3), cell.y = 213 + 426 * (i / 3);
        auto& e = add(cell, shipped[i], 0, 0);
        e.xScale = e.yScale = 0.5;  // the big ones fit their cells
        emitters.push_back(&e);
    }
    for (int frame = 0; frame < 30; ++frame)
        for (auto* e : emitters) e->update(1.0 / 60);
    const Picture p = draw("shipped");
    for (int i = 0; i < 9; ++i) {
        const int cx = 120 + 240 * (i % 3), cy = 213 + 426 * (i / 3);
        int brightest = 0;
        for (int y = cy - 100; y < cy + 100; ++y)
            for (int x = cx - 100; x < cx + 100; ++x) brightest = std::max(brightest, p.at(x, y).sum());
        EXPECT_GT(brightest, dark + 150) << shipped[i];
        EXPECT_NEAR(p.at(cx - 115, cy - 205).sum(), dark, 3) << shipped[i] << ": its cell's corner";
    }
}

TEST_F(ParticleRender, AdditiveLightensWhereNormalBlendCovers) {
    // Over a mid-grey backdrop, added light is brighter than the backdrop; the bomb's smoke, normally
    // blended, replaces it with its own orange.
    backdrop(0.5f, 0.5f, 0.5f);
    auto& glow = add(root, "images/particles/wild-particle.json", 200, 640);
    auto& smoke = add(root, "minigames/select_card/images/bomb.json", 520, 640);
    ASSERT_TRUE(glow.additive());
    ASSERT_FALSE(smoke.additive());
    const Particle& g = firstParticle(glow);
    const Particle& s = firstParticle(smoke);
    const Picture p = draw();
    const Rgb grey = p.at(360, 100);
    const Rgb lit = p.at(int(200 + g.x), int(640 + g.y));
    EXPECT_GT(lit.sum(), grey.sum() + 60);
    const Rgb covered = p.at(int(520 + s.x), int(640 + s.y));
    EXPECT_GT(covered.r, grey.r + 30);
    EXPECT_LT(covered.b, grey.b - 30);
}

TEST_F(ParticleRender, AlphaMultipliesDownTheTreeAndAMissingPictureDrawsNothing) {
    backdrop(0, 0, 0);
    auto& faded = newGroup(root);
    faded.alpha = 0.5;
    auto& dim = add(faded, "minigames/select_card/images/bomb.json", 200, 640);
    auto& full = add(root, "minigames/select_card/images/bomb.json", 520, 640);
    auto& lost = add(root, "minigames/select_card/images/bomb.json", 360, 300);
    lost.texturePath = "images/particles/nothing-here.png";
    const Particle& a = firstParticle(dim);
    const Particle& b = firstParticle(full);
    firstParticle(lost);
    const Picture p = draw();
    const int dimmed = p.at(int(200 + a.x), int(640 + a.y)).sum();
    const int bright = p.at(int(520 + b.x), int(640 + b.y)).sum();
    EXPECT_GT(bright, 150);
    EXPECT_NEAR(dimmed, bright / 2.0, bright * 0.15);
    EXPECT_EQ(p.meanSum(300, 240, 420, 360), 0);  // the emitter without its picture
}

}  // namespace
