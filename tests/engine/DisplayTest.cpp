/*
 * Exercises the display tree with a plain Group as its root and no stage: order and removal,
 * tweens, bounds, text measuring, picture headers and sheet frames. Removal has two steps that the
 * tests keep apart: removeSelf empties the Refs at once, and flushRemoved later lets go of the
 * objects.
 */
#include <gtest/gtest.h>

#include "engine/core/Tweens.h"
#include "engine/display/Display.h"

using namespace engine;

TEST(DisplayTree, RefsTurnNullOnRemovalAndToFrontReorders) {
    Group root;
    Rect& a = newRect(root, 0, 0, 10, 10);
    Group& g = newGroup(root);
    Rect& inner = newRect(g, 0, 0, 5, 5);
    Ref<Rect> ra = &a;
    Ref<Rect> ri = &inner;
    // The front is the end of the child list and the back is index 0.
    a.toFront();
    EXPECT_EQ(&root.child(1), &a);
    a.toBack();
    EXPECT_EQ(&root.child(0), &a);
    g.removeSelf();  // takes its children with it
    EXPECT_FALSE(ri);
    EXPECT_TRUE(ra);
    EXPECT_EQ(root.numChildren(), 1u);
    root.flushRemoved();
    a.removeSelf();
    EXPECT_FALSE(ra);
    root.flushRemoved();
}

TEST(DisplayTree, TweenOfARemovedObjectEndsWithoutCompletion) {
    Group root;
    TweenManager tm;
    Rect& r = newRect(root, 0, 0, 10, 10);
    bool done = false;
    // The tween starts from the current values, x 0 and width 10. Halfway through its 100 ms, x is
    // 50 and the width is 10 + (50 - 10) / 2 = 30.
    tm.to(r, {.x = 100.0, .width = 50.0}, {.time = 100, .onComplete = [&] { done = true; }}, 0);
    tm.update(50);
    EXPECT_DOUBLE_EQ(r.x, 50);
    EXPECT_DOUBLE_EQ(r.width(), 30);
    r.removeSelf();
    // This is the moment the tween would have completed. It runs before the flush, so the tween
    // meets an object that is removed but not yet flushed.
    tm.update(100);
    root.flushRemoved();
    EXPECT_FALSE(done);
    EXPECT_EQ(tm.size(), 0u);
}

TEST(DisplayTree, ContentBoundsThroughAnchorsScaleAndNesting) {
    Group root;
    Group& g = newGroup(root);
    g.x = 100, g.y = 50, g.xScale = 2, g.yScale = 2;
    Rect& r = newRect(g, 10, 10, 20, 10);
    r.anchorX = 0, r.anchorY = 1;  // bottom-left corner at (10, 10)
    // Inside the group the rectangle spans x 10 to 30 and y 0 to 10. Doubled and moved by (100,
    // 50), that is 120 to 160 and 50 to 70.
    const Bounds b = r.contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 120);
    EXPECT_DOUBLE_EQ(b.yMin, 50);
    EXPECT_DOUBLE_EQ(b.xMax, 160);
    EXPECT_DOUBLE_EQ(b.yMax, 70);
    Container& c = newContainer(root, 100, 40);
    c.anchorX = 0, c.anchorY = 0;
    EXPECT_DOUBLE_EQ(c.clipBox().xMax, 100);
}

TEST(Text, EstimatedMeasureWrapsByWordsAndRemeasuresOnChange) {
    Group root;
    Text& t = newText(root, "Playing 25 Paylines, Good Luck!", 0, 0, "Bebas Neue", 20);
    const double oneLine = t.height();
    EXPECT_GT(t.width(), 100);
    t.setWrapWidth(120);
    // Once a wrap width is set, the width reported is that width and not the longest line's.
    EXPECT_DOUBLE_EQ(t.width(), 120);
    // Asks for two lines or more; the 1 leaves room for rounding.
    EXPECT_GT(t.height(), 2 * oneLine - 1);
    const double h = t.height();
    t.setText("OK");
    EXPECT_LT(t.height(), h);
}

TEST(Image, ReadsPngAndJpegSizesFromHeaders) {
    // a PNG signature and IHDR for 132 x 280
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,  0, 0, 13, 'I', 'H', 'D',
                                 'R',  0,   0,   0,   132,  0,    0,    1,    24, 8, 6, 0,  0,   0};
    // a JPEG with an APP0 segment then a baseline frame of 640 x 480
    const unsigned char jpg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8,
                                 0x01, 0xE0, 0x02, 0x80, 3, 0, 0, 0, 0,    0,    0, 0,  0};
    // The array has to come in by reference: passed by value it would decay to a pointer, and
    // sizeof would give the pointer's size.
    auto bytes = [](const auto& a) { return std::string(reinterpret_cast<const char*>(a), sizeof a); };
    // PNG stores width before height and a JPEG frame stores height before width, both high byte
    // first. The result is width then height for both.
    EXPECT_EQ(readImageSize(bytes(png)), std::make_pair(132, 280));
    EXPECT_EQ(readImageSize(bytes(jpg)), std::make_pair(640, 480));
    EXPECT_FALSE(readImageSize("not a picture at all, just text"));
    // 20 bytes reach the end of the PNG width but stop before the height.
    EXPECT_FALSE(readImageSize(bytes(png).substr(0, 20)));  // cut short
    // a JPEG whose first segment runs past the bytes there are: no frame to be found
    EXPECT_FALSE(readImageSize(std::string("\xFF\xD8\xFF\xE0\x01\x00", 6) + std::string(40, '\0')));
    EXPECT_FALSE(readImageSize(""));
    // Off-stage there is no one to ask for a picture's size: the image exists at 0 x 0.
    Group root;
    Image& none = newImage(root, "a.png", 10, 20);
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.x, 10);
}

TEST(ImageSheet, GridFramesAndFrameSwitching) {
    auto sheet = ImageSheet::grid("images/switch.png", 121, 64, 2, 121);
    ASSERT_EQ(sheet->frames.size(), 2u);
    // The frames vector counts from 0, while newSheetImage and setFrame count from 1. So index 1
    // here is frame 2, one frame height down.
    EXPECT_EQ(sheet->frames[1].y, 64);
    Group root;
    SheetImage& s = newSheetImage(root, sheet, 1);
    EXPECT_EQ(s.width(), 121);
    s.setFrame(2);
    EXPECT_EQ(s.frame(), 2);
    s.setFrame(3);  // out of range: ignored
    EXPECT_EQ(s.frame(), 2);
}
