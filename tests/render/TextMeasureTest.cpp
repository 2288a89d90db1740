/*
 * Measures strings with FreeTypeTextMeasurer and mostly compares the results with one another, so
 * few exact sizes are written down. Each test makes a temporary folder, puts its assets over it
 * and hands a FontLibrary built on them to the measurer. Where a test needs a fonts folder, it is
 * written before the library is built, because the table's warnings are read straight after
 * construction.
 */
#include <gtest/gtest.h>

#include "engine/render/FontLibrary.h"
#include "engine/render/FreeTypeTextMeasurer.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using namespace engine;
using rendertest::TempDir;

TEST(TextMeasure, RealMetricsFollowTheGlyphs) {
    TempDir dir;  // no fonts.json: every name falls back to the system font
    rendertest::TestAssets assets(dir.path, "");
    FreeTypeTextMeasurer m(std::make_shared<FontLibrary>(assets.assets));
    const TextSize w = m.measure("WWWW", "Any Font", 40, 0);
    const TextSize i = m.measure("iiii", "Any Font", 40, 0);
    // A measurer that only counted characters would give both four-letter strings the same width
    // and fail here.
    EXPECT_GT(w.width, 2 * i.width);  // proportional font, not an estimate
    EXPECT_EQ(w.height, i.height);
    const TextSize big = m.measure("WWWW", "Any Font", 80, 0);
    // Four units of slack, since rounding or hinting can keep glyph metrics from doubling exactly
    // with the font size.
    EXPECT_NEAR(big.width, 2 * w.width, 4);
    EXPECT_NEAR(big.height, 2 * w.height, 4);
    EXPECT_EQ(m.measure("", "Any Font", 40, 0).width, 0);
}

TEST(TextMeasure, WrappingAddsLinesAndKeepsTheWrapWidth) {
    TempDir dir;
    rendertest::TestAssets assets(dir.path, "");
    FreeTypeTextMeasurer m(std::make_shared<FontLibrary>(assets.assets));
    const std::string text = "Collect your free coins every four hours and spin again";
    const TextSize one = m.measure(text, "x", 30, 0);
    const TextSize wrapped = m.measure(text, "x", 30, 300);
    EXPECT_EQ(wrapped.width, 300);
    // With wrap 0 and no newline in the text this is the height of exactly one line.
    const double lineHeight = one.height;
    EXPECT_GE(wrapped.height, 3 * lineHeight);
    EXPECT_EQ(std::fmod(wrapped.height, lineHeight), 0);
    TextBlock block;
    // Asserted, because with an unfilled block the loop below would pass without checking a line.
    ASSERT_TRUE(m.layout(text, "x", 30, 300, block));
    // Holds because no single word here is wider than 300; a longer word would be kept whole and
    // stick out.
    for (auto& line : block.lines) EXPECT_LE(line.width, 300) << line.text;
    EXPECT_EQ(block.lines.size() * lineHeight, wrapped.height);
}

TEST(TextMeasure, FontsTableNamesTheFiles) {
    TempDir dir;
    // The second name of each pair is the one the table refers to.
    rendertest::writeFontsFolder(dir.path, R"({"Fixture Mono": "mono.ttf", "Fixture Bold": "bold.ttf"})",
                                 {{"DejaVuSansMono.ttf", "mono.ttf"}, {"DejaVuSans-Bold.ttf", "bold.ttf"}});
    rendertest::TestAssets assets(dir.path, "");
    auto fonts = std::make_shared<FontLibrary>(assets.assets);
    EXPECT_TRUE(fonts->warnings().empty());
    FreeTypeTextMeasurer m(fonts);
    // Monospaced: every glyph the same advance.
    EXPECT_NEAR(m.measure("WWWW", "Fixture Mono", 40, 0).width,
                m.measure("iiii", "Fixture Mono", 40, 0).width, 2);
    // An unlisted name gets the proportional fallback, so the two widths must differ.
    EXPECT_NE(m.measure("WWWW", "Unknown", 40, 0).width, m.measure("iiii", "Unknown", 40, 0).width);
    // Bold is wider than the regular fallback.
    EXPECT_GT(m.measure("Spin to win", "Fixture Bold", 40, 0).width,
              m.measure("Spin to win", "Plain", 40, 0).width);
    EXPECT_EQ(fonts->fileFor("Fixture Mono"), "mono.ttf");  // a resource path, read through Files
}

TEST(TextMeasure, BadTablesAndMissingFilesFallBack) {
    // A fonts table and the number of warnings that loading it must give.
    struct Case {
        const char* json;
        size_t warnings;
    } cases[] = {
        {"not json at all", 1},
        {R"(["a list"])", 1},
        {R"({"Broken": "missing.ttf", "Number": 12})", 1},  // a missing file is only found on use
        {R"({"Escape": "../../etc/fonts.ttf", "Nested": "sub/a.ttf"})", 2},  // only plain names in the folder
    };
    for (const auto& c : cases) {
        TempDir dir;
        rendertest::writeFontsFolder(dir.path, c.json);
        rendertest::TestAssets assets(dir.path, ""), none("/nonexistent");
        auto fonts = std::make_shared<FontLibrary>(assets.assets);
        // Counted before anything is measured: in the third table only the number 12 has been
        // noticed, and missing.ttf has not been looked for yet.
        EXPECT_EQ(fonts->warnings().size(), c.warnings) << c.json;
        FreeTypeTextMeasurer m(fonts);
        // Has no fonts folder at all, so its widths are those of the plain fallback.
        FreeTypeTextMeasurer reference(std::make_shared<FontLibrary>(none.assets));
        // All four names are tried against every table; a name the table lacks must fall back as
        // well.
        for (const char* name : {"Broken", "Escape", "Nested", "Number"})
            EXPECT_EQ(m.measure("Jackpot", name, 30, 0).width,
                      reference.measure("Jackpot", "plain", 30, 0).width)
                << c.json << " " << name;
    }
}

TEST(TextMeasure, NoFontAtAllUsesTheEstimate) {
    TempDir dir;
    rendertest::TestAssets assets(dir.path, "");
    // Neither the empty folder nor the path in the second argument offers a font.
    FreeTypeTextMeasurer m(std::make_shared<FontLibrary>(assets.assets, "/nonexistent"));
    EstimateTextMeasurer estimate;
    const TextSize got = m.measure("Hello there", "x", 20, 0),
                   want = estimate.measure("Hello there", "x", 20, 0);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    TextBlock block;
    // Without a font layout reports failure, while measure above still answers with the estimate.
    EXPECT_FALSE(m.layout("Hello", "x", 20, 0, block));
}

}  // namespace
