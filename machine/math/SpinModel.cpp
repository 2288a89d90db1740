// The math of a spin, kept apart from its animation so the machine scene and the return-to-player
// simulator run the very same rules.
//
// Data layout: SpinModel holds flat tables built once from the machine files. Icons, columns and
// paylines are 1-based in every interface (as the files count them) and 0-based in storage.
// - paylinePositions: paylineCount rows of C grid positions, each checked to lie in 1..R×C.
// - winAmounts/linePay: iconCount rows of C + 1 entries indexed by the count of equal icons; the
//   column for count 0 is unused. Entries past C are never reached by a line and are not stored;
//   minComboForPayout was computed over the whole row, as the loader scans it.
// - forcedCombos: forcedComboCount rows of C icon ids, each a valid icon.
// - Each column's odds: prefix sums and, when the total is small, a table from the drawn number to
//   the icon, so the weighted draw is one look-up.
// Invariants: a model exists only when every index the draw and the scoring use is in range; every
// column's total is at least 2, so the draw's range 1..total-1 is never empty.
#include "machine/math/SpinModel.h"

namespace slots {

PayEntry SpinModel::winAmount(int id, int count) const {
    if (id < 1 || id > iconCount() || count < 1 || count > columns) return {};
    return winAmounts[static_cast<size_t>(id - 1) * (columns + 1) + count];
}

}  // namespace slots
