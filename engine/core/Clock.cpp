/*
 * Measures elapsed milliseconds on a monotonic clock and derives epoch seconds from a Clock by
 * adding the time passed since a base pair that set() replaces together.
 */
#include "engine/core/Clock.h"

#include <cmath>
#include <ctime>

namespace engine {

double SteadyClock::nowMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

WallClock::WallClock(const Clock& clock)
    : clock_(clock), baseSeconds_(static_cast<int64_t>(std::time(nullptr))), baseMs_(clock.nowMs()) {}

int64_t WallClock::now() const {
    // Floor also rounds a clock moved back: -500 ms gives -1, not 0.
    return baseSeconds_ + static_cast<int64_t>(std::floor((clock_.nowMs() - baseMs_) / 1000.0));
}

void WallClock::set(int64_t epochSeconds) {
    baseSeconds_ = epochSeconds;
    baseMs_ = clock_.nowMs();
}

LocalTimeOfDay localTimeOfDay(int64_t epochSeconds) {
    const std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace engine
