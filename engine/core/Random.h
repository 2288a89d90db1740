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
    double uniformReal() {  // real number in [0, 1)
        if (scripted_.empty()) return static_cast<double>(next() >> 11) * 0x1.0p-53;
        return scriptedReal();
    }
    bool hasScript() const { return !scripted_.empty(); }      // a scripted value waits for the next draw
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

    // The generator's state copied out for a loop of many draws and written back when it ends: a
    // loop that stores bytes (which may alias anything) can then keep the state in registers. It
    // gives exactly the draws the generator would; nothing may be scripted while it lives.
    class Batch {
      public:
        explicit Batch(Random& random)
            : random_(random), s0_(random.s_[0]), s1_(random.s_[1]), s2_(random.s_[2]), s3_(random.s_[3]) {}
        ~Batch() { random_.s_[0] = s0_, random_.s_[1] = s1_, random_.s_[2] = s2_, random_.s_[3] = s3_; }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        uint64_t next() {
            const uint64_t result = rotl(s1_ * 5, 7) * 9;
            const uint64_t t = s1_ << 17;
            s2_ ^= s0_;
            s3_ ^= s1_;
            s1_ ^= s2_;
            s0_ ^= s3_;
            s2_ ^= t;
            s3_ = rotl(s3_, 45);
            return result;
        }
        int64_t uniformInt(int64_t a, int64_t b) {  // as Random::uniformInt
            if (b <= a) return a;
            const uint64_t range = static_cast<uint64_t>(b - a) + 1;
            if (range == 0) return static_cast<int64_t>(next());
            __uint128_t m = static_cast<__uint128_t>(next()) * range;
            if (static_cast<uint64_t>(m) < range) {
                const uint64_t threshold = (0 - range) % range;
                while (static_cast<uint64_t>(m) < threshold) m = static_cast<__uint128_t>(next()) * range;
            }
            return a + static_cast<int64_t>(m >> 64);
        }
        double uniformReal() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
        // uniformInt(a, a + range - 1) - a, for a range of at least 2 (a range of 1 draws nothing).
        uint64_t below(uint64_t range) {
            __uint128_t m = static_cast<__uint128_t>(next()) * range;
            if (static_cast<uint64_t>(m) < range) [[unlikely]] {
                const uint64_t threshold = (0 - range) % range;
                while (static_cast<uint64_t>(m) < threshold) m = static_cast<__uint128_t>(next()) * range;
            }
            return static_cast<uint64_t>(m >> 64);
        }

      private:
        Random& random_;
        uint64_t s0_, s1_, s2_, s3_;
    };

  private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    int64_t uniformIntSlow(int64_t a, int64_t b);
    double scriptedReal();
    int64_t tail(uint64_t range, __uint128_t m);
    void seed_(uint64_t seed);
    uint64_t s_[4]{};
    std::deque<double> scripted_;
};

}  // namespace engine
