#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace slots_server {

// A token bucket per client address: `perMinute` requests, refilled evenly over the minute;
// 0 turns it off. Addresses idle long enough to have a full bucket are forgotten now and then.
class RateLimiter {
  public:
    explicit RateLimiter(int64_t perMinute) : perMinute_(perMinute) {}
    bool allow(const std::string& address);
    bool enabled() const { return perMinute_ > 0; }

  private:
    using Clock = std::chrono::steady_clock;
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    int64_t perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_ = Clock::now();
};

}  // namespace slots_server
