// xoshiro256** seeded through splitmix64: fast, small, and the same sequence on every platform and
// standard library, so a seed replays a game exactly wherever it runs.
#include "engine/core/Random.h"

namespace engine {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::seed_(uint64_t seed) {
    uint64_t x = seed;
    for (auto& s : s_) s = splitmix(x);
    scripted_.clear();
}

uint64_t Random::next() {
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

int64_t Random::uniformInt(int64_t a, int64_t b) {
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        return static_cast<int64_t>(v);
    }
    if (b <= a) return a;
    const uint64_t range = static_cast<uint64_t>(b - a) + 1;
    if (range == 0) return static_cast<int64_t>(next());  // the full 64-bit span
    // Lemire's multiply-and-shift with rejection: every value equally likely, and a division only in
    // the rare case that a draw falls in the uneven tail. The reels make millions of these draws.
    __uint128_t m = static_cast<__uint128_t>(next()) * range;
    uint64_t low = static_cast<uint64_t>(m);
    if (low < range) {
        const uint64_t threshold = (0 - range) % range;
        while (low < threshold) {
            m = static_cast<__uint128_t>(next()) * range;
            low = static_cast<uint64_t>(m);
        }
    }
    return a + static_cast<int64_t>(m >> 64);
}

double Random::uniformReal() {
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        return v;
    }
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

}  // namespace engine
