// The minigames drawn by the real renderer, for what only pixels show: which texts run into the
// artwork beside them.
#include <gtest/gtest.h>

#include "app/Screens.h"
#include "engine/render/SdlRenderer.h"
#include "minigames/Minigames.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/scenes/RenderedPopupFixture.h"

namespace {

using namespace popuptest;

struct MinigameScreenshot : RenderedPopupFixture {
    MinigameScreenshot() { slots::registerMinigames(rt.scenes(), app); }
    rendertest::Picture shoot() {
        renderer->draw(rt.stage().root());
        return rendertest::capture(*renderer);
    }
    engine::DisplayObject* find(const std::string& id) { return rt.stage().root().findById(id); }
    // Pixels of the box [x0, x1) x [y0, y1) that differ between two pictures.
    static int changed(const rendertest::Picture& a, const rendertest::Picture& b, int x0, int y0, int x1,
                       int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const rendertest::Rgba p = a.at(x, y), q = b.at(x, y);
                n += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
            }
        return n;
    }
};

TEST_F(MinigameScreenshot, TheSelectCardWinLeavesThePanelsWinTagClear) {
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(rt.scenes().showOverlay(slots::screens::minigame("select_card"), {.isModal = true}));
    rt.settle();
    rt.advance(3500);  // dealt: the cards lie in their slots, well below the panel
    auto* win = dynamic_cast<engine::Text*>(find("selectCardWin"));
    auto* panel = find("selectCardWinBg");
    ASSERT_TRUE(win && panel);
    // The tag is the top 37 rows of the panel's picture, over its middle 146 columns.
    const engine::Bounds b = panel->contentBounds();
    const int top = static_cast<int>(b.yMin), middle = static_cast<int>((b.xMin + b.xMax) / 2);
    for (const char* shown : {"0", "8,888", "88,888"}) {
        win->setText(shown);
        win->isVisible = true;
        const rendertest::Picture with = shoot();
        win->isVisible = false;
        const rendertest::Picture without = shoot();
        EXPECT_EQ(changed(with, without, middle - 73, top, middle + 73, top + 37), 0) << shown;
        // ... and the digits are drawn, on the panel below the tag.
        EXPECT_GT(changed(with, without, middle - 73, top + 37, middle + 73, static_cast<int>(b.yMax)), 100)
            << shown;
    }
}

}  // namespace
