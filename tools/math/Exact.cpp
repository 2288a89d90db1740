// The exact return of a machine, worked out from the rules rather than played.
//
// A spin is a pattern of rows (each row drawn, or copied from forced combination k) times the
// drawn positions, which are independent. Without a spreading wild the landed grid is scored at
// the stop, so a payline's expected pay is a sum over its cells, one per column: the columns are
// independent given the pattern, and a column's shown icons (a tall icon covering the rows below
// it) follow from its own drawn icons. A walk along the line over every cell's icon distribution,
// keeping the symbol and the multiplier sum so far, gives the line's expected pay exactly.
//
// A spin with a spreading wild depends on the whole grid. Its grids are drawn by importance
// sampling (only grids with a spreading wild, each standing for its share of the spins), and for
// each grid the orbs are worked out exactly: the targets are a uniform set of non-wild positions
// whose size follows the one-in-three chance (and the rare fall-back to the spreading wild's own
// position), so a line's expected pay is a sum over the subsets of its own cells, and the bonus
// factor's count is linear in which bonus icons the orbs hit and when.
//
// Free spins are spins like the paid one, so with p the chance of an award of n free spins, a
// round plays 1 / (1 − n·p) spins on average and returns r / (1 − n·p) for a spin's return r.
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <map>
#include <stdexcept>
#include <thread>

#include "machine/math/Spin.h"
#include "tools/math/MachineMath.h"
#include "tools/math/Rounds.h"

namespace slots::math {

namespace {

constexpr int64_t kMaxPatterns = 2'000'000;

struct ColumnOdds {
    std::vector<double> weight;  // [id - 1] as the draw weighs it (icon 1: one less than its odds)
    double total = 0;
    double spreading = 0;  // the spreading wilds' share of `total`
};

struct Pattern {
    std::vector<int> rows;  // per result row: 0 drawn, else the forced combination
    double probability = 0;
    bool forcedSpreader = false;
};

// The forced-row patterns with their probabilities (no pattern of probability 0).
std::vector<Pattern> patternsOf(const SpinModel& model) {
    const int K = model.forcedComboCount;
    const double f = K > 0 ? std::clamp(model.forcedResultPercentage, 0.0, 1.0) : 0;
    std::vector<int> states = {0};
    if (f > 0)
        for (int k = 1; k <= K; ++k) states.push_back(k);
    if (f >= 1) states.erase(states.begin());
    double count = 1;
    for (int r = 0; r < model.rows; ++r) count *= static_cast<double>(states.size());
    if (count > kMaxPatterns)
        throw std::runtime_error("too many forced-row patterns to enumerate; use simulate instead");
    std::vector<Pattern> out;
    std::vector<size_t> digit(static_cast<size_t>(model.rows), 0);
    while (true) {
        Pattern p;
        p.probability = 1;
        for (int r = 0; r < model.rows; ++r) {
            const int s = states[digit[r]];
            p.rows.push_back(s);
            p.probability *= s == 0 ? 1 - f : f / K;
            if (s > 0)
                for (uint8_t id : model.forcedCombo(s))
                    p.forcedSpreader = p.forcedSpreader || model.spreadsById[id];
        }
        if (p.probability > 0) out.push_back(std::move(p));
        size_t r = 0;
        while (r < digit.size() && ++digit[r] == states.size()) digit[r++] = 0;
        if (r == digit.size()) break;
    }
    return out;
}

std::vector<ColumnOdds> columnOdds(const SpinModel& model) {
    std::vector<ColumnOdds> out;
    for (int c = 1; c <= model.columns; ++c) {
        ColumnOdds col;
        col.weight.assign(static_cast<size_t>(model.iconCount()), 0);
        for (int id = 1; id <= model.column(c).maxReelNumber; ++id) {
            const double w = static_cast<double>(model.icon(id).odds) - (id == 1 ? 1 : 0);
            col.weight[id - 1] = std::max(0.0, w);
            col.total += col.weight[id - 1];
            if (model.icon(id).has(kWildSpread)) col.spreading += col.weight[id - 1];
        }
        out.push_back(std::move(col));
    }
    return out;
}

// A polynomial in the multiplier sum: terms (sum, chance).
using Poly = std::vector<std::pair<double, double>>;

void multiply(const Poly& a, const Poly& b, Poly& out) {
    out.clear();
    for (const auto& [x, p] : a)
        for (const auto& [y, q] : b) {
            if (p * q == 0) continue;
            auto it = std::find_if(out.begin(), out.end(), [&](const auto& t) { return t.first == x + y; });
            if (it == out.end())
                out.emplace_back(x + y, p * q);
            else
                it->second += p * q;
        }
}

double mass(const Poly& p) {  // the terms' whole chance
    double e = 0;
    for (const auto& t : p) e += t.second;
    return e;
}

double multiplied(const Poly& p) {  // E[multiplier] over the terms, a sum of 0 counting as 1
    double e = 0;
    for (const auto& [x, q] : p) e += q * (x == 0 ? 1 : x);
    return e;
}

// A line's expected pay from the icon distributions of its cells, one per column. For symbol v
// and a run of exactly k: the first k cells are v or wild, not all wild, and cell k + 1 is
// neither; the cells are independent, so each term is a product over the cells, kept as a
// polynomial in the wilds' multiplier sum.
class LineWalk {
  public:
    explicit LineWalk(const SpinModel& model) : m_(model) {
        for (int id = 1; id <= m_.iconCount(); ++id) {
            if (m_.icon(id).has(kWild))
                wilds_.push_back(id);
            else if (m_.minComboForPayout[id - 1] != 0)
                symbols_.push_back(id);
        }
    }

    // shown[c][id - 1]: the chance that the line's cell in column c shows icon id. With `rows`, each
    // pay's lines and return, times `weight`, are added to rows[(id - 1) × (C + 1) + count].
    double expectedPay(const std::vector<const std::vector<double>*>& shown, std::vector<PayRow>* rows = nullptr,
                       double weight = 0) {
        auto tally = [&](int id, int count, double lines, double pays) {
            if (!rows) return;
            PayRow& row = (*rows)[static_cast<size_t>(id - 1) * (m_.columns + 1) + count];
            row.linesPerSpin += weight * lines;
            row.contribution += weight * pays;
        };
        const int columns = m_.columns;
        wildPoly_.assign(static_cast<size_t>(columns), {});
        std::vector<double> wildChance(static_cast<size_t>(columns), 0);
        for (int c = 0; c < columns; ++c)
            for (int id : wilds_) {
                const double p = (*shown[c])[id - 1];
                if (p == 0) continue;
                wildPoly_[c].emplace_back(m_.icon(id).multiplier, p);
                wildChance[c] += p;
            }
        double pay = 0;
        for (int v : symbols_) {
            const int minimum = m_.minComboForPayout[v - 1];
            Poly any = {{0.0, 1.0}}, allWild = {{0.0, 1.0}}, cell;
            for (int k = 1; k <= columns; ++k) {
                const double own = (*shown[k - 1])[v - 1];
                cell = wildPoly_[k - 1];
                cell.emplace_back(0.0, own);
                multiply(any, cell, scratch_);
                std::swap(any, scratch_);
                multiply(allWild, wildPoly_[k - 1], scratch_);
                std::swap(allWild, scratch_);
                if (k < minimum) continue;
                const double ends = k == columns ? 1 : 1 - (*shown[k])[v - 1] - wildChance[k];
                if (ends <= 0) continue;
                const double paid = m_.pay(v, k) * ends * (multiplied(any) - multiplied(allWild));
                pay += paid;
                if (rows && m_.pay(v, k) > 0) tally(v, k, ends * (mass(any) - mass(allWild)), paid);
            }
        }
        // A line of nothing but wilds pays as the machine's plain wild (or, with none, its opener).
        Poly all = {{0.0, 1.0}};
        for (int c = 1; c < columns; ++c) {
            multiply(all, wildPoly_[c], scratch_);
            std::swap(all, scratch_);
        }
        for (int opener : wilds_) {
            const double p = (*shown[0])[opener - 1];
            if (p == 0) continue;
            const int paid = m_.allWildIcon > 0 ? m_.allWildIcon : opener;
            const int minimum = m_.minComboForPayout[paid - 1];
            if (minimum == 0 || minimum > columns) continue;
            Poly first = {{m_.icon(opener).multiplier, p}};
            multiply(first, all, scratch_);
            pay += m_.pay(paid, columns) * multiplied(scratch_);
            if (rows && m_.pay(paid, columns) > 0)
                tally(paid, columns, mass(scratch_), m_.pay(paid, columns) * multiplied(scratch_));
        }
        return pay;
    }

  private:
    const SpinModel& m_;
    std::vector<int> wilds_, symbols_;
    std::vector<Poly> wildPoly_;
    Poly scratch_;
};

// The shown icon of every visible row of a column, from the drawn icon of each result row.
// fed[r]: the distribution of result row r + 1. Returns shown[v] for visible row v (0 = top).
std::vector<std::vector<double>> shownColumn(const SpinModel& model,
                                             const std::vector<std::vector<double>>& fed) {
    const int rows = model.rows, icons = model.iconCount();
    std::vector<std::vector<double>> shown(static_cast<size_t>(rows),
                                           std::vector<double>(static_cast<size_t>(icons), 0));
    // State: (rows still covered, covering icon) with its chance; (0, 0) when nothing covers.
    std::map<std::pair<int, int>, double> states = {{{0, 0}, 1.0}};
    for (int v = 0; v < rows; ++v) {
        const std::vector<double>& p = fed[static_cast<size_t>(rows - 1 - v)];
        std::map<std::pair<int, int>, double> next;
        for (const auto& [state, chance] : states) {
            if (state.first > 0) {
                shown[v][state.second - 1] += chance;
                next[{state.first - 1, state.first - 1 > 0 ? state.second : 0}] += chance;
                continue;
            }
            for (int id = 1; id <= icons; ++id) {
                if (p[id - 1] == 0) continue;
                const double q = chance * p[id - 1];
                shown[v][id - 1] += q;
                const int tall = model.icon(id).rowsTall;
                next[tall > 1 ? std::pair{tall - 1, id} : std::pair{0, 0}] += q;
            }
        }
        states = std::move(next);
    }
    return shown;
}

// Every grid of the spins without a spreading wild, each with its chance (the pattern's times its
// drawn icons'), scored at the stop as such a spin is, into `out`; false (and `out` untouched) when
// there are more than kMaxOrdinaryGrids.
constexpr double kMaxOrdinaryGrids = 1 << 20;
bool enumerateOrdinary(const SpinModel& model, const std::vector<Pattern>& patterns,
                       const std::vector<ColumnOdds>& odds, int scattersNeeded, SpinStratum& out) {
    const int rows = model.rows, columns = model.columns;
    double grids = 0;
    for (const Pattern& pattern : patterns) {
        if (pattern.forcedSpreader) continue;
        double count = 1;
        for (int r = 0; r < rows; ++r)
            if (pattern.rows[r] == 0)
                for (int c = 0; c < columns; ++c) {
                    int icons = 0;
                    for (int id = 1; id <= model.iconCount(); ++id)
                        icons += odds[c].weight[id - 1] > 0 && !model.spreadsById[id];
                    count *= icons;
                }
        grids += count;
        if (grids > kMaxOrdinaryGrids) return false;
    }
    SpinStratum all;
    all.enumerated = true;
    SpinState spin;
    ReelCombos combos;
    combos.resize(rows, columns);
    for (const Pattern& pattern : patterns) {
        if (pattern.forcedSpreader) continue;
        // The drawn positions and, for each, the icons it may show with their chances.
        std::vector<std::vector<std::pair<int, double>>> choices;
        std::vector<int> at;
        bool drawable = true;
        for (int r = 0; r < rows && drawable; ++r) {
            if (pattern.rows[r] > 0) {
                const auto combo = model.forcedCombo(pattern.rows[r]);
                for (int c = 0; c < columns; ++c) combos.set(r + 1, c + 1, combo[c]);
                continue;
            }
            for (int c = 0; c < columns; ++c) {
                std::vector<std::pair<int, double>> icons;
                for (int id = 1; id <= model.iconCount(); ++id)
                    if (odds[c].weight[id - 1] > 0 && !model.spreadsById[id])
                        icons.emplace_back(id, odds[c].weight[id - 1] / odds[c].total);
                drawable = drawable && !icons.empty();  // else every position of the column spreads
                choices.push_back(std::move(icons));
                at.push_back(r * columns + c);
            }
        }
        if (drawable) {
            std::vector<size_t> digit(choices.size(), 0);
            while (true) {
                double chance = pattern.probability;
                for (size_t j = 0; j < choices.size(); ++j) {
                    const auto& [id, p] = choices[j][digit[j]];
                    combos.set(at[j] / columns + 1, at[j] % columns + 1, id);
                    chance *= p;
                }
                const LandedSummary landed = landAndSummarize(model, combos, spin.grid, spin.lines.columnKeys.data());
                checkWinningPaylines(model, spin.grid, spin.lines);
                const double won = getPaylineWinnings(spin.lines.winningPaylines, 1, 0);
                all.add(won, scattersNeeded > 0 && landed.scatterIcons >= scattersNeeded, chance, won);
                size_t j = 0;
                while (j < digit.size() && ++digit[j] == choices[j].size()) digit[j++] = 0;
                if (j == digit.size()) break;
            }
        }
    }
    all.chance = all.weights;
    out = std::move(all);
    return true;
}

// --- Spins with a spreading wild ---

// Draws one position of column c from `weights` (restricted by `keep`), exactly in proportion.
int drawIcon(const ColumnOdds& col, engine::Random& random, int keep /* 0 all, 1 no spreader, 2 spreader */,
             const SpinModel& model) {
    double total = 0;
    for (int id = 1; id <= model.iconCount(); ++id) {
        const bool spreads = model.spreadsById[id];
        if ((keep == 1 && spreads) || (keep == 2 && !spreads)) continue;
        total += col.weight[id - 1];
    }
    // Weights are whole numbers, so a whole number draw keeps their proportions exact.
    double x = static_cast<double>(random.uniformInt(0, static_cast<int64_t>(total) - 1));
    for (int id = 1; id <= model.iconCount(); ++id) {
        const bool spreads = model.spreadsById[id];
        if ((keep == 1 && spreads) || (keep == 2 && !spreads)) continue;
        if (x < col.weight[id - 1]) return id;
        x -= col.weight[id - 1];
    }
    return 1;  // not reached: x is below the total
}

struct OrbOutcome {
    double win = 0;           // expected line win, bonus factor included, in bets
    double withoutBonus = 0;  // the same without the bonus factor
};

// Binomial coefficients for grids of up to 64 positions, from Pascal's triangle.
double binomial(int n, int k) {
    static const auto table = [] {
        std::array<std::array<double, 65>, 65> t{};
        for (int i = 0; i <= 64; ++i) {
            t[i][0] = 1;
            for (int j = 1; j <= i; ++j) t[i][j] = t[i - 1][j - 1] + (j < i ? t[i - 1][j] : 0);
        }
        return t;
    }();
    if (k < 0 || k > n || n > 64) return 0;
    return table[n][k];
}

// The pay of one line with the cells of `turned` (bits over the line's columns) made wilds of
// multiplier 0. keys: 0 for a wild; ids: the icon ids; mult: the wilds' multipliers.
double linePay(const SpinModel& model, const int* keys, const int* ids, const double* mult, unsigned turned) {
    const int columns = model.columns;
    auto key = [&](int c) { return (turned >> c) & 1 ? 0 : keys[c]; };
    auto multiplier = [&](int c) { return (turned >> c) & 1 ? 0.0 : mult[c]; };
    int lead = 0;
    while (lead < columns && key(lead) == 0) ++lead;
    int paid, count;
    if (lead == columns) {
        paid = model.allWildIcon > 0 ? model.allWildIcon : ids[0];
        count = columns;
    } else {
        paid = key(lead);
        count = lead + 1;
        while (count < columns && (key(count) == 0 || key(count) == paid)) ++count;
    }
    const int minimum = model.minComboForPayout[paid - 1];
    if (minimum == 0 || minimum > count) return 0;
    double sum = 0;
    for (int c = 0; c < count; ++c)
        if (key(c) == 0) sum += multiplier(c);
    return model.pay(paid, count) * (sum == 0 ? 1 : sum);
}

// The expected outcome of the orbs of the one spreading wild at `spreader` (a position) on `grid`,
// after the first drawing of the landing effects (which counted `bonusCells`).
OrbOutcome orbExpectation(const SpinModel& model, const Grid& grid, int spreader) {
    const int N = grid.positions(), columns = model.columns;
    std::vector<char> wild(static_cast<size_t>(N) + 1, 0), bonus(static_cast<size_t>(N) + 1, 0);
    int w0 = 0, b = 0;
    for (int p = 1; p <= N; ++p) {
        wild[p] = grid.cell(p).isWild();
        w0 += wild[p];
        bonus[p] = landingRole(grid.cell(p)) == LandingRole::BonusBadge;
        b += bonus[p];
    }
    const int m = N - w0;
    // The chances that the orbs end after n targets: by the one-in-three chance (third[n]) or by
    // finding no target in N tries and turning the spreading wild itself (fallback[n]).
    std::vector<double> third(static_cast<size_t>(m) + 2, 0), fallback(static_cast<size_t>(m) + 2, 0);
    double reach = 1;
    for (int t = 0; reach > 0; ++t) {
        const double fail = t == m ? 1 : std::pow(static_cast<double>(w0 + t) / N, N);
        fallback[t] += reach * fail;
        reach *= 1 - fail;
        if (t == m) break;
        third[t + 1] += reach / 3;
        reach *= 2.0 / 3;
    }
    // Per number of targets n: E[line pays] and E[line pays × bonus icons hit].
    std::vector<double> pays(static_cast<size_t>(m) + 1, 0), paysHit(static_cast<size_t>(m) + 1, 0);
    int keys[64], ids[64];
    double mult[64];
    for (int l = 1; l <= model.paylineCount; ++l) {
        const auto P = model.payline(l);
        int free[64], k = 0, bonusOnLine = 0;
        for (int c = 0; c < columns; ++c) {
            const GridCell& cell = grid.cell(P[c]);
            ids[c] = cell.value;
            keys[c] = cell.isWild() ? 0 : cell.value;
            mult[c] = P[c] == spreader ? 0 : cell.multiplier;  // the spreading wild ends plain
            if (!wild[P[c]]) {
                free[k++] = c;
                bonusOnLine += bonus[P[c]];
            }
        }
        std::vector<double> byCount(static_cast<size_t>(k) + 1, 0), hitByCount(static_cast<size_t>(k) + 1, 0);
        for (unsigned subset = 0; subset < (1u << k); ++subset) {
            unsigned turned = 0;
            int hits = 0;
            for (int j = 0; j < k; ++j)
                if (subset >> j & 1) {
                    turned |= 1u << free[j];
                    hits += bonus[P[free[j]]];
                }
            const double pay = linePay(model, keys, ids, mult, turned);
            if (pay == 0) continue;
            byCount[std::popcount(subset)] += pay;
            hitByCount[std::popcount(subset)] += pay * hits;
        }
        const double elsewhere = m > k ? static_cast<double>(b - bonusOnLine) / (m - k) : 0;
        for (int n = 0; n <= m; ++n) {
            const double all = binomial(m, n);
            for (int a = 0; a <= std::min(n, k); ++a) {
                if (byCount[a] == 0) continue;
                const double chance = binomial(m - k, n - a) / all;
                pays[n] += chance * byCount[a];
                paysHit[n] += chance * (hitByCount[a] + (n - a) * elsewhere * byCount[a]);
            }
        }
    }
    OrbOutcome out;
    for (int n = 0; n <= m; ++n) {
        for (int ended = 0; ended < 2; ++ended) {  // 0: by the one-in-three chance, 1: by the fallback
            const double chance = ended ? fallback[n] : third[n];
            if (chance == 0) continue;
            const int drawings = n + ended;  // landing drawings after the first
            out.withoutBonus += chance * pays[n];
            if (b == 0) {
                out.win += chance * pays[n];
                continue;
            }
            // Bonus icons counted: b at the first drawing, then at each orb's drawing the bonus icons
            // not yet hit; the first j targets are a uniform part of the n.
            const double hitWeight = (n > 0 ? (n + 1) / 2.0 : 0) + ended;
            out.win += chance * 2 * (b * (1.0 + drawings) * pays[n] - hitWeight * paysHit[n]);
        }
    }
    return out;
}

// Sums over sampled spreading-wild grids, each sample weighted by its likelihood ratio (1 when the
// grids are drawn as the reels draw them).
struct CrystalSums {
    double n = 0, sum = 0, squares = 0, bonusSum = 0, bonusSquares = 0, sending = 0, sendingSquares = 0;
    void add(const CrystalSums& o) {
        n += o.n, sum += o.sum, squares += o.squares, bonusSum += o.bonusSum, bonusSquares += o.bonusSquares;
        sending += o.sending, sendingSquares += o.sendingSquares;
    }
};

// How many times as often as the reels a precise run draws an icon on a spreading-wild grid.
int64_t tiltOf(const IconInfo& icon, const PreciseOptions* tilts) {
    if (!tilts) return 1;
    if (icon.has(kBonus)) return tilts->bonusTilt;
    if (icon.has(kWild) && !icon.has(kWildSpread)) return tilts->wildTilt;
    if (icon.rowsTall > 1) return tilts->tallTilt;
    return 1;
}

// Draws the grids of spins with a spreading wild, as the reels draw them or, for a precise run,
// importance-sampled: the icons behind the rare, large wins of those spins (bonus icons, whose
// factor grows with every orb; multiplying wilds; tall icons, which pay the most) drawn more often
// and each grid weighted by the ratio of the reels' chance to the draw's, for the same expectation
// with a much smaller spread.
class CrystalDraw {
  public:
    CrystalDraw(const SpinModel& model, const std::vector<Pattern>& patterns, const std::vector<ColumnOdds>& odds,
                const std::vector<double>& crystalWeight, const PreciseOptions* tilts)
        : model_(model), patterns_(patterns), odds_(odds), tilt_(static_cast<size_t>(model.iconCount()), 1) {
        for (double w : crystalWeight) cumulative_.push_back(weightTotal_ += w);
        for (int id = 1; id <= model.iconCount(); ++id)
            tilt_[id - 1] = std::max<int64_t>(1, tiltOf(model.icon(id), tilts));
        tilted_ = std::any_of(tilt_.begin(), tilt_.end(), [](int64_t t) { return t > 1; });
    }

    // With `realized`, each grid's orbs are also played once (from `orbRandom`, so the grids drawn
    // are the same with or without) and its win and award added with the grid's weight.
    void run(engine::Random& random, int64_t samples, CrystalSums& sums, SpinStratum* realized = nullptr,
             engine::Random* orbRandom = nullptr, int scattersNeeded = 0) const {
        const int rows = model_.rows, columns = model_.columns;
        SpinState spin;
        ReelCombos combos;
        combos.resize(rows, columns);
        std::vector<int> weighted;  // result-row-major indices of the drawn positions
        std::vector<double> firstAt;
        for (int64_t i = 0; i < samples; ++i) {
            const double u = random.uniformReal() * weightTotal_;
            const size_t which =
                std::min<size_t>(static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), u) -
                                                     cumulative_.begin()),
                                 patterns_.size() - 1);
            const Pattern& pattern = patterns_[which];
            weighted.clear();
            for (int r = 0; r < rows; ++r) {
                if (pattern.rows[r] > 0) {
                    const auto combo = model_.forcedCombo(pattern.rows[r]);
                    for (int c = 0; c < columns; ++c) combos.set(r + 1, c + 1, combo[c]);
                } else {
                    for (int c = 0; c < columns; ++c) weighted.push_back(r * columns + c);
                }
            }
            // The first drawn spreading wild: at position j with chance ∝ (no spreader before j) × q_j,
            // unless a forced row already holds one (then every position is drawn as it comes).
            size_t first = weighted.size();
            if (!pattern.forcedSpreader) {
                firstAt.clear();
                double none = 1, total = 0;
                for (int at : weighted) {
                    const ColumnOdds& col = odds_[at % columns];
                    const double q = col.spreading / col.total;
                    firstAt.push_back(total += none * q);
                    none *= 1 - q;
                }
                const double v = random.uniformReal() * total;
                first = std::min<size_t>(
                    static_cast<size_t>(std::upper_bound(firstAt.begin(), firstAt.end(), v) - firstAt.begin()),
                    weighted.size() - 1);
            }
            double ratio = 1;
            bool drawnSpreader = false;
            for (size_t j = 0; j < weighted.size(); ++j) {
                const int at = weighted[j], c = at % columns;
                const int keep = pattern.forcedSpreader ? 0 : j < first ? 1 : j == first ? 2 : 0;
                int id = draw(odds_[c], random, keep, ratio);
                if (model_.spreadsById[id]) {
                    if (drawnSpreader) id = 1;
                    drawnSpreader = true;
                }
                combos.set(at / columns + 1, c + 1, id);
            }
            const LandedSummary landed = landAndSummarize(model_, combos, spin.grid, spin.lines.columnKeys.data());
            const LandingCounts counts = unpackLandingCounts(landed.countLanes);
            OrbOutcome outcome;
            if (counts.orbs == 0) {  // covered by a tall icon: scored at the stop
                checkWinningPaylines(model_, spin.grid, spin.lines);
                outcome.win = outcome.withoutBonus = getPaylineWinnings(spin.lines.winningPaylines, 1, 0);
            } else if (counts.orbs == 1 && spin.grid.positions() <= 64) {
                int spreader = 0;
                for (int p = 1; p <= spin.grid.positions(); ++p)
                    if (spin.grid.cell(p).has(kWildSpread)) spreader = p;
                drawLandingEffects(spin.grid, spin.firstDrawing);  // pays the diamonds, as the scene does
                outcome = orbExpectation(model_, spin.grid, spreader);
            } else {  // several spreading wilds: one play of their orbs, as the scene would
                drawLandingEffects(spin.grid, spin.firstDrawing);
                resolveOrbs(spin.grid, random, spin.firstDrawing, spin.orbs);
                checkWinningPaylines(model_, spin.grid, spin.lines);
                outcome.win = getPaylineWinnings(spin.lines.winningPaylines, 1,
                                                 spin.firstDrawing.bonusBadges + spin.orbs.bonusBadges);
                outcome.withoutBonus = getPaylineWinnings(spin.lines.winningPaylines, 1, 0);
            }
            if (realized) {
                double won = outcome.win;
                if (counts.orbs == 1 && spin.grid.positions() <= 64) {  // the expectation above, played once
                    spin.orbs.orbsSent = spin.orbs.bonusBadges = 0;
                    spin.orbs.minigameLanded = false;
                    spin.orbs.targets.clear();
                    resolveOrbs(spin.grid, *orbRandom, spin.firstDrawing, spin.orbs);
                    checkWinningPaylines(model_, spin.grid, spin.lines);
                    won = getPaylineWinnings(spin.lines.winningPaylines, 1,
                                             spin.firstDrawing.bonusBadges + spin.orbs.bonusBadges);
                }
                realized->add(won, scattersNeeded > 0 && landed.scatterIcons >= scattersNeeded, ratio, outcome.win);
            }
            const double win = ratio * outcome.win, bonus = ratio * (outcome.win - outcome.withoutBonus);
            const double sends = counts.orbs > 0 ? ratio : 0;
            sums.n += 1;
            sums.sum += win;
            sums.squares += win * win;
            sums.bonusSum += bonus;
            sums.bonusSquares += bonus * bonus;
            sums.sending += sends;
            sums.sendingSquares += sends * sends;
        }
    }

  private:
    // drawIcon, with the bonus icons `tilt_` times as likely; `ratio` is multiplied by the reels'
    // chance of the icon over this draw's.
    int draw(const ColumnOdds& col, engine::Random& random, int keep, double& ratio) const {
        if (!tilted_) return drawIcon(col, random, keep, model_);
        int64_t total = 0, plain = 0;
        for (int id = 1; id <= model_.iconCount(); ++id) {
            const bool spreads = model_.spreadsById[id];
            if ((keep == 1 && spreads) || (keep == 2 && !spreads)) continue;
            const auto w = static_cast<int64_t>(col.weight[id - 1]);
            plain += w;
            total += w * tilt_[id - 1];
        }
        int64_t x = random.uniformInt(0, total - 1);
        for (int id = 1; id <= model_.iconCount(); ++id) {
            const bool spreads = model_.spreadsById[id];
            if ((keep == 1 && spreads) || (keep == 2 && !spreads)) continue;
            const int64_t w = static_cast<int64_t>(col.weight[id - 1]) * tilt_[id - 1];
            if (x < w) {
                ratio *= static_cast<double>(total) / (static_cast<double>(plain) * static_cast<double>(tilt_[id - 1]));
                return id;
            }
            x -= w;
        }
        return 1;  // not reached: x is below the total
    }

    const SpinModel& model_;
    const std::vector<Pattern>& patterns_;
    const std::vector<ColumnOdds>& odds_;
    std::vector<double> cumulative_;
    double weightTotal_ = 0;
    std::vector<int64_t> tilt_;  // [id - 1]
    bool tilted_ = false;
};

}  // namespace

ExactReport exactReturn(const SpinModel& model, const RoundRules& rules, int64_t crystalSamples,
                        int64_t rounds, uint64_t seed) {
    PreciseOptions options;
    options.rounds = rounds;
    options.seed = seed;
    return exactReport(model, rules, options, crystalSamples);
}

ExactReport preciseReturn(const SpinModel& model, const RoundRules& rules, const PreciseOptions& options) {
    return exactReport(model, rules, options, 0);
}

namespace {

uint64_t mixSeed(uint64_t x) {  // splitmix64: independent seeds for the blocks' generators
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Blocks `from` to `to` of kBlock samples each, over `threads` threads; block b draws from its
// own generator, and the blocks' sums are added in order, so the result is the same for any
// thread count.
constexpr int64_t kBlock = 1 << 15;
constexpr uint64_t kOrbSeed = 0x0b5ULL;  // the orbs played for the round-win distribution draw apart
void runBlocks(const CrystalDraw& draw, uint64_t seed, int64_t from, int64_t to, int threads, CrystalSums& sums,
               SpinStratum* realized, int scattersNeeded) {
    // The played spins' wins are held per block until added in order: a few hundred blocks at a time
    // keep that memory small however many grids a precision takes.
    constexpr int64_t kChunk = 256;
    if (realized && to - from > kChunk) {
        for (int64_t at = from; at < to; at += kChunk)
            runBlocks(draw, seed, at, std::min(to, at + kChunk), threads, sums, realized, scattersNeeded);
        return;
    }
    std::vector<CrystalSums> blocks(static_cast<size_t>(to - from));
    std::vector<SpinStratum> played(realized ? blocks.size() : 0);
    std::atomic<int64_t> next{from};
    std::vector<std::thread> workers;
    for (int k = 0; k < std::max(1, threads); ++k)
        workers.emplace_back([&] {
            for (int64_t b; (b = next.fetch_add(1)) < to;) {
                const uint64_t blockSeed = mixSeed(seed ^ mixSeed(static_cast<uint64_t>(b) + 1));
                engine::Random random(blockSeed), orbRandom(mixSeed(blockSeed ^ kOrbSeed));
                CrystalSums mine;
                const size_t at = static_cast<size_t>(b - from);
                draw.run(random, kBlock, mine, realized ? &played[at] : nullptr, &orbRandom, scattersNeeded);
                blocks[at] = mine;
            }
        });
    for (auto& w : workers) w.join();
    for (const CrystalSums& b : blocks) sums.add(b);
    for (const SpinStratum& p : played) realized->add(p);
}

}  // namespace

ExactReport exactReport(const SpinModel& model, const RoundRules& rules, const PreciseOptions& options,
                        int64_t crystalSamples) {
    const int64_t rounds = options.rounds;
    const uint64_t seed = options.seed;
    const bool precise = options.precision > 0;
    const auto start = std::chrono::steady_clock::now();
    ExactReport out;
    const std::vector<Pattern> patterns = patternsOf(model);
    const std::vector<ColumnOdds> odds = columnOdds(model);
    const int rows = model.rows, columns = model.columns, icons = model.iconCount();
    LineWalk walk(model);
    std::vector<PayRow> payRows(static_cast<size_t>(icons) * (columns + 1));
    for (int id = 1; id <= icons; ++id)
        for (int k = 0; k <= columns; ++k) {
            PayRow& row = payRows[static_cast<size_t>(id - 1) * (columns + 1) + k];
            row.icon = id;
            row.count = k;
            row.pay = model.pay(id, k);
        }
    for (const ColumnOdds& col : odds) out.reelWeights.push_back(col.weight);
    double scatterChance = 0, crystalChance = 0;
    double plainAwards = 0;  // a spin that draws no spreading wild and awards free spins
    std::vector<double> crystalWeight;
    for (const Pattern& pattern : patterns) {
        // The chance that no drawn position is a spreading wild, and the columns' distributions.
        double none = 1;
        std::vector<std::vector<std::vector<double>>> fed(static_cast<size_t>(columns));
        std::vector<double> scatters = {1};  // distribution of the scatters fed in
        std::vector<double> plainScatters = {1};  // the same with no spreading wild drawn (not summing to 1)
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                std::vector<double> p(static_cast<size_t>(icons), 0);
                double scatter = 0, plainScatter = 0, plainOther = 0;
                if (pattern.rows[r] > 0) {
                    const int id = model.forcedCombo(pattern.rows[r])[c];
                    p[id - 1] = 1;
                    scatter = model.landing[id - 1].fedScatter;
                    (scatter ? plainScatter : plainOther) = 1;
                } else {
                    const ColumnOdds& col = odds[c];
                    none *= 1 - col.spreading / col.total;
                    const double kept = col.total - col.spreading;
                    for (int id = 1; id <= icons; ++id) {
                        if (!model.spreadsById[id] && kept > 0) p[id - 1] = col.weight[id - 1] / kept;
                        if (model.landing[id - 1].fedScatter) scatter += col.weight[id - 1] / col.total;
                        if (!model.spreadsById[id])
                            (model.landing[id - 1].fedScatter ? plainScatter : plainOther) += col.weight[id - 1] / col.total;
                    }
                }
                std::vector<double> plainNext(plainScatters.size() + 1, 0);
                for (size_t s = 0; s < plainScatters.size(); ++s) {
                    plainNext[s] += plainScatters[s] * plainOther;
                    plainNext[s + 1] += plainScatters[s] * plainScatter;
                }
                plainScatters = std::move(plainNext);
                fed[c].push_back(std::move(p));
                std::vector<double> next(scatters.size() + 1, 0);
                for (size_t s = 0; s < scatters.size(); ++s) {
                    next[s] += scatters[s] * (1 - scatter);
                    next[s + 1] += scatters[s] * scatter;
                }
                scatters = std::move(next);
            }
        }
        if (rules.scatterIconsNeeded > 0)
            for (size_t s = static_cast<size_t>(rules.scatterIconsNeeded); s < scatters.size(); ++s)
                scatterChance += pattern.probability * scatters[s];
        if (rules.scatterIconsNeeded > 0 && !pattern.forcedSpreader)
            for (size_t s = static_cast<size_t>(rules.scatterIconsNeeded); s < plainScatters.size(); ++s)
                plainAwards += pattern.probability * plainScatters[s];
        const double crystal = pattern.forcedSpreader ? 1 : 1 - none;
        crystalChance += pattern.probability * crystal;
        crystalWeight.push_back(pattern.probability * crystal);
        if (pattern.forcedSpreader || none == 0) continue;
        std::vector<std::vector<std::vector<double>>> shown(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) shown[c] = shownColumn(model, fed[c]);
        double linePays = 0;
        std::vector<const std::vector<double>*> cells(static_cast<size_t>(columns));
        for (int l = 1; l <= model.paylineCount; ++l) {
            const auto P = model.payline(l);
            for (int c = 0; c < columns; ++c) cells[c] = &shown[c][(P[c] - 1) / columns];
            linePays += walk.expectedPay(cells, &payRows, pattern.probability * none);
        }
        out.lineReturn += pattern.probability * none * linePays;
    }
    for (const PayRow& row : payRows)
        if (row.linesPerSpin > 0) out.pays.push_back(row);
    out.freeSpinChance = scatterChance;
    out.crystalDrawn = crystalChance;
    const double n = rules.scatterIconsNeeded > 0 ? rules.freeSpinsFromScatters : 0;
    const double perAward = n * scatterChance < 1 ? n / (1 - n * scatterChance) : INFINITY;
    out.freeSpinsPerAward = rules.scatterIconsNeeded > 0 ? perAward : 0;

    // Spins with a spreading wild, drawn only among themselves.
    const double factor = std::isfinite(perAward) ? 1 / (1 - n * scatterChance) : INFINITY;
    const CrystalDraw draw(model, patterns, odds, crystalWeight, precise ? &options : nullptr);
    CrystalSums sums;
    auto scaled = [&](double s, double sq) -> Estimate {
        if (sums.n < 2) return {};
        const double ns = sums.n, mean = s / ns;
        const double variance = std::max(0.0, (sq - ns * mean * mean) / (ns - 1));
        return {crystalChance * mean, crystalChance * 1.96 * std::sqrt(variance / ns)};
    };
    // The round-win distribution's strata: the spins without a spreading wild and those with one.
    const bool distribution = rounds > 0 && std::isfinite(factor);
    const int scattersNeeded = rules.scatterIconsNeeded > 0 ? rules.scatterIconsNeeded : 0;
    SpinStratum ordinary, crystal;
    ordinary.chance = 1 - crystalChance;
    ordinary.exactMean = ordinary.chance > 0 ? out.lineReturn / ordinary.chance : 0;
    ordinary.awardChance = ordinary.chance > 0 ? std::clamp(plainAwards / ordinary.chance, 0.0, 1.0) : -1;
    crystal.awardChance = crystalChance > 0 ? std::clamp((scatterChance - plainAwards) / crystalChance, 0.0, 1.0) : -1;
    crystal.chance = crystalChance;
    SpinStratum* played = distribution && crystalChance > 0 ? &crystal : nullptr;
    if (crystalChance > 0 && !precise) {
        engine::Random random(seed), orbRandom(seed ^ kOrbSeed);
        draw.run(random, std::max<int64_t>(crystalSamples, 2), sums, played, &orbRandom, scattersNeeded);
    } else if (crystalChance > 0) {
        // Blocks until the return's interval is within the precision asked for: a first 4, then as
        // many as the spread so far says are needed (with a tenth more), up to kMaxBlocks.
        const double target = options.precision / (std::isfinite(factor) ? factor : 1);
        int64_t done = 0, wanted = 4;
        constexpr int64_t kMaxBlocks = int64_t{1} << 16;  // 2^31 samples
        while (done < wanted) {
            runBlocks(draw, seed, done, wanted, options.threads, sums, played, scattersNeeded);
            done = wanted;
            const double halfWidth = scaled(sums.sum, sums.squares).halfWidth;
            if (halfWidth <= target || done >= kMaxBlocks) break;
            const double ratio = halfWidth / target;
            wanted = std::min(kMaxBlocks, static_cast<int64_t>(std::ceil(static_cast<double>(done) * ratio * ratio * 1.1)));
        }
    }
    const int64_t samples = static_cast<int64_t>(sums.n);
    out.crystalReturn = scaled(sums.sum, sums.squares);
    out.crystalBonus = scaled(sums.bonusSum, sums.bonusSquares);
    out.crystalSamples = samples;
    if (samples > 0 && !precise) {
        const double share = sums.sending / static_cast<double>(samples);
        out.crystalSpins = {
            crystalChance * share,
            crystalChance * 1.96 * std::sqrt(share * (1 - share) / static_cast<double>(samples))};
    } else if (samples > 0) {
        out.crystalSpins = scaled(sums.sending, sums.sendingSquares);
    }
    const double spinReturn = out.lineReturn + out.crystalReturn.value;
    out.total = {spinReturn * factor, out.crystalReturn.halfWidth * factor};
    out.freeSpinReturn = {spinReturn * (factor - 1), out.crystalReturn.halfWidth * (factor - 1)};

    // What is not linear in the spins (whether any line wins, the round's whole win) from rounds.
    if (distribution) {
        RoundTally tally;
        engine::Random roundRandom(seed ^ 0x5eedULL);
        // The spins without a spreading wild: every grid when there are few enough, else those the
        // rounds play.
        ordinary.enumerated = ordinary.chance > 0 && enumerateOrdinary(model, patterns, odds, scattersNeeded, ordinary);
        playRounds(model, rules, roundRandom, rounds, tally, nullptr, nullptr,
                   ordinary.enumerated || ordinary.chance <= 0 ? nullptr : &ordinary);
        out.ordinarySpins = ordinary.enumerated ? 0 : ordinary.samples;
        out.ordinaryEnumerated = ordinary.enumerated;
        // A part with a chance but no spin met (too few rounds) would leave the distribution short.
        if ((ordinary.chance <= 0 || ordinary.weights > 0) && (crystal.chance <= 0 || crystal.weights > 0))
            out.volatility = volatilityOfSpins({ordinary, crystal}, static_cast<int>(n), &out.roundWins, &out.spinWins);
        const SimulationReport r = reportOf(tally, rules);
        out.hitRate = r.hitRate;
        out.fiveInARow = r.fiveInARow;
        out.minigameIcon = r.minigameIcon;
        out.bigWin = r.bigWin;
        out.celebration = r.celebration;
        out.diamondPayments = r.diamondPayments;
        out.sampledRounds = rounds;
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

}  // namespace slots::math
