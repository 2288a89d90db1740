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
    int64_t uniformInt(int64_t a, int64_t b);  // whole number in [a, b]; a when b < a
    double uniformReal();                      // real number in [0, 1)
    void script(double value) { scripted_.push_back(value); }  // next draw returns this value
    uint64_t next();                                          // raw 64 random bits

private:
    void seed_(uint64_t seed);
    uint64_t s_[4]{};
    std::deque<double> scripted_;
};

}  // namespace engine
