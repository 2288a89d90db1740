#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace slots_server {

// The four boards. The dated ones hold the players whose last submission falls in the current
// UTC day, week (from Monday 00:00) or month.
enum class Board { daily, weekly, monthly, alltime };

std::optional<Board> boardNamed(std::string_view name);  // "daily", "weekly", "monthly", "alltime"
const char* boardName(Board board);

// The first second (since the epoch, UTC) of the board's period that holds `now`; 0 for alltime.
int64_t periodStart(Board board, int64_t now);

}  // namespace slots_server
