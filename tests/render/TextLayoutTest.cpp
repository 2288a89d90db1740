#include <gtest/gtest.h>

#include "engine/render/TextLayout.h"

namespace {

using namespace engine;

// Every character 10 units wide: easy to reason about.
double tenEach(const std::string& s) {
    return 10.0 * s.size();
}

std::vector<std::string> lines(const TextBlock& b) {
    std::vector<std::string> out;
    for (auto& l : b.lines) out.push_back(l.text);
    return out;
}

TEST(TextLayout, WrapsGreedilyAtSpaces) {
    struct Case {
        std::string text;
        double wrap;
        std::vector<std::string> expected;
    } cases[] = {
        {"one two three", 0, {"one two three"}},
        {"one two three", 70, {"one two", "three"}},
        {"one two three", 130, {"one two three"}},
        {"one   two", 200, {"one two"}},                        // runs of spaces collapse when wrapping
        {"a\nb c", 0, {"a", "b c"}},                            // newlines always break
        {"a\n\nb", 50, {"a", "", "b"}},                         // empty paragraphs keep their line
        {"extraordinary word", 50, {"extraordinary", "word"}},  // a long word is not broken
        {"PAY -      ", 0, {"PAY -      "}},                    // unwrapped text keeps its padding
        {"", 0, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines(layoutText(c.text, c.wrap, 12, tenEach)), c.expected) << c.text;
}

TEST(TextLayout, BlockSizeIsWrapWidthOrWidestLine) {
    const TextBlock plain = layoutText("ab\nabcd", 0, 12, tenEach);
    EXPECT_EQ(plain.width, 40);
    EXPECT_EQ(plain.height, 24);
    const TextBlock wrapped = layoutText("ab abcd", 50, 12, tenEach);
    EXPECT_EQ(wrapped.width, 50);
    EXPECT_EQ(wrapped.widestLine, 40);
    EXPECT_EQ(wrapped.height, 24);
}

TEST(TextLayout, AlignmentOffsets) {
    EXPECT_EQ(alignedOffset(TextAlign::Left, 100, 40), 0);
    EXPECT_EQ(alignedOffset(TextAlign::Center, 100, 40), 30);
    EXPECT_EQ(alignedOffset(TextAlign::Right, 100, 40), 60);
    EXPECT_EQ(alignedOffset(TextAlign::Right, 100, 130), -30);  // overflowing line sticks out left
}

}  // namespace
