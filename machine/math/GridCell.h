#pragma once
#include <cstdint>

#include "machine/math/IconFlags.h"

namespace slots {

// One visible position after the stop: the icon id and its `special`, which the landing effects
// and the orbs change during the spin (the id never changes).
struct GridCell {
    uint8_t value = 0;
    bool covered = false;  // hidden under a tall icon above it, holding that icon's value and special
    uint16_t flags = 0;
    double multiplier = 0;
    bool has(uint16_t flag) const { return (flags & flag) != 0; }
    bool isWild() const { return has(kWild); }
};

}  // namespace slots
