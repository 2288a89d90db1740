// Draw + score of one spin with no display, in spins per second on one core; whole rounds over
// threads; the exact report, and the precise one. Uses the built-in
// machine when its files are present, else an inline 5×3 machine with 25 paylines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/math/Spin.h"
#include "tools/math/MachineMath.h"

namespace {

using nlohmann::json;

json readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
}

json inlineReelData() {
    json icons = json::array();
    for (int odds : {300, 280, 260, 240, 200, 180, 160, 120, 80})
        icons.push_back({{"odds", odds}, {"special", ""}});
    icons.push_back({{"odds", 20}, {"special", {{"wild", true}, {"multiplier", 2}, {"showIcon", true}}}});
    icons.push_back({{"odds", 1}, {"special", {{"wild", true}, {"wildSpread", true}, {"multiplier", 1}}}});
    icons.push_back({{"odds", 30}, {"special", {{"scatter", true}, {"showIcon", true}}}});
    icons.push_back({{"odds", 10}, {"special", {{"bonus", true}, {"showIcon", true}}}});
    icons.push_back({{"odds", 30}, {"special", {{"diamonds", true}}}});
    json columns = json::array();
    for (int c = 0; c < 5; ++c) columns.push_back({{"reelXPosition", 100 + 130 * c}, {"maxReelNumber", 14}});
    return {{"data", {{"totalReelsTall", 3}}}, {"reelData", columns}, {"reelIcons", icons}};
}

json inlineWinningCombos() {
    // 25 lines over rows 0..2 (top to bottom) per column.
    const int shapes[25][5] = {
        {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {2, 2, 2, 2, 2}, {0, 1, 2, 1, 0}, {2, 1, 0, 1, 2},
        {0, 0, 1, 2, 2}, {2, 2, 1, 0, 0}, {1, 0, 0, 0, 1}, {1, 2, 2, 2, 1}, {0, 1, 1, 1, 0},
        {2, 1, 1, 1, 2}, {1, 0, 1, 2, 1}, {1, 2, 1, 0, 1}, {0, 1, 0, 1, 0}, {2, 1, 2, 1, 2},
        {1, 1, 0, 1, 1}, {1, 1, 2, 1, 1}, {0, 0, 2, 0, 0}, {2, 2, 0, 2, 2}, {0, 2, 0, 2, 0},
        {2, 0, 2, 0, 2}, {1, 0, 2, 0, 1}, {1, 2, 0, 2, 1}, {0, 2, 2, 2, 0}, {2, 0, 0, 0, 2},
    };
    json paylines = json::array(), colors = json::array();
    for (const auto& s : shapes) {
        json line = json::array();
        for (int c = 0; c < 5; ++c) line.push_back(s[c] * 5 + c + 1);
        paylines.push_back(line);
        colors.push_back("red");
    }
    json winAmounts = json::array();
    // Plain icons pay from three in a row, rarer ones more; the wild pays for a full line only.
    for (int i = 0; i < 9; ++i) winAmounts.push_back({0, 0, 0.1 * (i + 1), 0.4 * (i + 1), 2 * (i + 1)});
    winAmounts.push_back({0, 0, 0, 0, 50});
    for (int i = 10; i < 14; ++i) winAmounts.push_back({0, 0, 0, 0, 0});
    return {{"paylines", paylines}, {"paylineColors", colors}, {"winAmounts", winAmounts}};
}

slots::SpinModel loadModel(std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(SLOTS_RESOURCES_DIR) / "machines" / "tarkel";
    json reelData = readJson(dir / "reeldata.json");
    json odds = readJson(dir / "odds.json");
    json combos = readJson(dir / "winningcombos.json");
    auto built = slots::buildSpinModel(reelData, odds, combos);
    name = "tarkel";
    if (!built.model) {
        built = slots::buildSpinModel(
            inlineReelData(),
            json{{"forcedResultPercentage", 0.02}, {"forcedCombos", {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}}}},
            inlineWinningCombos());
        name = "inline";
    }
    return std::move(*built.model);
}

// As the simulator plays: the results without the grid laid out when no wild shows. With the
// argument 1 the grid is laid out at every spin, as the tests and any caller reading it get it.
void BM_SpinDrawAndScore(benchmark::State& state) {
    std::string name;
    const slots::SpinModel model = loadModel(name);
    engine::Random random(20240601);
    slots::SpinState spin;
    spin.layGrid = state.range(0) != 0;
    double paid = 0;
    for (auto _ : state) {
        slots::playSpin(model, random, {}, 1, spin);
        paid += spin.totalSpinWinnings;
        benchmark::DoNotOptimize(paid);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(name + ", " + std::to_string(model.columns) + "x" + std::to_string(model.rows) + ", " +
                   std::to_string(model.paylineCount) + " lines");
    state.counters["lineReturn"] = paid / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SpinDrawAndScore)->Arg(0)->Arg(1);

void BM_DrawOnly(benchmark::State& state) {
    std::string name;
    const slots::SpinModel model = loadModel(name);
    engine::Random random(7);
    slots::ReelCombos combos;
    for (auto _ : state) {
        slots::getReelColumns(model, random, {}, combos);
        benchmark::DoNotOptimize(combos.ids().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawOnly);

// The draw and the general landing (position by position, as machines beyond the small grids'
// shapes land, and the exact report): with BM_DrawOnly it tells what that landing takes.
void BM_DrawAndLand(benchmark::State& state) {
    std::string name;
    const slots::SpinModel model = loadModel(name);
    engine::Random random(20240601);
    slots::SpinState spin;
    for (auto _ : state) {
        slots::getReelColumns(model, random, {}, spin.reelCombos);
        const auto summary =
            slots::landAndSummarize(model, spin.reelCombos, spin.grid, spin.lines.columnKeys.data());
        benchmark::DoNotOptimize(summary);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawAndLand);

slots::math::RoundRules tarkelRules(const slots::SpinModel& model) {
    const json machine =
        readJson(std::filesystem::path(SLOTS_RESOURCES_DIR) / "machines" / "tarkel" / "machinedata.json");
    const json reels = machine.value("reels", json::object());
    slots::math::RoundRules rules;
    rules.scatterIconsNeeded = reels.value("scatterIconsNeeded", 0);
    rules.freeSpinsFromScatters = reels.value("freeSpinsFromScatters", 0);
    rules.miniGameAfterXSpins = reels.value("miniGameAfterXSpins", 0.0);
    rules.celebrationBets = 0.25 * model.maxWin;
    return rules;
}

// Whole rounds over threads (`simulate`): rounds per second, for the scaling over the cores.
void BM_SimulateRounds(benchmark::State& state) {
    std::string name;
    const slots::SpinModel model = loadModel(name);
    const auto rules = tarkelRules(model);
    const int threads = static_cast<int>(state.range(0));
    const int64_t rounds = 4'000'000 * threads;
    for (auto _ : state) {
        const auto report = slots::math::simulate(model, rules, rounds, threads, 1);
        benchmark::DoNotOptimize(report.returnToPlayer.value);
    }
    state.SetItemsProcessed(state.iterations() * rounds);
}
BENCHMARK(BM_SimulateRounds)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole `exact` report on one core.
void BM_ExactReport(benchmark::State& state) {
    std::string name;
    const slots::SpinModel model = loadModel(name);
    const auto rules = tarkelRules(model);
    for (auto _ : state) {
        const auto report = slots::math::exactReturn(model, rules);
        benchmark::DoNotOptimize(report.total.value);
        state.counters["deviation+/-"] = report.volatility.deviationHalfWidth;
    }
}
BENCHMARK(BM_ExactReport)->Unit(benchmark::kMillisecond);

// `exact --precision 0.01` on 1 to 8 threads: the return to ±0.01 points, the rounds' figures
// and volatility included. Reports the grids sampled and the interval reached.
void BM_ExactPrecise(benchmark::State& state) {
    std::string name;
    const slots::SpinModel model = loadModel(name);
    const auto rules = tarkelRules(model);
    slots::math::PreciseOptions options;
    options.precision = 0.0001;
    options.threads = static_cast<int>(state.range(0));
    slots::math::ExactReport report;
    for (auto _ : state) {
        report = slots::math::preciseReturn(model, rules, options);
        benchmark::DoNotOptimize(report.total.value);
    }
    state.counters["grids"] = static_cast<double>(report.crystalSamples);
    state.counters["points"] = 100 * report.total.halfWidth;
    state.counters["deviation"] = report.volatility.deviation;
    state.counters["deviation+/-"] = report.volatility.deviationHalfWidth;
}
BENCHMARK(BM_ExactPrecise)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The round-win distribution's own cost in `exact`: tarkel's spin distribution (27,000 bets long)
// split by the award at its exact chance, the free spins' rounds solved in transforms, then the
// sums of 100, 1,000 and 10,000 rounds.
void BM_RoundWinDistribution(benchmark::State& state) {
    std::string name;
    const slots::SpinModel model = loadModel(name);
    const auto rules = tarkelRules(model);
    const auto report = slots::math::exactReturn(model, rules, 20000, 200000, 1);
    slots::math::WinLattice noAward = report.spinWins, award = report.spinWins;
    for (double& p : noAward.chance) p *= 1 - report.freeSpinChance;
    for (double& p : award.chance) p *= report.freeSpinChance;
    double deviation = 0;
    for (auto _ : state) {
        const auto round = slots::math::roundOfSpins(noAward, award, rules.freeSpinsFromScatters);
        deviation = slots::math::volatilityOf(round, 0).deviation;
        benchmark::DoNotOptimize(deviation);
    }
    state.counters["points"] = static_cast<double>(report.spinWins.chance.size());
}
BENCHMARK(BM_RoundWinDistribution)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
