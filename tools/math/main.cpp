// slots-math: what a machine returns, how often it hits and whether its files are sound.
//
//   slots-math check MACHINE_DIR [--resources DIR] [--min-return PERCENT]
//   slots-math exact MACHINE_DIR [--samples N] [--rounds N] [--seed S] [--bet B] [--precision P [--threads T]]
//   slots-math simulate MACHINE_DIR --spins N [--threads T] [--seed S]
//   slots-math par MACHINE_DIR [--out DIR] [--samples N] [--rounds N] [--seed S]
//
// MACHINE_DIR is a machine's folder, inside a folder named "machines" (as resources/machines/tarkel).
// Exit status: 0 done (check: the machine is sound), 1 the machine has problems, 2 a bad command.
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/MachineCheck.h"
#include "tools/math/MachineMath.h"
#include "tools/math/ParSheet.h"

namespace fs = std::filesystem;
using namespace slots;

namespace {

// Turns a command line into one of four reports on a machine. The entry point settles the folder
// first, then reads options into plain variables, and only after the last one checks combinations
// and calls the command's function, whose result is the exit status. Three of the four commands
// load the machine through one shared step that refuses an unplayable one; the check loads it
// itself, because listing problems is its job. Reports and machine problems go to standard output,
// while usage errors and the progress bar go to standard error, so a redirected report holds
// nothing else.
constexpr const char* kUsage =
    "usage: slots-math check MACHINE_DIR [--resources DIR] [--min-return PERCENT]\n"
    "       slots-math exact MACHINE_DIR [--samples N] [--rounds N] [--seed S] [--bet B]\n"
    "                        [--precision POINTS [--threads T]]\n"
    "       slots-math simulate MACHINE_DIR --spins N [--threads T] [--seed S]\n"
    "       slots-math par MACHINE_DIR [--out DIR] [--samples N] [--rounds N] [--seed S]\n"
    "MACHINE_DIR is a machine folder inside a folder named \"machines\", e.g. resources/machines/tarkel.\n";

// Returns 2, the status for a bad command, so callers can report and leave in a single return
// statement.
int usage(const std::string& problem) {
    std::cerr << "slots-math: " << problem << "\n" << kUsage;
    return 2;
}

// Accepts the text only when the whole of it is a number within lo to hi, both included. Comparing
// `end` with the end of the text turns away "12x", and `ec` catches empty text as well as values
// too large for 64 bits. from_chars skips no spaces and takes no leading plus sign, so " 5" and
// "+5" are refused too.
std::optional<int64_t> wholeNumber(const std::string& text, int64_t lo, int64_t hi) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

// %g drops trailing zeros, so a precision typed as 0.050 is shown as 0.05.
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::optional<double> number(const std::string& text, double lo, double hi) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The range test is written as a negated "inside" rather than as two "outside" tests because
    // from_chars also reads "nan": every comparison with NaN is false, so this form refuses it
    // where v < lo || v > hi would let it through.
    if (ec != std::errc() || end != text.data() + text.size() || !(v >= lo && v <= hi)) return std::nullopt;
    return v;
}

// A machine's place split the way the loaders want it: for a canonical path ending in
// resources/machines/tarkel, `resources` is the path up to and including resources, and `name` is
// tarkel.
struct Folder {
    fs::path resources;  // the folder holding machines/
    std::string name;
};

// On failure fills `problem` with text for the usage message and returns nothing; on success
// leaves `problem` alone.
std::optional<Folder> machineFolder(const std::string& arg, std::string& problem) {
    std::error_code ec;
    // Making the path canonical resolves "..", "." and links before its parent is looked at, so
    // running from inside the machine's folder with "." still finds "machines" above it. A path
    // that does not exist is no error for this call, hence the separate folder test.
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

// Takes a fraction, not a percentage: 0.9512 gives "95.12 %".
std::string percent(double v, int places = 2) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f %%", places, 100 * v);
    return buffer;
}
// A half-width of exactly 0 marks an exact figure, which is shown without an interval. Otherwise
// both numbers are scaled to points: value 0.9512 with half-width 0.0031 gives "95.12 % +/- 0.31".
std::string percent(const math::Estimate& e, int places = 2) {
    if (e.halfWidth == 0) return percent(e.value, places);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.*f %% +/- %.*f", places, 100 * e.value, places,
                  100 * e.halfWidth);
    return buffer;
}
std::string oneIn(double p) {
    // Guards the division below; a chance of 0 has no "1 in N".
    if (p <= 0) return "never";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "1 in %.0f", 1 / p);
    return buffer;
}
// The wording for 0 differs from the plain-number form: an estimate of 0 says only that nothing
// was seen, not that it cannot happen.
std::string oneIn(const math::Estimate& e) {
    if (e.value <= 0) return "never seen";
    char buffer[96];
    // `lo` and `hi` name the ends of the printed "1 in N" range, so `lo` comes from the larger
    // chance. With value 0.01 and half-width 0.002 they are 0.012 and 0.008, printed as "1 in 100
    // (83 to 125)". When the interval reaches down to 0 the upper end is unbounded, and only "at
    // least" can be said.
    const double lo = e.value + e.halfWidth, hi = std::max(e.value - e.halfWidth, 0.0);
    if (hi > 0)
        std::snprintf(buffer, sizeof buffer, "1 in %.0f (%.0f to %.0f)", 1 / e.value, 1 / lo, 1 / hi);
    else
        std::snprintf(buffer, sizeof buffer, "1 in %.0f (at least %.0f)", 1 / e.value, 1 / lo);
    return buffer;
}

// A machine that has passed the playable test, with the rules worked out from it; holders may
// dereference its model without testing again.
struct Loaded {
    LoadedMachine machine;
    math::RoundRules rules;
};

// The common first step of exact, par and simulate. When it returns nothing it has already printed
// why, so callers just return 1.
std::optional<Loaded> load(const Folder& folder) {
    const engine::Files files(folder.resources, fs::temp_directory_path());
    Loaded out{loadMachine(files, folder.name), {}};
    // Has to come before the rules are worked out, since that dereferences the model.
    if (!out.machine.playable()) {
        for (const auto& p : out.machine.problems) std::cout << p << "\n";
        std::cout << folder.name << ": the machine cannot be played; `slots-math check` lists what to fix\n";
        return std::nullopt;
    }
    out.rules = math::roundRules(out.machine.description.reels, *out.machine.model);
    return out;
}

// The return a sound machine's check ends with, and what is wrong with it: above 100 % the machine
// pays out more than it takes; below the designer's floor it is meaner than meant.
std::vector<std::string> returnWarnings(const math::Estimate& total, double floor, std::string& said) {
    std::vector<std::string> out;
    // Tested first and returned from at once: an infinite return would also pass the "above 100 %"
    // test below and add a second, less helpful warning.
    if (!std::isfinite(total.value)) {
        said = "return endless";
        out.push_back("return: the free spins award more free spins than they use: a round may never end");
        return out;
    }
    // Set whether or not a warning follows, so the check's last line carries the figure for good
    // and bad machines alike.
    said = "return " + percent(total);
    if (total.value > 1)
        out.push_back("return: " + percent(total) + " is above 100 %: the machine pays out more than is bet");
    // `floor` is a fraction like the estimate's value, and both comparisons use the value alone,
    // ignoring its interval. The two warnings do not exclude each other: a return of 1.02 against
    // a floor of 1.05 gives both. The default floor of 0 switches this one off for any return of 0
    // or more.
    if (total.value < floor)
        out.push_back("return: " + percent(total) + " is below the floor of " + percent(floor));
    return out;
}

// Works in two stages: the files are checked first, and only when that finds nothing is the return
// worked out, whose warnings then join the same list. The exit status follows from whether that
// list is empty at the end.
int check(const Folder& folder, const std::optional<fs::path>& shared, double minReturn) {
    const engine::Files files(folder.resources, fs::temp_directory_path());
    std::optional<engine::Files> sharedFiles;
    if (shared) sharedFiles.emplace(*shared, fs::temp_directory_path());
    // A null pointer tells the checker that no separate resources folder was given.
    auto problems = checkMachine(files, folder.name, sharedFiles ? &*sharedFiles : nullptr);
    std::string said;
    if (problems.empty()) {
        // The same figure `exact` prints first (its grids and seed), without the sampled rounds.
        const LoadedMachine machine = loadMachine(files, folder.name);
        if (machine.playable()) {
            try {
                const math::RoundRules rules = math::roundRules(machine.description.reels, *machine.model);
                // The arguments are 100000 samples, no rounds and seed 1. The samples and seed
                // repeat the defaults in main, and must change together with them for the two
                // commands to keep agreeing.
                const auto r = math::exactReturn(*machine.model, rules, 100000, 0, 1);
                for (auto& w : returnWarnings(r.total, minReturn, said)) problems.push_back(std::move(w));
            } catch (const std::exception& e) {
                // A failed calculation goes into the closing line only, not into `problems`, so
                // the machine is still reported as sound and the status stays 0.
                said = std::string("return not worked out: ") + e.what();
            }
        }
    }
    for (const auto& p : problems) std::cout << p << "\n";
    // Empty when no return was attempted, so a machine with file problems gets no dangling comma;
    // otherwise the line reads like "tarkel: sound, return 95.12 %".
    const std::string tail = said.empty() ? "" : ", " + said;
    if (problems.empty()) {
        std::cout << folder.name << ": sound" << tail << "\n";
        return 0;
    }
    std::cout << folder.name << ": " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
              << tail << "\n";
    return 1;
}

// The spread of a round's win as the player lives it, at `bet` credits a spin; `places` decimals
// for the chances (a precise run shows more).
void printVolatility(const math::ExactReport& r, double bet, int places) {
    // The figures in here are in bets. `bet` only scales the balance line at the end, so changing
    // it moves no chance, mean or deviation.
    const math::Volatility& v = r.volatility;
    std::cout << "volatility of a paid round's win, free spins included (95 % intervals), from one spin's win:\n";
    if (r.ordinaryEnumerated)
        std::cout << "  every grid without a spreading wild (exact)\n";
    else
        std::cout << "  " << r.ordinarySpins
                  << " sampled spins without a spreading wild, held to their exact mean and award rate\n";
    if (r.crystalSamples > 0)
        std::cout << "  " << r.crystalSamples
                  << " spreading-wild grids, orbs played once each, held to the orbs' exact expectation\n";
    std::cout << "  each part at its exact chance; the free spins' rounds and the sums of many rounds worked\n"
              << "  out from it by convolution" << (v.rounded ? ", wins rounded to a lattice of the bet" : "") << "\n";
    char line[200];
    // The mean win in bets is also the return as a fraction, which is why it can be shown as a
    // percentage: 0.95 bets back per bet is 95 %.
    std::snprintf(line, sizeof line, "mean of that distribution   %s\n",
                  percent(math::Estimate{v.mean, v.meanHalfWidth}, places).c_str());
    std::cout << line;
    std::snprintf(line, sizeof line, "standard deviation          %.2f bets +/- %.2f\n", v.deviation,
                  v.deviationHalfWidth);
    std::cout << line;
    for (int i = 0; i < 3; ++i) {
        // The label is built first so that %-28s can pad it to the column where the fixed labels
        // above end, whatever the number of spins.
        const std::string label = "ahead after " + std::to_string(v.spins[i]) + " spins";
        std::snprintf(line, sizeof line, "%-28s%.*f %% +/- %.*f\n", label.c_str(), places - 1, 100 * v.ahead[i],
                      places - 1, 100 * v.aheadHalfWidth[i]);
        std::cout << line;
    }
    // Bets become credits here: a 5th percentile of -300 bets at bet 2 is shown as -600 credits.
    // The plus flag in the format prints a sign on gains as well as losses.
    std::snprintf(line, sizeof line,
                  "balance after 1000 spins    %+.0f to %+.0f credits at bet %g (5th to 95th percentile, each +/- %.0f)\n",
                  v.balance5 * bet, v.balance95 * bet, bet, v.balanceHalfWidth * bet);
    std::cout << line;
}

// A `precision` of 0 selects the fixed-sample calculation, which uses `samples` and ignores
// `threads`; above 0 the sampling runs to the wanted interval instead, and `samples` is not used.
int exact(const Folder& folder, int64_t samples, int64_t rounds, uint64_t seed, double bet, double precision,
          int threads) {
    const auto loaded = load(folder);
    if (!loaded) return 1;
    math::ExactReport r;
    math::PreciseOptions options;
    // The option is typed in points and passed on as a fraction, so 0.05 points becomes 0.0005.
    options.precision = precision / 100;
    options.threads = threads;
    options.rounds = rounds;
    options.seed = seed;
    try {
        r = precision > 0 ? math::preciseReturn(*loaded->machine.model, loaded->rules, options)
                          : math::exactReturn(*loaded->machine.model, loaded->rules, samples, rounds, seed);
    } catch (const std::exception& e) {
        std::cout << folder.name << ": " << e.what() << "\n";
        return 1;
    }
    // Only adds a notice: the report still follows, and the status is still 0.
    if (!std::isfinite(r.total.value))
        std::cout << folder.name << ": free spins award more free spins than they use ("
                  << oneIn(r.freeSpinChance) << " spins award " << loaded->rules.freeSpinsFromScatters
                  << "): a round may never end\n";
    const int places = precision > 0 ? 3 : 2;  // a precise run shows the digit its interval holds
    std::cout << folder.name << ": exact return per paid spin, free spins included (bet 1)\n";
    if (precision > 0)
        std::cout << "sampled until the return's 95 % interval is within " << number(precision)
                  << " points, on " << threads << (threads == 1 ? " thread" : " threads") << "\n";
    std::cout << "return to player            " << percent(r.total, places) << "\n"
              << "  ordinary line wins        " << percent(r.lineReturn, places) << "  (exact)\n"
              << "  spreading-wild spins      " << percent(r.crystalReturn, places) << "  (" << r.crystalSamples
              << (precision > 0 ? " importance-sampled grids" : " sampled grids") << ", orbs exact)\n"
              << "    of which bonus factor   " << percent(r.crystalBonus, places) << "\n"
              << "  free spins                " << percent(r.freeSpinReturn, places) << "  (exact given the spins' return)\n"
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
              << std::setprecision(3) << "diamond payments per spin   " << r.diamondPayments.value << "\n";
    // The volatility figures are derived from this distribution, so an empty one leaves the
    // section out.
    if (!r.roundWins.chance.empty()) printVolatility(r, bet, places);
    // The stream keeps its precision between writes; without this the time would take over the
    // three decimals set for the diamond payments.
    std::cout << std::setprecision(2) << "time                        " << r.seconds << " s\n";
    return 0;
}

// The par sheet as NAME-par.html and NAME-par.csv in `out`.
int par(const Folder& folder, const fs::path& out, int64_t samples, int64_t rounds, uint64_t seed) {
    // Must outlive `in`, which keeps a plain pointer to the model inside it.
    const auto loaded = load(folder);
    if (!loaded) return 1;
    math::ParSheetInput in;
    in.machine = folder.name;
    in.model = &*loaded->machine.model;
    in.rules = loaded->rules;
    in.seed = seed;
    try {
        in.report = math::exactReturn(*in.model, in.rules, samples, rounds, seed);
    } catch (const std::exception& e) {
        std::cout << folder.name << ": " << e.what() << "\n";
        return 1;
    }
    const fs::path pictures = folder.resources / "machines" / folder.name / "images" / "reels";
    // Icon ids start at 1 while the vector starts at 0, so icon 3's picture is at index 2. A
    // picture that cannot be opened still adds an empty string; skipping it would shift every
    // later icon onto the wrong picture.
    for (int id = 1; id <= in.model->iconCount(); ++id) {
        std::ifstream file(pictures / (std::to_string(id) + ".png"), std::ios::binary);
        std::ostringstream bytes;
        if (file) bytes << file.rdbuf();
        in.iconPictures.push_back(bytes.str());
    }
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file in it
    // fails below and is reported there with its path.
    fs::create_directories(out, ec);
    const fs::path html = out / (folder.name + "-par.html"), csv = out / (folder.name + "-par.csv");
    // Both texts are built before the loop opens the first file, as the list is evaluated in full
    // up front.
    for (const auto& [path, text] : {std::pair{html, math::parSheetHtml(in)}, std::pair{csv, math::parSheetCsv(in)}}) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        // Closing before the test matters: small writes wait in the buffer, so a full disk may
        // only show when closing flushes them. A failure on the second file leaves the first one
        // in place.
        file.close();
        if (!file) {
            std::cout << folder.name << ": " << path.string() << " could not be written\n";
            return 1;
        }
        std::cout << path.string() << "\n";
    }
    return 0;
}

int simulate(const Folder& folder, int64_t spins, int threads, uint64_t seed) {
    const auto loaded = load(folder);
    if (!loaded) return 1;
    // The bar redraws itself with carriage returns, which would only litter a log, so it is used
    // just when standard error is a terminal.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    // `done` must stay within 0 to 1, since the two string lengths are `filled` and 40 minus
    // `filled`, cast to an unsigned type. At 0.5 that is 20 of each character and "50 %". The line
    // break is written only at the end, so earlier calls draw over the same line.
    auto bar = [&](double done) {
        const int width = 40, filled = static_cast<int>(done * width);
        std::cerr << "\r[" << std::string(static_cast<size_t>(filled), '#')
                  << std::string(static_cast<size_t>(width - filled), '.') << "] "
                  << static_cast<int>(done * 100) << " %" << std::flush;
        if (done >= 1) std::cerr << "\n";
    };
    // Without a terminal an empty std::function is passed. Both branches are spelled out as that
    // type because a conditional expression needs a common one.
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
    // Needs a name in kBandNames for each band. The width applies to the next item only, so it is
    // set for both name and count, while left and right alignment last until changed. The share is
    // of all rounds, so 250 of 10,000 shows as 2.5000 %, and the test for rounds above 0 avoids
    // dividing by zero.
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
    // Both cases are caught here, so argv[1] and argv[2] can be read below.
    if (argc < 3) return usage(argc < 2 ? "no command" : "no machine folder");
    const std::string command = argv[1];
    std::string problem;
    const auto folder = machineFolder(argv[2], problem);
    if (!folder) return usage(problem);
    std::optional<fs::path> resources;
    fs::path out = ".";
    // -1 means --spins was not given, which no accepted value can be, as the smallest is 1.
    int64_t spins = -1, threads = 1, samples = 100000, rounds = 1000000;
    uint64_t seed = 1;
    double minReturn = 0, bet = 1, precision = 0;
    // Needed because the default of 1 looks the same as a typed --threads 1, and exact treats the
    // two differently.
    bool threadsGiven = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        // Each option takes exactly one value, so this can be tested before the name is known. The
        // value is then taken whatever it looks like, even if it starts with dashes; a repeated
        // option overwrites the earlier value.
        if (i + 1 >= argc) return usage(option + " needs a value");
        const std::string value = argv[++i];
        std::optional<int64_t> v;
        // Each test names the commands that accept the option, so one used with the wrong command
        // falls through to the "unknown option" answer at the end of the chain.
        if (option == "--resources" && command == "check") {
            resources = value;
            continue;
        }
        if (option == "--out" && command == "par") {
            out = value;
            continue;
        }
        if (option == "--min-return" && command == "check") {
            const auto p = number(value, 0, 1000);
            if (!p) return usage("--min-return is not a percentage from 0 to 1000");
            // From percent to the fraction the check compares with: 95 becomes 0.95.
            minReturn = *p / 100;
            continue;
        }
        if (option == "--spins" && command == "simulate") {
            if (!(v = wholeNumber(value, 1, int64_t{1} << 50)))
                return usage("--spins is not a whole number from 1");
            spins = *v;
        } else if (option == "--threads" && (command == "simulate" || command == "exact")) {
            // The upper limit also keeps the later casts to int from losing anything.
            if (!(v = wholeNumber(value, 1, 1024)))
                return usage("--threads is not a whole number from 1 to 1024");
            threads = *v;
            threadsGiven = true;
        } else if (option == "--precision" && command == "exact") {
            // The lower limit is above 0, which leaves 0 free to mean that no precision was asked
            // for.
            const auto p = number(value, 0.0001, 100);
            if (!p) return usage("--precision is not a number of points from 0.0001 to 100");
            precision = *p;
        } else if (option == "--seed" && command != "check") {
            // Read as a signed number, so seeds reach only to INT64_MAX and the cast to unsigned
            // never changes the value.
            if (!(v = wholeNumber(value, 0, INT64_MAX)))
                return usage("--seed is not a whole number of at least 0");
            seed = static_cast<uint64_t>(*v);
        } else if (option == "--samples" && (command == "exact" || command == "par")) {
            if (!(v = wholeNumber(value, 2, int64_t{1} << 40)))
                return usage("--samples is not a whole number from 2");
            samples = *v;
        } else if (option == "--bet" && command == "exact") {
            const auto b = number(value, 1e-9, 1e12);
            if (!b) return usage("--bet is not a number above 0");
            bet = *b;
        } else if (option == "--rounds" && (command == "exact" || command == "par")) {
            if (!(v = wholeNumber(value, 0, int64_t{1} << 40)))
                return usage("--rounds is not a whole number of at least 0");
            rounds = *v;
        } else {
            return usage("unknown option " + option + " for " + command);
        }
    }
    // Rules that join two options are tested from here on, after the loop, so the order in which
    // they were typed does not matter.
    if (command == "check") return check(*folder, resources, minReturn);
    if (command == "exact") {
        // The fixed-sample report runs on one core, so its figures stay those of the seed alone.
        if (threadsGiven && precision == 0) return usage("--threads for exact goes with --precision");
        // hardware_concurrency may return 0 when the number of cores is unknown, hence the minimum
        // of 1.
        if (precision > 0 && !threadsGiven) threads = std::max(1u, std::thread::hardware_concurrency());
        return exact(*folder, samples, rounds, seed, bet, precision, static_cast<int>(threads));
    }
    if (command == "par") return par(*folder, out, samples, rounds, seed);
    if (command == "simulate") {
        if (spins < 0) return usage("simulate needs --spins N");
        return simulate(*folder, spins, static_cast<int>(threads), seed);
    }
    // Reached only when the folder was valid and no options were given, because an unknown command
    // with an option is already turned away in the loop.
    return usage("unknown command " + command);
}
