/*
 * Checks a table of named colours and the two lookups built over it. The table itself is tested
 * first, for size, channel range and spelling, and then chosen entries are fetched through
 * findColor as whole numbers. The same kind of names then go through newColor, which gives
 * fractions of 255. Last come the names that both lookups must refuse with an empty result.
 */
#include "utilities/Colors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace slots {
namespace {

TEST(ColorsTest, TableHoldsTheCss3Keywords) {
    const auto table = colorTable();
    ASSERT_EQ(table.size(), 147u);
    // A set drops repeats, so 147 names here at the end, beside 147 rows, proves that no name
    // stands twice in the table.
    std::set<std::string_view> names;
    for (const auto& c : table) {
        names.insert(c.name);
        for (int v : c.rgb) {
            EXPECT_GE(v, 0) << c.name;
            EXPECT_LE(v, 255) << c.name;
        }
        EXPECT_EQ(std::string(c.name).find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ -"), std::string::npos);
    }
    EXPECT_EQ(names.size(), 147u);
}

TEST(ColorsTest, ExactValues) {
    struct Case {
        const char* name;
        std::array<int, 3> rgb;
    };
    // The keywords where CSS differs from the X11 list, both grey spellings, and a spread of others.
    const Case cases[] = {
        {"darkblue", {0, 0, 139}},
        {"green", {0, 128, 0}},
        {"lime", {0, 255, 0}},
        {"gray", {128, 128, 128}},
        {"grey", {128, 128, 128}},
        {"maroon", {128, 0, 0}},
        {"purple", {128, 0, 128}},
        {"darkslategrey", {47, 79, 79}},
        {"lightgoldenrodyellow", {250, 250, 210}},
        {"aliceblue", {240, 248, 255}},
        {"yellowgreen", {154, 205, 50}},
        {"crimson", {220, 20, 60}},
        {"mediumvioletred", {199, 21, 133}},
        {"black", {0, 0, 0}},
        {"white", {255, 255, 255}},
        {"cyan", {0, 255, 255}},
        {"aqua", {0, 255, 255}},
        {"gold", {255, 215, 0}},
    };
    for (const auto& c : cases) {
        const auto rgb = findColor(c.name);
        // Stops the test on an empty result, since the next line dereferences it.
        ASSERT_TRUE(rgb.has_value()) << c.name;
        EXPECT_EQ(*rgb, c.rgb) << c.name;
    }
}

TEST(ColorsTest, NewColorGivesFractions) {
    const auto blue = newColor("darkblue");
    ASSERT_TRUE(blue.has_value());
    EXPECT_DOUBLE_EQ((*blue)[0], 0.0);
    EXPECT_DOUBLE_EQ((*blue)[1], 0.0);
    // A channel is divided by 255, so 139 gives about 0.545 and 255 gives exactly 1.0; that is why
    // white can be compared with plain equality below.
    EXPECT_DOUBLE_EQ((*blue)[2], 139.0 / 255.0);
    const auto white = newColor("white");
    ASSERT_TRUE(white.has_value());
    EXPECT_EQ(*white, (ColorFractions{1.0, 1.0, 1.0}));
}

TEST(ColorsTest, UnknownNamesFail) {
    // rebeccapurple is a later keyword; lookups never fold case or trim.
    for (const char* name :
         {"rebeccapurple", "Red", "RED", " red", "red ", "", "dark blue", "#ff0000", "redd"}) {
        EXPECT_FALSE(findColor(name).has_value()) << name;
        EXPECT_FALSE(newColor(name).has_value()) << name;
    }
    // Shows that "red" itself is known, so "Red", " red" and "redd" above fail for their spelling
    // and not for want of an entry.
    EXPECT_TRUE(newColor("red").has_value());
}

}  // namespace
}  // namespace slots
