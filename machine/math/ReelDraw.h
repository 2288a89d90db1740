#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "engine/core/Random.h"
#include "machine/math/SpinModel.h"

namespace slots {

// The developer hooks armed from the debug console; the draw clears them as it uses them.
struct DebugHooks {  // four flags and nothing else (any() reads them as one word)
    bool isDebugMinigame = false;
    bool isDebugFiveRow = false;
    bool isDebugMegaWin = false;
    bool isDebugFreeSpins = false;
    bool any() const {  // the four flags read as one word: every spin asks
        uint32_t flags;
        std::memcpy(&flags, this, sizeof flags);
        return flags != 0;
    }
    bool operator==(const DebugHooks&) const = default;
};
static_assert(sizeof(DebugHooks) == sizeof(uint32_t));

// A spin's result: R result rows of C icon ids. Result row 1 is the BOTTOM visible row.
class ReelCombos {
  public:
    void resize(int rows, int columns) {  // keeps the buffer when the size is unchanged
        rows_ = rows;
        columns_ = columns;
        ids_.resize(static_cast<size_t>(rows) * columns);
    }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int at(int row, int column) const { return ids_[index(row, column)]; }  // 1-based result row, column
    void set(int row, int column, int id) { ids_[index(row, column)] = static_cast<uint8_t>(id); }
    std::span<const uint8_t> row(int row) const;           // the C ids of a result row
    std::span<const uint8_t> ids() const { return ids_; }  // all ids, result row 1 first
    uint8_t* mutableIds() { return ids_.data(); }

  private:
    size_t index(int row, int column) const { return static_cast<size_t>(row - 1) * columns_ + (column - 1); }
    int rows_ = 0;
    int columns_ = 0;
    std::vector<uint8_t> ids_;
};

// One weighted draw for a column: x from 1 to total - 1, then the first icon whose running sum of
// odds passes x. No spreading-wild limit here.
int drawWeightedIcon(const SpinModel& model, int column, engine::Random& random);

// `getReelColumns`: draws the whole result into `out` (row by row, forced rows, hooks, weighted draw,
// one spreading wild at most from the weighted draw) and returns the hooks as the draw left them.
DebugHooks getReelColumns(const SpinModel& model, engine::Random& random, DebugHooks hooks, ReelCombos& out);

}  // namespace slots
