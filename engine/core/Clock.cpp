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
    return baseSeconds_ + static_cast<int64_t>(std::floor((clock_.nowMs() - baseMs_) / 1000.0));
}

void WallClock::set(int64_t epochSeconds) {
    baseSeconds_ = epochSeconds;
    baseMs_ = clock_.nowMs();
}

}  // namespace engine
