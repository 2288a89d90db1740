#include "machine/math/Spin.h"

#include <cstring>

#include "machine/math/DrawLoop.h"
#include "machine/math/TallIcons.h"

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

// The tall icons of a fused landing: covers the rows below them and corrects the keys and the
// counts (a covered row counts as the icon covering it; the scatters count as fed in).
void coverTallIcons(const SpinModel& model, const uint8_t* ids, GridCell* cells, CompactKeys& keys,
                    uint64_t& lanes) {
    for (int c = 0; c < model.columns; ++c)
        detail::coverBelowTallIcons(
            model, ids, cells, c, [&](const IconLanding& fed, const IconLanding& hidden, int below) {
                lanes += (fed.smallLanes & kSmallLandingBytes) - (hidden.smallLanes & kSmallLandingBytes);
                keys.set(c * model.rows + below, fed.key);
            });
}

// The draw and the landing in one pass, for the spins of every day (no hook, nothing scripted,
// every column through its marked table) on a grid of kRows × kColumns ≤ 16 positions: each
// position is laid on the grid, its column key put in a word and its counts added as it is drawn,
// so nothing is read back. The same draw (DrawLoop.h), the same grid, keys and counts as
// getReelColumns and landAndSummarize.
template <int kRows, int kColumns>
void playFused(const SpinModel& model, engine::Random& random, double betAmount, SpinState& out) {
    static_assert(kRows * kColumns <= 16);
    out.reelCombos.resize(kRows, kColumns);
    out.grid.resize(kRows, kColumns);
    GridCell* cells = out.grid.data();
    uint8_t* ids = out.reelCombos.mutableIds();
    const IconLanding* icons = model.landing.data();
    uint64_t lo = 0, hi = 0;  // the column keys, kept in registers (CompactKeys)
    uint64_t lanes = 0;
    constexpr uint64_t kTall = uint64_t{0xFF} << (8 * kTallByte);
    detail::drawMarkedRows<kRows, kColumns>(model, random, ids, [&](int r, int c, unsigned id) {
        const IconLanding& fed = icons[id - 1];
        const int v = kRows - 1 - r;  // result row 1 is the bottom row
        cells[v * kColumns + c] = fed.cell;
        // A tall icon in the bottom row covers nothing.
        lanes += v == kRows - 1 ? fed.smallLanes & ~kTall : fed.smallLanes;
        const int k = c * kRows + v;
        (k < 8 ? lo : hi) |= static_cast<uint64_t>(fed.key) << (8 * (k & 7));
    });
    CompactKeys keys{lo, hi};
    if (lanes & kTall) coverTallIcons(model, ids, cells, keys, lanes);
    std::memcpy(out.lines.columnKeys.data(), &keys, sizeof keys);
    auto lane = [lanes](SmallLane at) { return static_cast<int>(lanes >> (8 * at) & 0xFF); };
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
            return playFused<3, 5>(model, random, betAmount, out), hooks;
        if (model.rows == 3 && model.columns == 3)
            return playFused<3, 3>(model, random, betAmount, out), hooks;
        if (model.rows == 4 && model.columns == 4)
            return playFused<4, 4>(model, random, betAmount, out), hooks;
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
