/*
 * Loads the built-in machine's three JSON files, builds a model from them and plays 20,000 spins
 * on it, checking the grid and winnings after each one. The line return is printed, not checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/math/Spin.h"

using namespace slots;

namespace {

// Gives nullopt both for a file that cannot be opened and for invalid JSON; with exceptions off, a
// failed parse comes back as a discarded value.
std::optional<nlohmann::ordered_json> readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto j = nlohmann::ordered_json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// The built-in machine is authored separately; its files must build a model the math accepts.
TEST(TarkelMachine, BuildsAndPlays) {
    const std::filesystem::path dir = std::filesystem::path(SLOTS_RESOURCES_DIR) / "machines" / "tarkel";
    for (const char* f : {"reeldata.json", "odds.json", "winningcombos.json"})
        if (!std::filesystem::exists(dir / f)) GTEST_SKIP() << "no " << (dir / f) << " yet";
    const auto reelData = readJson(dir / "reeldata.json");
    const auto oddsData = readJson(dir / "odds.json");
    const auto winningCombos = readJson(dir / "winningcombos.json");
    ASSERT_TRUE(reelData && oddsData && winningCombos) << "a machine file is not valid JSON";
    const BuiltSpinModel built = buildSpinModel(*reelData, *oddsData, *winningCombos);
    for (const auto& e : built.errors) ADD_FAILURE() << e;
    // Warnings fail the test as well, though a model can be built despite them.
    for (const auto& w : built.warnings) ADD_FAILURE() << "warning: " << w;
    ASSERT_TRUE(built.model);
    const SpinModel& model = *built.model;
    EXPECT_LE(model.iconCount(), 14);
    EXPECT_GE(model.paylineCount, 1);

    // The fixed seed makes a failing spin repeatable.
    engine::Random random(2024);
    SpinState spin;
    double paid = 0;
    const int spins = 20000;
    for (int i = 0; i < spins; ++i) {
        // With a bet of 1, paid / spins is directly the share of the bets returned.
        playSpin(model, random, {}, 1, spin);
        // Spreading wilds must be resolved by the time playSpin returns.
        ASSERT_FALSE(hasSpreadingWild(spin.grid));
        ASSERT_GE(spin.totalSpinWinnings, 0);
        paid += spin.totalSpinWinnings;
    }
    // A spin costs the bet whatever the paylines; the share of it paid back by line wins, for the record.
    std::cout << "tarkel line return over " << spins << " spins: " << paid / spins << "\n";
}

}  // namespace
