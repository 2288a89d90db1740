// Payline scoring. Each payline is walked from its first column while the icons match the line's
// symbol; a wild matches anything, and a line that opens with wilds takes the first plain icon as
// its symbol. Every payline is recorded once, with the length of its run; it wins when its symbol's
// minimum count is reached.
#include "machine/math/Scoring.h"

namespace slots {

namespace {

void recordLine(const SpinModel& model, int payline, int count, int value, double multiplierSum, bool allWild,
                LineScore& out) {
    // Exactly five, whatever the number of columns: the five-in-a-row award is about five.
    if (count == 5) out.isFiveInARow = true;
    if (multiplierSum == 0) multiplierSum = 1;
    // A line of nothing but wilds pays as the plain wild, whatever wild opened it (a spreading
    // wild or an orb-made wild keeps its own icon id), and so it is that wild's minimum that counts:
    // an opener with no pay row of its own must not cancel the line.
    const int paid = allWild && model.allWildIcon > 0 ? model.allWildIcon : value;
    const int minimum = paid >= 1 && paid <= model.iconCount() ? model.minComboForPayout[paid - 1] : 0;
    if (minimum == 0 || minimum > count) return;
    WinningLine line;
    line.payline = payline;
    line.reelsInARow = count;
    line.paylineMultiplier = multiplierSum;
    line.firstIconValue = paid;
    line.colorIndex = static_cast<int>(out.winningPaylines.size());
    line.payout = model.pay(line.firstIconValue, count) * multiplierSum;
    line.positions = model.payline(payline);
    out.winningPaylines.push_back(line);
}

}  // namespace

void checkWinningPaylines(const SpinModel& model, const Grid& grid, LineScore& out) {
    out.winningPaylines.clear();
    out.isFiveInARow = false;
    const int columns = model.columns;
    for (int l = 1; l <= model.paylineCount; ++l) {
        const auto P = model.payline(l);
        const GridCell& first = grid.cell(P[0]);
        int value = first.value;
        const bool firstIsWild = first.isWild();
        double multiplierSum = 0;
        int wildCount = 0;
        bool settled = !firstIsWild;
        if (firstIsWild) {
            multiplierSum = first.multiplier;
            wildCount = 1;
        }
        if (columns == 1) {  // nothing to walk: the run is the one icon
            recordLine(model, l, 1, value, multiplierSum, firstIsWild, out);
            continue;
        }
        int count = 1;
        for (int j = 2; j <= columns; ++j) {
            const GridCell& cur = grid.cell(P[j - 1]);
            const bool curIsWild = cur.isWild();
            if (curIsWild) {
                multiplierSum += cur.multiplier;
                ++wildCount;
            }
            if (!curIsWild && firstIsWild && !settled) {
                value = cur.value;
                settled = true;
            }
            if (!settled || curIsWild || cur.value == value) {
                ++count;
                if (count == columns)
                    recordLine(model, l, count, value, multiplierSum, wildCount == columns, out);
            } else {
                recordLine(model, l, count, value, multiplierSum, false, out);
                break;
            }
        }
    }
}

double getPaylineWinnings(std::span<const WinningLine> lines, double betAmount, int bonusIcons) {
    if (lines.empty()) return 0;
    double sum = 0;
    for (const WinningLine& line : lines) sum += line.payout;
    double win = sum * betAmount;
    if (bonusIcons > 0) win *= 2.0 * bonusIcons;
    return win;
}

}  // namespace slots
