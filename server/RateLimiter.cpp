/*
 * Gives each address a bucket that refills by elapsed time when a request arrives, under one
 * mutex.
 */
#include "server/RateLimiter.h"

#include <algorithm>

namespace slots_server {

bool RateLimiter::allow(const std::string& address) {
    if (perMinute_ <= 0) return true;
    const auto now = Clock::now();
    const double capacity = static_cast<double>(perMinute_);
    const double perSecond = capacity / 60.0;
    std::lock_guard lock(mutex_);
    if (now - lastSweep_ > std::chrono::seconds(60) && buckets_.size() > 1000) {
        // A minute refills even an empty bucket, so erasing an idle one loses nothing.
        std::erase_if(buckets_,
                      [&](const auto& kv) { return now - kv.second.last > std::chrono::seconds(60); });
        lastSweep_ = now;
    }
    // A new address starts full. At 60 a minute, 2.5 idle seconds return 2.5 tokens.
    auto [it, added] = buckets_.try_emplace(address, Bucket{capacity, now});
    Bucket& b = it->second;
    if (!added) {
        const double elapsed = std::chrono::duration<double>(now - b.last).count();
        b.tokens = std::min(capacity, b.tokens + elapsed * perSecond);
        b.last = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace slots_server
