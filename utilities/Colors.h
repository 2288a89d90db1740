#pragma once
#include <array>
#include <optional>
#include <span>
#include <string_view>

// The named colours that machine files use (payline colours): the 147 CSS3 / SVG 1.1 keywords.
namespace slots {

struct NamedColor {
    std::string_view name;
    std::array<int, 3> rgb;  // red, green, blue, each 0 to 255
};

using ColorFractions = std::array<double, 3>;  // red, green, blue, each 0.0 to 1.0, as drawing takes them

std::span<const NamedColor> colorTable();                            // every keyword, sorted by name
std::optional<std::array<int, 3>> findColor(std::string_view name);  // exact, case-sensitive lookup
std::optional<ColorFractions> newColor(std::string_view name);       // table values / 255; empty if unknown

}  // namespace slots
