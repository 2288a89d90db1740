// slots-math: what a machine returns, how often it hits and whether its files are sound.
//
//   slots-math check MACHINE_DIR [--resources DIR]
//   slots-math exact MACHINE_DIR [--samples N] [--rounds N] [--seed S]
//   slots-math simulate MACHINE_DIR --spins N [--threads T] [--seed S]
//
// MACHINE_DIR is a machine's folder, inside a folder named "machines" (as resources/machines/tarkel).
// Exit status: 0 done (check: the machine is sound), 1 the machine has problems, 2 a bad command.
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "machine/MachineCheck.h"
#include "tools/math/MachineMath.h"

namespace fs = std::filesystem;
using namespace slots;

namespace {

constexpr const char* kUsage =
    "usage: slots-math check MACHINE_DIR [--resources DIR]\n"
    "       slots-math exact MACHINE_DIR [--samples N] [--rounds N] [--seed S]\n"
    "       slots-math simulate MACHINE_DIR --spins N [--threads T] [--seed S]\n"
    "MACHINE_DIR is a machine folder inside a folder named \"machines\", e.g. resources/machines/tarkel.\n";

int usage(const std::string& problem) {
    std::cerr << "slots-math: " << problem << "\n" << kUsage;
    return 2;
}

std::optional<int64_t> wholeNumber(const std::string& text, int64_t lo, int64_t hi) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

struct Folder {
    fs::path resources;  // the folder holding machines/
    std::string name;
};

std::optional<Folder> machineFolder(const std::string& arg, std::string& problem) {
    std::error_code ec;
    const fs::path dir = fs::weakly_canonical(fs::path(arg), ec);
    if (ec || !fs::is_directory(dir)) {
        problem = arg + " is not a folder";
        return std::nullopt;
    }
    if (dir.parent_path().filename() != "machines") {
        problem = arg + " is not inside a folder named \"machines\"";
        return std::nullopt;
    }
    return Folder{dir.parent_path().parent_path(), dir.filename().string()};
}

std::string percent(double v, int places = 2) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f %%", places, 100 * v);
    return buffer;
}
std::string percent(const math::Estimate& e, int places = 2) {
    if (e.halfWidth == 0) return percent(e.value, places);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.*f %% +/- %.*f", places, 100 * e.value, places,
                  100 * e.halfWidth);
    return buffer;
}
std::string oneIn(double p) {
    if (p <= 0) return "never";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "1 in %.0f", 1 / p);
    return buffer;
}
std::string oneIn(const math::Estimate& e) {
    if (e.value <= 0) return "never seen";
    char buffer[96];
    const double lo = e.value + e.halfWidth, hi = std::max(e.value - e.halfWidth, 0.0);
    if (hi > 0)
        std::snprintf(buffer, sizeof buffer, "1 in %.0f (%.0f to %.0f)", 1 / e.value, 1 / lo, 1 / hi);
    else
        std::snprintf(buffer, sizeof buffer, "1 in %.0f (at least %.0f)", 1 / e.value, 1 / lo);
    return buffer;
}

struct Loaded {
    LoadedMachine machine;
    math::RoundRules rules;
};

std::optional<Loaded> load(const Folder& folder) {
    const engine::Files files(folder.resources, fs::temp_directory_path());
    Loaded out{loadMachine(files, folder.name), {}};
    if (!out.machine.playable()) {
        for (const auto& p : out.machine.problems) std::cout << p << "\n";
        std::cout << folder.name << ": the machine cannot be played; `slots-math check` lists what to fix\n";
        return std::nullopt;
    }
    out.rules = math::roundRules(out.machine.description.reels, *out.machine.model);
    return out;
}

int check(const Folder& folder, const std::optional<fs::path>& shared) {
    const engine::Files files(folder.resources, fs::temp_directory_path());
    std::optional<engine::Files> sharedFiles;
    if (shared) sharedFiles.emplace(*shared, fs::temp_directory_path());
    const auto problems = checkMachine(files, folder.name, sharedFiles ? &*sharedFiles : nullptr);
    for (const auto& p : problems) std::cout << p << "\n";
    if (problems.empty()) {
        std::cout << folder.name << ": sound\n";
        return 0;
    }
    std::cout << folder.name << ": " << problems.size()
              << (problems.size() == 1 ? " problem\n" : " problems\n");
    return 1;
}

int exact(const Folder& folder, int64_t samples, int64_t rounds, uint64_t seed) {
    const auto loaded = load(folder);
    if (!loaded) return 1;
    math::ExactReport r;
    try {
        r = math::exactReturn(*loaded->machine.model, loaded->rules, samples, rounds, seed);
    } catch (const std::exception& e) {
        std::cout << folder.name << ": " << e.what() << "\n";
        return 1;
    }
    if (!std::isfinite(r.total.value))
        std::cout << folder.name << ": free spins award more free spins than they use ("
                  << oneIn(r.freeSpinChance) << " spins award " << loaded->rules.freeSpinsFromScatters
                  << "): a round may never end\n";
    std::cout << folder.name << ": exact return per paid spin, free spins included (bet 1)\n"
              << "return to player            " << percent(r.total) << "\n"
              << "  ordinary line wins        " << percent(r.lineReturn) << "  (exact)\n"
              << "  spreading-wild spins      " << percent(r.crystalReturn) << "  (" << r.crystalSamples
              << " sampled grids, orbs exact)\n"
              << "    of which bonus factor   " << percent(r.crystalBonus) << "\n"
              << "  free spins                " << percent(r.freeSpinReturn) << "\n"
              << "free spins awarded          " << oneIn(r.freeSpinChance) << " spins (exact), " << std::fixed
              << std::setprecision(2) << r.freeSpinsPerAward << " spins per award\n"
              << "spreading wild drawn        " << oneIn(r.crystalDrawn) << " spins (exact)\n"
              << "spreading wild sends orbs   " << oneIn(r.crystalSpins) << " spins\n"
              << "from " << r.sampledRounds << " sampled rounds (95 % intervals):\n"
              << "hit rate (paid spins)       " << percent(r.hitRate) << "\n"
              << "five in a row               " << oneIn(r.fiveInARow) << " spins\n"
              << "minigame icon               " << oneIn(r.minigameIcon) << " spins\n"
              << "big-win picture             " << oneIn(r.bigWin) << " rounds\n"
              << "coin celebration            " << oneIn(r.celebration) << " rounds (win of "
              << std::setprecision(0) << loaded->rules.celebrationBets << " bets or more)\n"
              << std::setprecision(3) << "diamond payments per spin   " << r.diamondPayments.value << "\n"
              << std::setprecision(2) << "time                        " << r.seconds << " s\n";
    return 0;
}

int simulate(const Folder& folder, int64_t spins, int threads, uint64_t seed) {
    const auto loaded = load(folder);
    if (!loaded) return 1;
    const bool terminal = isatty(STDERR_FILENO) != 0;
    auto bar = [&](double done) {
        const int width = 40, filled = static_cast<int>(done * width);
        std::cerr << "\r[" << std::string(static_cast<size_t>(filled), '#')
                  << std::string(static_cast<size_t>(width - filled), '.') << "] "
                  << static_cast<int>(done * 100) << " %" << std::flush;
        if (done >= 1) std::cerr << "\n";
    };
    const auto r =
        math::simulate(*loaded->machine.model, loaded->rules, spins, threads, seed,
                       terminal ? std::function<void(double)>(bar) : std::function<void(double)>());
    std::cout << folder.name << ": " << r.rounds << " rounds (" << r.spins << " spins, " << r.freeSpins
              << " free), seed " << seed << ", " << threads << " threads\n"
              << "return to player            " << percent(r.returnToPlayer) << "\n"
              << "  paid spins                " << percent(r.paidSpinReturn) << "\n"
              << "  free spins                " << percent(r.freeSpinReturn) << "\n"
              << "hit rate (paid spins)       " << percent(r.hitRate) << "\n"
              << "free spins awarded          " << oneIn(r.freeSpinAwards) << " spins\n"
              << "spreading wild sends orbs   " << oneIn(r.crystalSpins) << " spins\n"
              << "five in a row               " << oneIn(r.fiveInARow) << " spins\n"
              << "big-win picture             " << oneIn(r.bigWin) << " rounds\n"
              << "coin celebration            " << oneIn(r.celebration) << " rounds\n"
              << "longest losing streak       " << r.longestLosingStreak << " rounds\n"
              << "apart from the line wins:\n"
              << "  minigame icon             " << oneIn(r.minigameIcon) << " spins\n"
              << std::fixed << std::setprecision(2) << "  periodic minigames        "
              << r.periodicMinigames * 100 << " per 100 rounds\n"
              << std::setprecision(3) << "  diamond payments per spin " << r.diamondPayments.value << "\n"
              << "round wins in bets:\n";
    for (size_t b = 0; b < r.bands.size(); ++b)
        std::cout << "  " << std::left << std::setw(14) << math::kBandNames[b] << std::right << std::setw(12)
                  << r.bands[b] << "  "
                  << percent(r.rounds > 0 ? static_cast<double>(r.bands[b]) / r.rounds : 0, 4) << "\n";
    if (r.roundsCut > 0)
        std::cout << r.roundsCut << " rounds were stopped after a million spins: the free spins award more "
                  << "free spins than they use, so a round may never end\n";
    std::cout << std::setprecision(2) << "time                        " << r.seconds << " s\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage(argc < 2 ? "no command" : "no machine folder");
    const std::string command = argv[1];
    std::string problem;
    const auto folder = machineFolder(argv[2], problem);
    if (!folder) return usage(problem);
    std::optional<fs::path> resources;
    int64_t spins = -1, threads = 1, samples = 100000, rounds = 1000000;
    uint64_t seed = 1;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return usage(option + " needs a value");
        const std::string value = argv[++i];
        std::optional<int64_t> v;
        if (option == "--resources" && command == "check") {
            resources = value;
            continue;
        }
        if (option == "--spins" && command == "simulate") {
            if (!(v = wholeNumber(value, 1, int64_t{1} << 50)))
                return usage("--spins is not a whole number from 1");
            spins = *v;
        } else if (option == "--threads" && command == "simulate") {
            if (!(v = wholeNumber(value, 1, 1024)))
                return usage("--threads is not a whole number from 1 to 1024");
            threads = *v;
        } else if (option == "--seed" && command != "check") {
            if (!(v = wholeNumber(value, 0, INT64_MAX)))
                return usage("--seed is not a whole number of at least 0");
            seed = static_cast<uint64_t>(*v);
        } else if (option == "--samples" && command == "exact") {
            if (!(v = wholeNumber(value, 2, int64_t{1} << 40)))
                return usage("--samples is not a whole number from 2");
            samples = *v;
        } else if (option == "--rounds" && command == "exact") {
            if (!(v = wholeNumber(value, 0, int64_t{1} << 40)))
                return usage("--rounds is not a whole number of at least 0");
            rounds = *v;
        } else {
            return usage("unknown option " + option + " for " + command);
        }
    }
    if (command == "check") return check(*folder, resources);
    if (command == "exact") return exact(*folder, samples, rounds, seed);
    if (command == "simulate") {
        if (spins < 0) return usage("simulate needs --spins N");
        return simulate(*folder, spins, static_cast<int>(threads), seed);
    }
    return usage("unknown command " + command);
}
