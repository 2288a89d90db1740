// The shipped machine's README states what it returns and how often its features come, each with a
// tolerance; `exact` must find every figure within it. Retuning the machine means restating them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "machine/MachineCheck.h"
#include "tools/math/MachineMath.h"

namespace fs = std::filesystem;
using namespace slots;

namespace {

struct Stated {
    // The cell as the README writes it, kept for the failure message.
    std::string text;
    double value;      // a share (0.961 for "96.1 %"), a "1 in N" as N, or a plain number
    double tolerance;  // in points, in N, or plain
    enum Kind { Percent, OneIn, Plain } kind;
};

// The rows of the README's table "| figure | stated | tolerance |".
std::map<std::string, Stated> statedFigures(const fs::path& readme) {
    // A file that cannot be opened yields no lines and so an empty map, which the test's first
    // assertion catches.
    std::ifstream in(readme);
    std::map<std::string, Stated> out;
    std::string line;
    bool inTable = false;
    // Groups 1 to 3 are the name, the stated text and the tolerance. The word "points" may follow
    // the tolerance but is not read; the stated text alone decides the unit.
    const std::regex row(R"(^\| ([^|]+?) \| ([^|]+?) \| ([0-9.]+)( points)? \|$)");
    while (std::getline(in, line)) {
        if (line == "| figure | stated | tolerance |") {
            inTable = true;
            continue;
        }
        if (!inTable || line.starts_with("|---")) continue;
        std::smatch m;
        // The first line that is not a row ends the table. A malformed row therefore also drops
        // the rows below it, and the test's last loop reports their figures as not stated.
        if (!std::regex_match(line, m, row)) break;
        Stated s{m[2], 0, std::stod(m[3]), Stated::Plain};
        std::smatch v;
        // A percentage and its tolerance both become shares: "96.1 %" with "0.5 points" gives
        // 0.961 and 0.005.
        if (std::regex_match(s.text, v, std::regex(R"(([0-9.]+) %)"))) {
            s.kind = Stated::Percent;
            s.value = std::stod(v[1]) / 100;
            s.tolerance /= 100;
        } else if (std::regex_match(s.text, v, std::regex(R"(1 in ([0-9]+) \w+)"))) {
            // Here the tolerance stays in N: "1 in 50 spins" with 2 accepts 48 to 52.
            s.kind = Stated::OneIn;
            s.value = std::stod(v[1]);
        } else {
            s.value = std::stod(s.text);
        }
        out[m[1]] = s;
    }
    return out;
}

TEST(TarkelFigures, ExactFindsWhatTheReadmeStates) {
    const fs::path dir = fs::path(SLOTS_RESOURCES_DIR) / "machines" / "tarkel";
    const auto stated = statedFigures(dir / "README.md");
    ASSERT_FALSE(stated.empty()) << "no table of stated figures in the README";
    const engine::Files files(SLOTS_RESOURCES_DIR, fs::temp_directory_path());
    const LoadedMachine machine = loadMachine(files, "tarkel");
    ASSERT_TRUE(machine.playable());
    const math::RoundRules rules = math::roundRules(machine.description.reels, *machine.model);
    const math::ExactReport r = math::exactReturn(*machine.model, rules);  // as `slots-math exact` runs it
    const std::map<std::string, double> found = {
        {"return to player", r.total.value},
        {"ordinary line wins", r.lineReturn},
        {"crystal-wild spins", r.crystalReturn.value},
        {"bonus factor", r.crystalBonus.value},
        {"free spins", r.freeSpinReturn.value},
        {"hit rate", r.hitRate.value},
        {"free-spin awards", r.freeSpinChance},
        {"crystal wild", r.crystalSpins.value},
        {"minigame icon", r.minigameIcon.value},
        {"five in a row", r.fiveInARow.value},
        {"big-win picture", r.bigWin.value},
        {"coin celebration", r.celebration.value},
        {"diamond payments per spin", r.diamondPayments.value},
        {"round-win deviation", r.volatility.deviation},
        {"ahead after 10,000 spins", r.volatility.ahead[2]},
    };
    for (const auto& [name, s] : stated) {
        const auto it = found.find(name);
        if (it == found.end()) {
            ADD_FAILURE() << "the README states \"" << name << "\", which exact does not report";
            continue;
        }
        const double value =
            s.kind == Stated::OneIn ? (it->second > 0 ? 1 / it->second : INFINITY) : it->second;
        EXPECT_NEAR(value, s.value, s.tolerance) << name << ": the README states " << s.text;
    }
    for (const auto& [name, value] : found)
        EXPECT_TRUE(stated.count(name)) << "the README does not state " << name;
    // The volatility's distribution holds each part of a spin at its exact chance: its mean is the
    // return, within both intervals.
    EXPECT_NEAR(r.volatility.mean, r.total.value, r.volatility.meanHalfWidth + r.total.halfWidth);
    EXPECT_LT(r.volatility.meanHalfWidth, 0.003);
}

}  // namespace
