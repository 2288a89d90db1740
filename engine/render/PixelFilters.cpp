/*
 * Smears RGBA pictures vertically and turns them into white silhouettes, both in place. The blur
 * takes its weights from blurKernel and handles one column at a time, first copying it out
 * premultiplied, because every result needs neighbours in their unblurred state. Rows are found
 * through pitch, in bytes, so they may be padded.
 */
#include "engine/render/PixelFilters.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<float> blurKernel(double size, double sigma) {
    // A size of 2.5 rounds to radius 3 and gives 7 weights. Below 0.5 the kernel is a single
    // weight of 1, and blurVertical leaves the picture untouched.
    const int radius = std::clamp(static_cast<int>(std::lround(size)), 0, 256);
    std::vector<float> k(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = sigma > 0 ? std::exp(-(i * i) / (2 * sigma * sigma)) : 1.0;
        k[i + radius] = static_cast<float>(w);
        sum += w;
    }
    for (auto& w : k) w = static_cast<float>(w / sum);
    return k;
}

void blurVertical(uint8_t* pixels, int width, int height, int pitch, double size, double sigma) {
    const auto k = blurKernel(size, sigma);
    const int radius = static_cast<int>(k.size() / 2);
    if (radius == 0 || width <= 0 || height <= 0) return;
    std::vector<float> column(4 * static_cast<size_t>(height));  // premultiplied r, g, b and a
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* p = pixels + y * pitch + 4 * x;
            const float a = p[3] / 255.0f;
            column[4 * y] = p[0] * a, column[4 * y + 1] = p[1] * a, column[4 * y + 2] = p[2] * a;
            column[4 * y + 3] = p[3];
        }
        for (int y = 0; y < height; ++y) {
            float acc[4] = {0, 0, 0, 0};
            for (int i = -radius; i <= radius; ++i) {
                const int sy = y + i;
                // The skipped weight is not shared out among the rest, so edges fade: with a flat
                // kernel of radius 1, the top row of an opaque column drops to alpha 170.
                if (sy < 0 || sy >= height) continue;
                const float w = k[i + radius];
                for (int c = 0; c < 4; ++c) acc[c] += w * column[4 * sy + c];
            }
            uint8_t* p = pixels + y * pitch + 4 * x;
            // Dividing by the blurred alpha turns the premultiplied sums back into straight
            // colour.
            const float a = acc[3] / 255.0f;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(a > 0 ? std::clamp(std::lround(acc[c] / a), 0L, 255L) : 0);
            p[3] = static_cast<uint8_t>(std::clamp(std::lround(acc[3]), 0L, 255L));
        }
    }
}

void whitenKeepAlpha(uint8_t* pixels, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + y * pitch;
        for (int x = 0; x < width; ++x) row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
    }
}

}  // namespace engine
