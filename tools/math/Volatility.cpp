// Sums of many rounds by convolution: the round-win distribution on a lattice of the bet, squared
// and multiplied by FFTs (a plain radix-2 transform; the lattices stay within 2^22 points), so the
// chance of being ahead and the balance's percentiles come from the distribution itself, skew and
// rare large wins included, rather than from a normal curve.
#include "tools/math/Volatility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <tuple>

namespace slots::math {

namespace {

constexpr size_t kMaxLattice = size_t{1} << 21;
constexpr double kDropped = 1e-12;  // the chance dropped at either end of a sum
// The transform's rounding leaves a floor of noise about 1e-16 of the whole under every point;
// points below this are taken as none, so a sum's ends can be trimmed (losing at most 1e-15 a point).
constexpr double kNoise = 1e-15;

using Complex = std::complex<double>;

void fft(std::vector<Complex>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1 : -1);
        const Complex root(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex w(1);
            for (size_t j = 0; j < len / 2; ++j) {
                // The twiddle recomputed every 64 steps keeps the rounding of the recurrence small.
                if ((j & 63) == 0 && j > 0)
                    w = std::polar(1.0, angle * static_cast<double>(j));
                const Complex u = a[i + j], x = a[i + j + len / 2];
                // By hand: the library's product checks for infinities on every call.
                const Complex v(x.real() * w.real() - x.imag() * w.imag(), x.real() * w.imag() + x.imag() * w.real());
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w = Complex(w.real() * root.real() - w.imag() * root.imag(),
                            w.real() * root.imag() + w.imag() * root.real());
            }
        }
    }
    if (inverse)
        for (auto& x : a) x /= static_cast<double>(n);
}

std::vector<double> direct(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != 0)
            for (size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
    return out;
}

std::vector<double> byTransform(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t size = a.size() + b.size() - 1;
    size_t n = 1;
    while (n < size) n <<= 1;
    // Both real inputs in one transform, as z = a + i b: A(k) = (Z(k) + conj Z(n - k)) / 2 and
    // B(k) = (Z(k) - conj Z(n - k)) / 2i, so A·B = (Z(k)² - conj Z(n - k)²) / 4i.
    std::vector<Complex> z(n);
    for (size_t i = 0; i < a.size(); ++i) z[i].real(a[i]);
    for (size_t i = 0; i < b.size(); ++i) z[i].imag(b[i]);
    fft(z, false);
    std::vector<Complex> product(n);
    for (size_t k = 0; k < n; ++k) {
        const Complex p = z[k], q = std::conj(z[(n - k) & (n - 1)]);
        const Complex d(p.real() * p.real() - p.imag() * p.imag() - (q.real() * q.real() - q.imag() * q.imag()),
                        2 * p.real() * p.imag() - 2 * q.real() * q.imag());
        product[k] = Complex(d.imag() / 4, -d.real() / 4);  // d / 4i
    }
    std::vector<Complex>& fa = product;
    fft(fa, true);
    std::vector<double> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = fa[i].real() < kNoise ? 0 : fa[i].real();
    return out;
}

std::vector<double> convolve(const std::vector<double>& a, const std::vector<double>& b) {
    return std::min(a.size(), b.size()) <= 32 ? direct(a, b) : byTransform(a, b);  // short: directly
}

// Drops the ends holding less than kDropped each and scales to a whole; returns the points dropped
// at the front.
int64_t trim(std::vector<double>& p) {
    double total = 0;
    for (double x : p) total += x;
    size_t lo = 0, hi = p.size();
    for (double tail = 0; lo + 1 < hi && tail + p[lo] < kDropped * total; ++lo) tail += p[lo];
    for (double tail = 0; hi - 1 > lo && tail + p[hi - 1] < kDropped * total; --hi) tail += p[hi - 1];
    p = std::vector<double>(p.begin() + static_cast<std::ptrdiff_t>(lo), p.begin() + static_cast<std::ptrdiff_t>(hi));
    for (double& x : p) x /= total;
    return static_cast<int64_t>(lo);
}

// Merges neighbours once: the step doubles, the lattice stays anchored at 0 bets.
void halve(SumOfRounds& s) {
    auto& p = s.lattice.chance;
    if (s.offset % 2 != 0) {  // an odd offset moves one empty point into the front
        p.insert(p.begin(), 0.0);
        --s.offset;
    }
    std::vector<double> q((p.size() + 1) / 2, 0);
    for (size_t i = 0; i < p.size(); ++i) q[i / 2] += p[i];
    p = std::move(q);
    s.offset /= 2;
    s.lattice.step *= 2;
    s.lattice.rounded = true;
}

void coarsen(SumOfRounds& s) {
    while (s.lattice.chance.size() > kMaxLattice) halve(s);
}

SumOfRounds add(SumOfRounds x, SumOfRounds y) {
    while (x.lattice.step < y.lattice.step) halve(x);  // the same step for both
    while (y.lattice.step < x.lattice.step) halve(y);
    SumOfRounds out;
    out.lattice.step = x.lattice.step;
    out.lattice.rounded = x.lattice.rounded || y.lattice.rounded;
    out.lattice.chance = convolve(x.lattice.chance, y.lattice.chance);
    out.offset = x.offset + y.offset + trim(out.lattice.chance);
    coarsen(out);
    return out;
}

// The coarsest step among whole bets and the usual fractions that holds every win (a predicate
// over the steps), else hundredths with rounding.
template <class Fits>
void chooseStep(WinLattice& out, Fits&& fits) {
    static constexpr double kSteps[] = {1, 0.5, 0.25, 0.2, 0.1, 0.05, 0.01};
    out.step = 0.01;
    out.rounded = true;
    for (double step : kSteps)
        if (fits(step)) {
            out.step = step;
            out.rounded = false;
            break;
        }
}

bool onLattice(double w, double step) {
    const double k = w / step;
    return std::abs(k - std::round(k)) <= 1e-9 * std::max(1.0, std::abs(k));
}

}  // namespace

WinLattice latticeOf(const std::vector<double>& wins, int64_t rounds) {
    WinLattice out;
    chooseStep(out, [&](double step) {
        return std::all_of(wins.begin(), wins.end(), [&](double w) { return onLattice(w, step); });
    });
    double largest = 0;
    for (double w : wins) largest = std::max(largest, w);
    out.chance.assign(static_cast<size_t>(std::llround(largest / out.step)) + 1, 0);
    if (rounds <= 0) return out;
    const double each = 1 / static_cast<double>(rounds);
    for (double w : wins) out.chance[static_cast<size_t>(std::llround(std::max(0.0, w) / out.step))] += each;
    out.chance[0] += std::max(0.0, 1 - static_cast<double>(wins.size()) * each);
    return out;
}

SumOfRounds sumOfRounds(const WinLattice& one, int64_t n) {
    SumOfRounds power{one, 0};
    power.offset = trim(power.lattice.chance);
    coarsen(power);
    return sumOfRounds(power, n);
}

SumOfRounds sumOfRounds(SumOfRounds power, int64_t n) {
    SumOfRounds out{{power.lattice.step, {1.0}, power.lattice.rounded}, 0};
    for (bool first = true; n > 0; n >>= 1) {
        if (!first) power = add(power, power);
        first = false;
        if (n & 1) out = add(out, power);
    }
    return out;
}

double quantile(const SumOfRounds& sum, int64_t spins, double q) {
    double below = 0;
    const auto& p = sum.lattice.chance;
    for (size_t k = 0; k < p.size(); ++k) {
        below += p[k];
        if (below >= q - 1e-12)
            return static_cast<double>(sum.offset + static_cast<int64_t>(k)) * sum.lattice.step -
                   static_cast<double>(spins);
    }
    return static_cast<double>(sum.offset + static_cast<int64_t>(p.size()) - 1) * sum.lattice.step -
           static_cast<double>(spins);
}

double chanceAhead(const SumOfRounds& sum, int64_t spins) {
    double ahead = 0;
    const auto& p = sum.lattice.chance;
    for (size_t k = 0; k < p.size(); ++k) {
        const double won = static_cast<double>(sum.offset + static_cast<int64_t>(k)) * sum.lattice.step;
        if (won > static_cast<double>(spins) + 1e-9 * sum.lattice.step) ahead += p[k];
    }
    return ahead;
}

Volatility volatilityOf(const WinLattice& round, int64_t samples) {
    Volatility out;
    out.rounded = round.rounded;
    double m1 = 0, m2 = 0;
    for (size_t k = 0; k < round.chance.size(); ++k) {
        const double x = static_cast<double>(k) * round.step;
        m1 += round.chance[k] * x;
        m2 += round.chance[k] * x * x;
    }
    const double variance = std::max(0.0, m2 - m1 * m1);
    out.mean = m1;
    out.deviation = std::sqrt(variance);
    if (samples > 1 && out.deviation > 0) {
        double m4 = 0;  // the fourth central moment: how far the sample's variance may stray
        for (size_t k = 0; k < round.chance.size(); ++k) {
            const double d = static_cast<double>(k) * round.step - m1;
            m4 += round.chance[k] * d * d * d * d;
        }
        const double varianceOfVariance = std::max(0.0, m4 - variance * variance) / static_cast<double>(samples);
        out.deviationHalfWidth = 1.96 * std::sqrt(varianceOfVariance) / (2 * out.deviation);
    }
    // 100 rounds, then ten of those, then ten of those: fewer transforms than each from one round.
    SumOfRounds sum = sumOfRounds(round, out.spins[0]);
    for (int i = 0; i < 3; ++i) {
        if (i > 0) sum = sumOfRounds(sum, out.spins[i] / out.spins[i - 1]);
        out.ahead[i] = chanceAhead(sum, out.spins[i]);
        out.rounded = out.rounded || sum.lattice.rounded;
        if (out.spins[i] == 1000) {
            out.balance5 = quantile(sum, 1000, 0.05);
            out.balance95 = quantile(sum, 1000, 0.95);
        }
    }
    return out;
}

std::vector<double> directConvolution(const std::vector<double>& a, const std::vector<double>& b) {
    return a.empty() || b.empty() ? std::vector<double>{} : direct(a, b);
}

std::vector<double> transformConvolution(const std::vector<double>& a, const std::vector<double>& b) {
    return a.empty() || b.empty() ? std::vector<double>{} : byTransform(a, b);
}

void SpinStratum::add(double win, bool awards, double weight, double expected) {
    ++samples;
    Wins& at = wins[awards ? 1 : 0][win];
    at.weight += weight;
    at.expected += weight * expected;
    const double g[kFigures] = {win, win * win, awards ? win : 0, awards ? 1.0 : 0, win - expected};
    const double w2 = weight * weight;
    weights += weight;
    squaredWeights += w2;
    for (int i = 0; i < kFigures; ++i) {
        sum[i] += weight * g[i];
        squaredSum[i] += w2 * g[i];
        for (int j = 0; j < kFigures; ++j) products[i][j] += w2 * g[i] * g[j];
    }
}

void SpinStratum::add(const SpinStratum& o) {
    samples += o.samples;
    for (int a = 0; a < 2; ++a)
        for (const auto& [win, w] : o.wins[a]) {
            Wins& at = wins[a][win];
            at.weight += w.weight;
            at.expected += w.expected;
        }
    weights += o.weights;
    squaredWeights += o.squaredWeights;
    for (int i = 0; i < kFigures; ++i) {
        sum[i] += o.sum[i];
        squaredSum[i] += o.squaredSum[i];
        for (int j = 0; j < kFigures; ++j) products[i][j] += o.products[i][j];
    }
}

namespace {

Complex times(Complex x, Complex w) {  // by hand, as in fft
    return {x.real() * w.real() - x.imag() * w.imag(), x.real() * w.imag() + x.imag() * w.real()};
}

Complex power(Complex z, int n) {
    Complex out(1);
    for (; n > 0; n >>= 1) {
        if (n & 1) out = times(out, z);
        z = times(z, z);
    }
    return out;
}

// A paid round's mean and standard deviation from e = (E[W], E[W²], E[W·award], P(award)) of one
// spin: with S the n free spins' rounds, E[T] = E[W] + p·n·E[T] and
// E[T²] = E[W²] + 2·E[W·award]·n·E[T] + p·(n·E[T²] + n(n - 1)·E[T]²).
std::pair<double, double> roundFigures(const double e[4], int n) {
    const double d = 1 - n * e[3];
    const double mean = e[0] / d;
    const double square = (e[1] + 2.0 * n * e[2] * mean + n * (n - 1.0) * e[3] * mean * mean) / d;
    return {mean, std::sqrt(std::max(0.0, square - mean * mean))};
}

// The tilt for which the stratum's wins, weighted w·e^(λ·win + κ·[award]), meet their
// expectations: sum over the spins of the tilted w·(win - expected) = 0 and, when the stratum's
// award chance is known exactly, the tilted share of awards equals it. Newton's method from no
// tilt, each step halved until it brings the gaps down; {0, 0} when it does not get there.
std::pair<double, double> tiltOf(const SpinStratum& s, bool award) {
    double largest = 1;
    for (const auto& wins : s.wins)
        if (!wins.empty()) largest = std::max(largest, std::abs(wins.rbegin()->first));
    // The gaps and their derivatives in (λ, κ), all over the tilted weights' sum.
    auto gaps = [&](double l, double k, double g[2], double d[2][2]) {
        double total = 0;
        g[0] = g[1] = d[0][0] = d[0][1] = d[1][0] = d[1][1] = 0;
        for (int a = 0; a < 2; ++a)
            for (const auto& [win, w] : s.wins[a]) {
                const double t = std::exp(l * win + k * a - std::abs(l) * largest - std::abs(k));
                const double h0 = w.weight * win - w.expected, h1 = w.weight * (a - s.awardChance);
                total += t * w.weight;
                g[0] += t * h0;
                g[1] += t * h1;
                d[0][0] += t * h0 * win;
                d[0][1] += t * h0 * a;
                d[1][0] += t * h1 * win;
                d[1][1] += t * h1 * a;
            }
        for (double* x : {&g[0], &g[1], &d[0][0], &d[0][1], &d[1][0], &d[1][1]}) *x /= total;
        if (!award) g[1] = d[1][0] = d[0][1] = 0, d[1][1] = 1;
        return std::hypot(g[0], g[1]);
    };
    double l = 0, k = 0, g[2], d[2][2];
    double size = gaps(l, k, g, d);
    for (int i = 0; i < 100 && size > 1e-15; ++i) {
        const double det = d[0][0] * d[1][1] - d[0][1] * d[1][0];
        if (det == 0 || !std::isfinite(det)) return {0, 0};
        const double dl = (g[0] * d[1][1] - g[1] * d[0][1]) / det, dk = (d[0][0] * g[1] - d[1][0] * g[0]) / det;
        double step = 1, next = INFINITY, g2[2], d2[2][2];
        for (; step > 1e-6; step /= 2)
            if ((next = gaps(l - step * dl, k - step * dk, g2, d2)) < size) break;
        if (!(next < size)) break;
        l -= step * dl, k -= step * dk, size = next;
        std::copy(&g2[0], &g2[0] + 2, g);
        std::copy(&d2[0][0], &d2[0][0] + 4, &d[0][0]);
    }
    if (size > 1e-9 || std::abs(l) * largest > 20 || std::abs(k) > 20) return {0, 0};
    return {l, k};
}

}  // namespace

namespace {

// Merges neighbours of a lattice from 0 bets: the step doubles, odd points go up a step.
void mergeNeighbours(WinLattice& l) {
    std::vector<double> merged(l.chance.size() / 2 + 1, 0);
    for (size_t k = 0; k < l.chance.size(); ++k) merged[(k + 1) / 2] += l.chance[k];
    l.chance = std::move(merged);
    l.step *= 2;
    l.rounded = true;
}

}  // namespace

WinLattice roundOfSpins(const WinLattice& noAwardIn, const WinLattice& awardIn, int freeSpins) {
    WinLattice noAward = noAwardIn, award = awardIn;
    double p = 0;
    for (double x : award.chance) p += x;
    if (freeSpins <= 0 || p <= 0) {
        WinLattice out{noAward.step, {}, noAward.rounded || award.rounded};
        out.chance.assign(std::max(noAward.chance.size(), award.chance.size()), 0);
        for (size_t k = 0; k < noAward.chance.size(); ++k) out.chance[k] += noAward.chance[k];
        for (size_t k = 0; k < award.chance.size(); ++k) out.chance[k] += award.chance[k];
        return out;
    }
    // In transforms the equation holds frequency by frequency, T(w) = F0(w) + F1(w)·T(w)^n, and
    // z -> F0 + F1·z^n shrinks distances by n·p < 1 on the unit disc, so plain iteration finds
    // its one root there. The lattice is long enough when its last quarter holds next to nothing
    // (the round wins beyond it would wrap around); past kMaxSize points the spin's lattice is
    // merged by neighbours instead.
    constexpr size_t kMaxSize = size_t{1} << 22;
    for (;;) {
        const size_t length = std::max(noAward.chance.size(), award.chance.size());
        size_t size = 64;
        while (size < 4 * length) size <<= 1;
        for (; size <= kMaxSize; size <<= 1) {
            std::vector<Complex> f0(size), f1(size);
            for (size_t k = 0; k < noAward.chance.size(); ++k) f0[k] = noAward.chance[k];
            for (size_t k = 0; k < award.chance.size(); ++k) f1[k] = award.chance[k];
            fft(f0, false);
            fft(f1, false);
            for (size_t k = 0; k < size; ++k) {
                Complex z = f0[k] + f1[k];
                // Each step shrinks the move at least n·p times, until the rounding's floor: stop there.
                for (double before = INFINITY;;) {
                    const Complex next = f0[k] + times(f1[k], power(z, freeSpins));
                    const Complex moved = next - z;
                    const double now = moved.real() * moved.real() + moved.imag() * moved.imag();
                    z = next;
                    if (now <= 1e-34 || now >= before) break;
                    before = now;
                }
                f0[k] = z;
            }
            fft(f0, true);
            WinLattice out{noAward.step, std::vector<double>(size, 0), noAward.rounded || award.rounded};
            double last = 0;
            for (size_t k = 0; k < size; ++k) {
                out.chance[k] = f0[k].real() < kNoise ? 0 : f0[k].real();
                if (k >= size - size / 4) last += out.chance[k];
            }
            if (last <= 1e-13) {
                while (out.chance.size() > 1 && out.chance.back() == 0) out.chance.pop_back();
                return out;
            }
        }
        mergeNeighbours(noAward);
        mergeNeighbours(award);
    }
}

Volatility volatilityOfSpins(const std::vector<SpinStratum>& strata, int freeSpins, WinLattice* round,
                             WinLattice* spin) {
    const int n = std::max(0, freeSpins);
    // The spins' figures e and the covariance of their estimates. A sampled stratum's figures are
    // ratio estimates (weighted sums over the weights' sum), whose covariance is
    // sum w²·(g - m)(g - m)ᵀ / (sum w)²; tilted to meet the expectations, they lose the part that
    // goes with the last figure (W - expected): the covariance's Schur complement.
    constexpr int F = SpinStratum::kFigures;
    double e[4] = {}, covariance[4][4] = {};
    bool sampled = false;
    // Each stratum's wins, tilted, on one lattice split by the award.
    std::vector<std::array<std::vector<std::pair<double, double>>, 2>> weighted(strata.size());
    for (size_t k = 0; k < strata.size(); ++k) {
        const SpinStratum& s = strata[k];
        if (s.weights <= 0) continue;
        const bool sampledHere = !s.enumerated && s.samples >= 2;
        // The award is met too when its chance is known and both kinds of spin were sampled; failing
        // that, the win alone.
        const bool award = s.awardChance > 0 && s.awardChance < 1 && !s.wins[0].empty() && !s.wins[1].empty();
        auto [tilt, awardTilt] = sampledHere ? tiltOf(s, award) : std::pair{0.0, 0.0};
        bool awardMet = award && (tilt != 0 || awardTilt != 0);
        if (sampledHere && award && !awardMet) std::tie(tilt, awardTilt) = tiltOf(s, false);
        double total = 0;
        for (int a = 0; a < 2; ++a)
            for (const auto& [win, w] : s.wins[a]) {
                const double weight = w.weight * std::exp(tilt * win + awardTilt * a);
                weighted[k][a].emplace_back(win, weight);
                total += weight;
            }
        for (int a = 0; a < 2; ++a)
            for (auto& [win, w] : weighted[k][a]) {
                w *= s.chance / total;
                const double g[4] = {win, win * win, a ? win : 0, a ? 1.0 : 0};
                for (int i = 0; i < 4; ++i) e[i] += w * g[i];
            }
        if (!sampledHere) continue;
        sampled = true;
        double m[F], c[F][F];
        for (int i = 0; i < F; ++i) m[i] = s.sum[i] / s.weights;
        const double scale = s.chance * s.chance / (s.weights * s.weights) * static_cast<double>(s.samples) /
                             static_cast<double>(s.samples - 1);
        for (int i = 0; i < F; ++i)
            for (int j = 0; j < F; ++j)
                c[i][j] = scale * (s.products[i][j] - m[i] * s.squaredSum[j] - s.squaredSum[i] * m[j] +
                                   m[i] * m[j] * s.squaredWeights);
        // The controls met: W - expected, and the award when its chance is known.
        std::vector<int> met;
        if (tilt != 0 || awardTilt != 0) {
            if (c[F - 1][F - 1] > 0) met.push_back(F - 1);
            if (awardMet && c[3][3] > 0) met.push_back(3);
        }
        double inverse[2][2] = {{0, 0}, {0, 0}};
        if (met.size() == 1) inverse[0][0] = 1 / c[met[0]][met[0]];
        if (met.size() == 2) {
            const double a = c[met[0]][met[0]], b = c[met[0]][met[1]], d = c[met[1]][met[1]], det = a * d - b * b;
            if (det > 0) inverse[0][0] = d / det, inverse[0][1] = inverse[1][0] = -b / det, inverse[1][1] = a / det;
        }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double part = 0;
                for (size_t x = 0; x < met.size(); ++x)
                    for (size_t y = 0; y < met.size(); ++y) part += c[i][met[x]] * inverse[x][y] * c[met[y]][j];
                covariance[i][j] += c[i][j] - part;
            }
    }
    WinLattice spins[2];
    chooseStep(spins[0], [&](double step) {
        for (const auto& stratum : weighted)
            for (const auto& wins : stratum)
                for (const auto& [win, w] : wins)
                    if (w != 0 && !onLattice(win, step)) return false;
        return true;
    });
    double largest = 0;
    for (const auto& stratum : weighted)
        for (const auto& wins : stratum)
            for (const auto& [win, w] : wins) largest = std::max(largest, win);
    spins[1].step = spins[0].step;
    spins[1].rounded = spins[0].rounded;
    for (WinLattice& l : spins) l.chance.assign(static_cast<size_t>(std::llround(largest / spins[0].step)) + 1, 0);
    for (const auto& stratum : weighted)
        for (int a = 0; a < 2; ++a)
            for (const auto& [win, w] : stratum[a])
                spins[a].chance[static_cast<size_t>(std::llround(std::max(0.0, win) / spins[0].step))] += w;
    const WinLattice whole = roundOfSpins(spins[0], spins[1], n);
    Volatility out = volatilityOf(whole, 0);
    if (round) *round = whole;
    if (spin) {
        *spin = spins[0];
        for (size_t k = 0; k < spins[1].chance.size(); ++k) spin->chance[k] += spins[1].chance[k];
    }
    if (!sampled) return out;
    // The delta method: the figures' gradient in e, by central differences.
    double gradient[2][4];
    for (int i = 0; i < 4; ++i) {
        const double h = 1e-6 * std::max(std::abs(e[i]), 1e-9);
        double up[4], down[4];
        std::copy(e, e + 4, up);
        std::copy(e, e + 4, down);
        up[i] += h;
        down[i] = std::max(0.0, down[i] - h);
        const auto a = roundFigures(up, n), b = roundFigures(down, n);
        gradient[0][i] = (a.first - b.first) / (up[i] - down[i]);
        gradient[1][i] = (a.second - b.second) / (up[i] - down[i]);
    }
    double spread[2] = {};
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) spread[f] += gradient[f][i] * covariance[i][j] * gradient[f][j];
    out.meanHalfWidth = 1.96 * std::sqrt(std::max(0.0, spread[0]));
    out.deviationHalfWidth = 1.96 * std::sqrt(std::max(0.0, spread[1]));
    // Carried to the player's figures through their sensitivity near the normal curve: ahead after
    // n spins is about Phi(z), z = (mean - 1)·sqrt(n) / deviation; a percentile about
    // n·(mean - 1) + z_q·deviation·sqrt(n). The figures themselves come from the convolution.
    if (out.deviation > 0)
        for (int i = 0; i < 3; ++i) {
            const double root = std::sqrt(static_cast<double>(out.spins[i]));
            const double z = (out.mean - 1) * root / out.deviation;
            const double density = std::exp(-z * z / 2) / std::sqrt(2 * std::numbers::pi);
            out.aheadHalfWidth[i] = density * std::hypot(root / out.deviation * out.meanHalfWidth,
                                                         z / out.deviation * out.deviationHalfWidth);
            if (out.spins[i] == 1000)
                out.balanceHalfWidth = std::hypot(1000 * out.meanHalfWidth, 1.645 * root * out.deviationHalfWidth);
        }
    return out;
}

}  // namespace slots::math
