// The pay table laid out with the renderer's own font metrics, where faces differ in how tall a
// line is: nothing on it runs into its neighbours or under the close button.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/Screens.h"
#include "engine/render/SdlRenderer.h"
#include "scenes/PlayerScreens.h"
#include "tests/scenes/RenderedPopupFixture.h"

namespace {

using namespace popuptest;

struct PayTableLayout : RenderedPopupFixture {
    PayTableLayout() { slots::registerPlayerScreens(rt.scenes(), app); }
    std::vector<engine::Text*> texts(const std::string& idPrefix) {
        std::vector<engine::Text*> out;
        auto* table = dynamic_cast<engine::Group*>(rt.stage().root().findById("payTable"));
        if (!table) return out;
        for (size_t i = 0; i < table->numChildren(); ++i)
            if (auto* t = dynamic_cast<engine::Text*>(&table->child(i)); t && t->id.rfind(idPrefix, 0) == 0)
                out.push_back(t);
        return out;
    }
};

TEST_F(PayTableLayout, EveryAmountStandsOnItsLabelsLine) {
    ASSERT_NE(renderer, nullptr);
    open(slots::screens::kPayInfo);
    const auto labels = texts("payLabel"), amounts = texts("payAmount");
    ASSERT_FALSE(amounts.empty());
    ASSERT_EQ(labels.size(), amounts.size());
    // Each amount stands on its label's line whatever its face (the wild rows' amounts are in
    // another face than their labels, with taller lines): centred on it, not hanging below it
    // into the next line.
    bool otherFace = false;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const engine::Bounds a = amounts[i]->contentBounds(), l = labels[i]->contentBounds();
        EXPECT_NEAR((a.yMin + a.yMax) / 2, (l.yMin + l.yMax) / 2, 0.5) << amounts[i]->text();
        otherFace = otherFace || (amounts[i]->font() != labels[i]->font() && a.height() != l.height());
    }
    EXPECT_TRUE(otherFace);  // the case this is about is on the table
}

TEST_F(PayTableLayout, NoRulesTextRunsUnderTheCloseButton) {
    ASSERT_NE(renderer, nullptr);
    open(slots::screens::kPayInfo);
    const auto rules = texts("payRules");
    ASSERT_FALSE(rules.empty());
    // No rules text runs under the close button; the first of them lies beside it.
    auto* close = rt.stage().root().findById("payClose");
    ASSERT_NE(close, nullptr);
    const engine::Bounds x = close->contentBounds();
    bool beside = false;
    for (auto* r : rules) {
        const engine::Bounds b = r->contentBounds();
        EXPECT_FALSE(b.intersects(x)) << r->id;
        beside = beside || (b.yMin < x.yMax && b.yMax > x.yMin);
    }
    EXPECT_TRUE(beside);
}

}  // namespace
