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
}  // namespace

void Random::seed_(uint64_t seed) {
    uint64_t x = seed;
    for (auto& s : s_) s = splitmix(x);
    scripted_.clear();
}

// The rest of uniformInt: scripted values, empty ranges and the full 64-bit span.
int64_t Random::uniformIntSlow(int64_t a, int64_t b) {
    if (!scripted_.empty()) {
        const double v = scripted_.front();
        scripted_.pop_front();
        return static_cast<int64_t>(v);
    }
    if (b <= a) return a;
    return static_cast<int64_t>(next());  // b - a + 1 overflowed: the full span
}

// Lemire's rejection for a draw whose low half fell below the range: only then is the exact
// threshold worth its division. Every value stays equally likely.
int64_t Random::tail(uint64_t range, __uint128_t m) {
    const uint64_t threshold = (0 - range) % range;
    while (static_cast<uint64_t>(m) < threshold) m = static_cast<__uint128_t>(next()) * range;
    return static_cast<int64_t>(m >> 64);
}

double Random::scriptedReal() {
    const double v = scripted_.front();
    scripted_.pop_front();
    return v;
}

}  // namespace engine
