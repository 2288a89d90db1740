// Each popup drawn by the real renderer over the machine's background, as a player would see it.
// The pictures are written to <build>/tests/scenes/screens/ for a look; the checks below make sure
// the pieces landed where they belong.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/SdlRenderer.h"
#include "scenes/CoinExplode.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/scenes/RenderedPopupFixture.h"

using namespace popuptest;

namespace {

struct Screenshot : RenderedPopupFixture {
    rendertest::Picture shoot(const std::string& name) {
        const std::filesystem::path dir = SLOTS_SCREENS_DIR;
        std::filesystem::create_directories(dir);
        const std::string file = (dir / (name + ".png")).string();
        renderer->draw(rt.stage().root());
        EXPECT_TRUE(renderer->capturePng(file));
        rendertest::Picture p;
        EXPECT_TRUE(p.load(file));
        return p;
    }
    static int brightness(const rendertest::Rgba& c) { return c.r + c.g + c.b; }
};

TEST_F(Screenshot, FreeSpinPopup) {
    ASSERT_NE(renderer, nullptr);
    rendertest::Picture before = shoot("machine");
    open("scenes.freespins", slots::FreeSpinsParams{10});
    rt.advance(1200);
    rendertest::Picture p = shoot("free-spins");
    ASSERT_EQ(p.width, 720);
    // The machine shows through dimmed at the bottom, where nothing else is drawn.
    EXPECT_LT(brightness(p.at(360, 1250)), brightness(before.at(360, 1250)) * 3 / 4 + 10);
    // The digits stand where they are placed: "1" around x 130, "0" around x 320, both at y ~500.
    EXPECT_NE(brightness(p.at(130, 500)), brightness(before.at(130, 500)) / 2);
    EXPECT_NE(brightness(p.at(320, 500)), brightness(before.at(320, 500)) / 2);
}

TEST_F(Screenshot, FiveInRowPopup) {
    ASSERT_NE(renderer, nullptr);
    open("scenes.fiveinrow");
    rt.advance(1500);
    rendertest::Picture p = shoot("five-in-a-row");
    EXPECT_EQ(p.at(360, 512).a, 255);
}

TEST_F(Screenshot, CoinCelebration) {
    ASSERT_NE(renderer, nullptr);
    auto* ce = dynamic_cast<slots::CoinExplode*>(
        (open("scenes.coinexplode2", slots::CoinExplodeParams{5, 48750}), rt.scenes().overlay()));
    ASSERT_NE(ce, nullptr);
    rt.advance(2300);
    rendertest::Picture p = shoot("coin-celebration");
    EXPECT_GT(ce->sparklesFalling(), 30u);
    // The counter is drawn below the banner: gold pixels along its middle row.
    int gold = 0;
    for (int x = 100; x < 620; ++x) {
        const auto c = p.at(x, 735);
        gold += c.r > 220 && c.g > 140 && c.b < 120;
    }
    EXPECT_GT(gold, 20);
}

}  // namespace
