#include "machine/math/Spin.h"

#include <cstring>

#include "machine/math/DrawLoop.h"

namespace slots {

namespace {

// What the landing left for the rest of the spin.
struct Landed {
    LandingCounts counts;
    int scatterIcons = 0;
};

// The spin after the landing: scored at the stop without a spreading wild, else after its orbs.
// `keys`, when given, are the landed grid's column keys in two words; otherwise they are in
// out.lines.columnKeys (for models scored by masks).
void finishSpin(const SpinModel& model, engine::Random& random, double betAmount, const Landed& landed,
                const CompactKeys* keys, SpinState& out) {
    out.scatterIcons = landed.scatterIcons;
    out.landed = landed.counts;
    out.hadSpreadingWild = out.landed.orbs > 0;
    out.orbs.orbsSent = out.orbs.bonusBadges = 0;
    out.orbs.minigameLanded = false;
    out.orbs.targets.clear();
    if (!out.hadSpreadingWild) {
        // Scored at the stop; the landing effects come 250 ms later and cannot change the win.
        if (keys)
            scoreLinesByKeyWords(model, out.grid, *keys, out.lines);
        else if (model.scoredByMasks)
            scoreLinesByMasks(model, out.grid, out.lines.columnKeys.data(), out.lines);
        else
            scoreLinesByWalking(model, out.grid, out.lines);
        out.bonusIcons = 0;
    } else {
        drawLandingEffects(out.grid, out.firstDrawing);
        resolveOrbs(out.grid, random, out.firstDrawing, out.orbs);
        out.bonusIcons = out.firstDrawing.bonusBadges + out.orbs.bonusBadges;
        checkWinningPaylines(model, out.grid, out.lines);
    }
    out.totalSpinWinnings = getPaylineWinnings(out.lines.winningPaylines, betAmount, out.bonusIcons);
    out.minigameLanded = out.landed.minigameLanded || out.orbs.minigameLanded;
    out.diamondIcons = out.landed.diamondIcons;
    out.diamondChests = out.landed.diamondChests;
}

// The landing of a grid of kRows × kColumns ≤ 16 positions, unrolled, after the draw: lays every
// position, puts its column key in a word and adds its counts, with nothing read back but the ids
// just drawn. The same grid, keys and counts as landAndSummarize.
template <int kRows, int kColumns>
struct SmallGrid {
    static_assert(kRows * kColumns <= 16);
    static constexpr uint64_t kTall = uint64_t{0xFF} << (8 * kTallByte);

    const uint8_t* ids;  // result row 1 (the bottom row) first
    const SmallLanding* byId;
    GridCell* cells;          // top row first
    uint64_t lo = 0, hi = 0;  // the column keys (CompactKeys)
    uint64_t lanes = 0;

    uint8_t idAt(int v, int c) const { return ids[(kRows - 1 - v) * kColumns + c]; }
    void putKey(int k, uint64_t key) { (k < 8 ? lo : hi) |= key << (8 * (k & 7)); }

    void land() {
#pragma GCC unroll 16
        for (int v = 0; v < kRows; ++v)
#pragma GCC unroll 16
            for (int c = 0; c < kColumns; ++c) {
                const SmallLanding& fed = byId[idAt(v, c)];
                cells[v * kColumns + c] = fed.cell;
                // A tall icon in the bottom row covers nothing.
                lanes += v == kRows - 1 ? fed.lanes & ~kTall : fed.lanes;
                putKey(c * kRows + v, fed.key);
            }
        if (lanes & kTall) coverTallIcons();
    }

    // The rule of TallIcons.h without a branch per row: going down a column, a row is covered while
    // the last tall icon seen still has rows to cover, and otherwise may start a tall icon of its
    // own. A covered row shows and counts as the icon covering it (its scatter counts as fed in).
    [[gnu::noinline]] void coverTallIcons() {
        uint64_t clear = 0;  // the key bytes rewritten
        uint64_t clearHi = 0, keysLo = 0, keysHi = 0;
#pragma GCC unroll 16
        for (int c = 0; c < kColumns; ++c) {
            unsigned shown = idAt(0, c);
            int rest = byId[shown].rowsTall - 1;
#pragma GCC unroll 16
            for (int v = 1; v < kRows; ++v) {
                const unsigned id = idAt(v, c);
                const bool covered = rest > 0;
                shown = covered ? shown : id;
                rest = covered ? rest - 1 : byId[id].rowsTall - 1;
                const SmallLanding& by = byId[shown];
                GridCell& cell = cells[v * kColumns + c];
                cell = by.cell;
                cell.covered = covered;
                lanes += (by.lanes & kSmallLandingBytes) - (byId[id].lanes & kSmallLandingBytes);
                const int k = c * kRows + v;
                (k < 8 ? clear : clearHi) |= uint64_t{0xFF} << (8 * (k & 7));
                (k < 8 ? keysLo : keysHi) |= static_cast<uint64_t>(by.key) << (8 * (k & 7));
            }
        }
        lo = (lo & ~clear) | keysLo;
        hi = (hi & ~clearHi) | keysHi;
    }
};

// The spins of every day (no hook, nothing scripted, every column through its marked table) on a
// grid of up to 16 positions: the draw of getReelColumns, the landing unrolled, the keys handed to
// the scoring in registers.
template <int kRows, int kColumns>
void playSmall(const SpinModel& model, engine::Random& random, double betAmount, SpinState& out) {
    out.reelCombos.resize(kRows, kColumns);
    out.grid.resize(kRows, kColumns);
    uint8_t* ids = out.reelCombos.mutableIds();
    detail::drawMarkedRows<kRows, kColumns>(model, random, ids, [](int, int, unsigned) {});
    SmallGrid<kRows, kColumns> grid{ids, model.smallLanding.data(), out.grid.data()};
    grid.land();
    const CompactKeys keys{grid.lo, grid.hi};
    std::memcpy(out.lines.columnKeys.data(), &keys, sizeof keys);
    auto lane = [&grid](SmallLane at) { return static_cast<int>(grid.lanes >> (8 * at) & 0xFF); };
    Landed landed;
    landed.counts.bonusBadges = lane(kBonusByte);
    landed.counts.orbs = lane(kOrbByte);
    landed.counts.diamondIcons = lane(kDiamondByte);
    landed.counts.diamondChests = lane(kChestByte);
    landed.counts.minigameLanded = lane(kMinigameByte) > 0;
    landed.scatterIcons = lane(kScatterByte);
    finishSpin(model, random, betAmount, landed, &keys, out);
}

}  // namespace

DebugHooks playSpin(const SpinModel& model, engine::Random& random, DebugHooks hooks, double betAmount,
                    SpinState& out) {
    if (!hooks.any() && !random.hasScript() && model.allColumnsMarked && model.scoredByMasks &&
        !model.linesThroughColumn.empty()) {
        if (model.rows == 3 && model.columns == 5)
            return playSmall<3, 5>(model, random, betAmount, out), hooks;
        if (model.rows == 3 && model.columns == 3)
            return playSmall<3, 3>(model, random, betAmount, out), hooks;
        if (model.rows == 4 && model.columns == 4)
            return playSmall<4, 4>(model, random, betAmount, out), hooks;
    }
    hooks = getReelColumns(model, random, hooks, out.reelCombos);
    const LandedSummary summary =
        landAndSummarize(model, out.reelCombos, out.grid, out.lines.columnKeys.data());
    Landed landed;
    landed.counts = unpackLandingCounts(summary.countLanes);
    landed.scatterIcons = summary.scatterIcons;
    finishSpin(model, random, betAmount, landed, nullptr, out);
    return hooks;
}

}  // namespace slots
