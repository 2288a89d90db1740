#pragma once
#include <cstdint>
#include <deque>

namespace engine {

// The game's one random generator. Seeded once; a seed reproduces a game. Tests may script the next
// draws exactly (each scripted value is returned as is by the next call of either kind).
class Random {
  public:
    explicit Random(uint64_t seed = 1) { seed_(seed); }
    void seed(uint64_t seed) { seed_(seed); }
    // Whole number in [a, b]; a when b < a. The common case is inline: the reels draw millions.
    int64_t uniformInt(int64_t a, int64_t b) {
        if (scripted_.empty() && b > a && static_cast<uint64_t>(b - a) + 1 != 0) {
            // Lemire's multiply-and-shift; a draw in the uneven tail goes on in tail().
            const uint64_t range = static_cast<uint64_t>(b - a) + 1;
            const __uint128_t m = static_cast<__uint128_t>(next()) * range;
            if (static_cast<uint64_t>(m) >= range) return a + static_cast<int64_t>(m >> 64);
            return a + tail(range, m);
        }
        return uniformIntSlow(a, b);
    }
    double uniformReal();                                      // real number in [0, 1)
    void script(double value) { scripted_.push_back(value); }  // next draw returns this value
    uint64_t next() {                                          // raw 64 random bits (xoshiro256**)
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

  private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    int64_t uniformIntSlow(int64_t a, int64_t b);
    int64_t tail(uint64_t range, __uint128_t m);
    void seed_(uint64_t seed);
    uint64_t s_[4]{};
    std::deque<double> scripted_;
};

}  // namespace engine
