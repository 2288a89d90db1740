#pragma once

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// How a shape or a text is filled: nothing, one colour, a top-to-bottom gradient, or a radial one
// (c1 at the centre, c2 at the edge).
struct Paint {
    enum class Kind { None, Solid, VerticalGradient, RadialGradient };
    Kind kind = Kind::Solid;
    Color c1{1, 1, 1, 1};
    Color c2{1, 1, 1, 1};

    static Paint none() { return {Kind::None, {}, {}}; }
    static Paint solid(Color c) { return {Kind::Solid, c, c}; }
    static Paint vertical(Color top, Color bottom) { return {Kind::VerticalGradient, top, bottom}; }
    static Paint radial(Color inner, Color outer) { return {Kind::RadialGradient, inner, outer}; }
    bool operator==(const Paint&) const = default;
};

// A per-object filter. Vertical blur smears along y (the spinning reels); brightness lifts the colour
// towards white by `intensity` (0..1).
struct Filter {
    enum class Kind { None, VerticalBlur, Brightness };
    Kind kind = Kind::None;
    double blurSize = 0;
    double blurSigma = 0;
    double intensity = 0;

    static Filter none() { return {}; }
    static Filter verticalBlur(double size, double sigma) { return {Kind::VerticalBlur, size, sigma, 0}; }
    static Filter brightness(double intensity) { return {Kind::Brightness, 0, 0, intensity}; }
};

}  // namespace engine
