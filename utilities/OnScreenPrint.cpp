/*
 * Stamps each non-empty text with the local time, puts it at the front and drops the oldest lines
 * past the limit.
 */
#include "utilities/OnScreenPrint.h"

#include <cstdio>

#include "engine/core/Clock.h"

namespace slots {

void OnScreenPrint::add(const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    const engine::LocalTimeOfDay t = engine::localTimeOfDay(now_ ? now_() : 0);
    // The phone's "%I": 12 for noon and midnight, 01 to 11 otherwise.
    const int hour = t.hour % 12 == 0 ? 12 : t.hour % 12;
    // The stamp takes 11 characters plus its terminator.
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d : ", hour, t.minute, t.second);
    lines_.push_front(stamp + *text);
    while (lines_.size() > limit_) lines_.pop_back();
}

}  // namespace slots
