#include "machine/math/LandingEffects.h"

#include <array>

namespace slots {

namespace {

// The first role that applies, in the order the drawing checks them.
constexpr LandingRole roleOf(uint16_t flags) {
    auto has = [flags](uint16_t f) { return (flags & f) != 0; };
    if (!has(kSpecialRecord)) return LandingRole::None;
    if (has(kWildSpread)) return LandingRole::Orb;
    const bool shown = has(kShowIcon);
    if (has(kWild) && shown) return LandingRole::WildBadge;
    if (has(kBonus) && shown) return LandingRole::BonusBadge;
    if (has(kMinigame) && has(kRotateIcon)) return LandingRole::MinigameTurn;
    if (has(kDiamonds | kDiamondChest)) return LandingRole::Diamonds;
    if (has(kScatter) && shown) return LandingRole::ScatterBadge;
    return LandingRole::None;
}

constexpr uint16_t kAllFlags = kSpecialRecord * 2 - 1;

// Every combination of flags, worked out once at compile time: the drawing runs after every orb.
constexpr std::array<LandingRole, kAllFlags + 1> kRoles = [] {
    std::array<LandingRole, kAllFlags + 1> roles{};
    for (uint16_t f = 0; f <= kAllFlags; ++f) roles[f] = roleOf(f);
    return roles;
}();

// The counts of a drawing, summed over the cells in one word: one 12-bit lane per count, which
// cannot overflow on a grid of at most 64 × 32 positions.
constexpr int kLaneBits = 12;
enum Lane { kBonusLane, kOrbLane, kDiamondLane, kChestLane, kMinigameLane };

constexpr std::array<uint64_t, kAllFlags + 1> kCountLanes = [] {
    std::array<uint64_t, kAllFlags + 1> lanes{};
    for (uint16_t f = 0; f <= kAllFlags; ++f) {
        const LandingRole role = kRoles[f];
        auto bit = [](bool on, Lane lane) { return static_cast<uint64_t>(on) << (lane * kLaneBits); };
        lanes[f] = bit(role == LandingRole::BonusBadge, kBonusLane) |
                   bit(role == LandingRole::Orb, kOrbLane) |
                   bit(role == LandingRole::Diamonds, kDiamondLane) |
                   bit(role == LandingRole::Diamonds && (f & kDiamondChest), kChestLane) |
                   bit(role == LandingRole::MinigameTurn, kMinigameLane);
    }
    return lanes;
}();

void unpack(uint64_t sum, LandingCounts& out) {
    auto lane = [sum](Lane l) {
        return static_cast<int>((sum >> (l * kLaneBits)) & ((1u << kLaneBits) - 1));
    };
    out.bonusBadges = lane(kBonusLane);
    out.orbs = lane(kOrbLane);
    out.diamondIcons = lane(kDiamondLane);
    out.diamondChests = lane(kChestLane);
    out.minigameLanded = lane(kMinigameLane) > 0;
}

}  // namespace

uint64_t landingCountLanes(uint16_t flags) {
    return kCountLanes[flags & kAllFlags];
}

LandingCounts unpackLandingCounts(uint64_t sum) {
    LandingCounts counts;
    unpack(sum, counts);
    return counts;
}

LandingRole landingRole(const GridCell& cell) {
    return kRoles[cell.flags & kAllFlags];
}

LandingCounts countLandingEffects(const Grid& grid) {
    uint64_t sum = 0;
    const GridCell* cells = grid.data();
    for (int p = 0; p < grid.positions(); ++p) sum += kCountLanes[cells[p].flags & kAllFlags];
    LandingCounts counts;
    unpack(sum, counts);
    return counts;
}

void drawLandingEffects(Grid& grid, LandingDrawing& out) {
    // Runs after every orb, so it works without branching on the roles, and the effects are
    // written in place into a buffer kept between drawings.
    const int rows = grid.rows();
    const int columns = grid.columns();
    if (out.buffer.size() != static_cast<size_t>(grid.positions())) out.buffer.resize(grid.positions());
    LandingEffect* effects = out.buffer.data();
    size_t n = 0;
    uint64_t sum = 0;
    GridCell* cells = grid.data();
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const int index = r * columns + c;
            GridCell& cell = cells[index];
            const unsigned flags = cell.flags & kAllFlags;
            const LandingRole role = kRoles[flags];
            const bool isDiamond = role == LandingRole::Diamonds;
            effects[n] = LandingEffect{index + 1, role, isDiamond && (flags & kDiamondChest) != 0};
            n += role != LandingRole::None;
            sum += kCountLanes[flags];
            // A diamond icon pays once: its special becomes an empty record.
            cell.flags = isDiamond ? uint16_t{kSpecialRecord} : cell.flags;
            cell.multiplier = isDiamond ? 0.0 : cell.multiplier;
        }
    }
    out.count = n;
    unpack(sum, out);
}

}  // namespace slots
