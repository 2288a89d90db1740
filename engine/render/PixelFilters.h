#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// Pixel work on 8-bit RGBA buffers (bytes R, G, B, A in memory), done once when a texture is made.

// Gaussian weights for offsets -radius..radius, summing to 1; radius = round(size), sigma <= 0 is flat.
std::vector<float> blurKernel(double size, double sigma);
// Smears the picture along y with the kernel. Colours are weighted by alpha so transparent
// neighbours do not darken the edges; pixels beyond the picture count as transparent.
void blurVertical(uint8_t* pixels, int width, int height, int pitch, double size, double sigma);
// Every pixel white, alpha kept: the shape of a picture, for lifting it towards white.
void whitenKeepAlpha(uint8_t* pixels, int width, int height, int pitch);

}  // namespace engine
