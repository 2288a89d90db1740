#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/render/PixelFilters.h"

namespace {

using namespace engine;

TEST(PixelFilters, KernelIsNormalisedAndPeaksInTheMiddle) {
    for (auto [size, sigma] : {std::pair{4.0, 2.0}, {8.0, 128.0}, {3.0, 0.0}, {0.0, 1.0}}) {
        const auto k = blurKernel(size, sigma);
        EXPECT_EQ(k.size(), 2 * static_cast<size_t>(size) + 1);
        EXPECT_NEAR(std::accumulate(k.begin(), k.end(), 0.0), 1.0, 1e-5);
        EXPECT_GE(k[k.size() / 2], k.front());
    }
}

TEST(PixelFilters, VerticalBlurSpreadsAlongYOnly) {
    const int w = 5, h = 21;
    std::vector<uint8_t> px(w * h * 4, 0);
    auto at = [&](int x, int y) { return &px[(y * w + x) * 4]; };
    // One opaque red pixel in the middle of a transparent picture.
    uint8_t* centre = at(2, 10);
    centre[0] = 255, centre[3] = 255;
    blurVertical(px.data(), w, h, w * 4, 4, 2);
    int alphaSum = 0;
    for (int y = 0; y < h; ++y) {
        alphaSum += at(2, y)[3];
        for (int x : {0, 1, 3, 4}) EXPECT_EQ(at(x, y)[3], 0) << x << "," << y;  // no sideways smear
        if (at(2, y)[3] > 0) {
            // Colour stays red however faint: transparent neighbours do not darken it.
            EXPECT_EQ(at(2, y)[0], 255);
            EXPECT_EQ(at(2, y)[1], 0);
        }
    }
    EXPECT_NEAR(alphaSum, 255, 5);
    EXPECT_GT(at(2, 6)[3], 0);  // reached 4 pixels up
    EXPECT_EQ(at(2, 5)[3], 0);  // but no further
    EXPECT_EQ(at(2, 9)[3], at(2, 11)[3]);
}

TEST(PixelFilters, WhitenKeepsTheShape) {
    std::vector<uint8_t> px = {10, 20, 30, 0, 200, 100, 0, 128};
    whitenKeepAlpha(px.data(), 2, 1, 8);
    EXPECT_EQ(px, (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 128}));
}

}  // namespace
