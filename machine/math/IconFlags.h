#pragma once
#include <cstdint>

namespace slots {

// Role flags of an icon's `special` record, as bits so a grid cell carries them in one word.
enum IconFlag : uint16_t {
    kWild = 1u << 0,
    kWildSpread = 1u << 1,
    kScatter = 1u << 2,
    kBonus = 1u << 3,
    kMinigame = 1u << 4,
    kRotateIcon = 1u << 5,
    kDiamonds = 1u << 6,
    kDiamondChest = 1u << 7,
    kShowIcon = 1u << 8,
    kSpecialRecord = 1u << 9,  // `special` is a record (perhaps empty) rather than "" for a plain icon
};

}  // namespace slots
