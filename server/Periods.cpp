/*
 * Converts boards to and from their names and finds the UTC second at which a board's current
 * period began.
 */
#include "server/Periods.h"

#include <chrono>

namespace slots_server {

// The match is exact and case-sensitive; another name gives nullopt.
std::optional<Board> boardNamed(std::string_view name) {
    if (name == "daily") return Board::daily;
    if (name == "weekly") return Board::weekly;
    if (name == "monthly") return Board::monthly;
    if (name == "alltime") return Board::alltime;
    return std::nullopt;
}

const char* boardName(Board board) {
    switch (board) {
        case Board::daily:
            return "daily";
        case Board::weekly:
            return "weekly";
        case Board::monthly:
            return "monthly";
        case Board::alltime:
            return "alltime";
    }
    return "alltime";
}

int64_t periodStart(Board board, int64_t now) {
    using namespace std::chrono;
    // floor rounds to the earlier midnight, also for times before the epoch.
    const sys_days day = floor<days>(sys_seconds(seconds(now)));
    sys_days start = day;
    switch (board) {
        case Board::alltime:
            return 0;
        case Board::daily:
            break;
        case Board::weekly:
            // Weekday subtraction wraps to 0 through 6 days: a Monday goes back 0, a Sunday 6, so
            // start never lies after day.
            start = day - (weekday(day) - Monday);
            break;
        case Board::monthly: {
            const year_month_day ymd(day);
            start = sys_days(ymd.year() / ymd.month() / 1);
            break;
        }
    }
    return duration_cast<seconds>(start.time_since_epoch()).count();
}

}  // namespace slots_server
