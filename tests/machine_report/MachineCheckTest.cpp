// The validator over broken machines, one fault each, made from the shipped machine; and the
// program's exit status and report.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "machine/MachineCheck.h"

namespace fs = std::filesystem;
using namespace slots;

namespace {

// Builds throwaway copies of the shipped machine under the temporary folder, breaks each in one
// way, and compares what `checkMachine` and the command-line program say with exact expected text.
// Copies are trees of symbolic links, so a fault has to replace or remove a link and must not
// write through it, or the shipped file itself would change. `edit` and `removeMachineFile` make
// the faults, the `BrokenMachine` fixture lays out and clears the folders, and `run` starts the
// program for the later tests. Folder names carry the process id, so test processes running side
// by side do not share a copy.
const fs::path kResources = SLOTS_RESOURCES_DIR;

// A file that cannot be opened leaves the text empty, which is not valid JSON, so a wrong path
// shows up at the parse.
Json readJson(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// A folder of links to `from`'s files (so a fault can remove one without copying the pictures).
void linkTree(const fs::path& from, const fs::path& to) {
    // The links store the path of the source as it was given, so `from` must be absolute: a
    // relative one would be resolved from the folder the link lies in.
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        // Folders are made for real and only files are linked. Were `images/reels` itself a link,
        // removing `12.png` below it would delete the shipped picture. The iterator gives a folder
        // before its contents, so the parent of each link exists by then.
        if (entry.is_directory())
            fs::create_directories(target);
        else
            fs::create_symlink(entry.path(), target);
    }
}

// `name` serves twice, as the test's name and as part of its temporary folder, so it has to be
// unique and made of letters and digits. `apply` must cause exactly one problem, since the test
// refuses a second line even when the expected one is there.
struct Fault {
    const char* name;
    std::function<void(const fs::path& machine, const fs::path& shared)> apply;
    const char* expected;  // the one line the check reports
};

// Changes one JSON file of the machine.
std::function<void(const fs::path&, const fs::path&)> edit(const char* file,
                                                           std::function<void(Json&)> change) {
    // `file` is captured as a bare pointer and used only when the fault is applied, so it must
    // outlive the returned function, as a string literal does.
    return [file, change](const fs::path& machine, const fs::path&) {
        Json j = readJson(machine / file);
        change(j);
        // Opening the link for writing would truncate the shipped file behind it. With the link
        // gone first, the stream creates a separate file in the copy. The stream is a temporary,
        // so it is flushed and closed by the end of its statement, before the check reads the
        // file.
        fs::remove(machine / file);
        std::ofstream(machine / file) << j.dump(2);
    };
}
std::function<void(const fs::path&, const fs::path&)> removeMachineFile(const char* file) {
    // Removing a symbolic link leaves the file it points to in place.
    return [file](const fs::path& machine, const fs::path&) { fs::remove(machine / file); };
}

class BrokenMachine : public ::testing::TestWithParam<Fault> {
  protected:
    void SetUp() override {
        // The test's name keeps the faults apart within one process, the process id keeps
        // processes apart.
        root_ =
            fs::temp_directory_path() / ("slots-check-" + std::to_string(::getpid()) + "-" + GetParam().name);
        // An earlier run that ended before `TearDown` may have left a folder of the same name, and
        // creating a link over an existing one fails.
        fs::remove_all(root_);
        machine_ = root_ / "machines" / "broken";
        shared_ = root_ / "shared";
        // The copy goes by the name `broken`, which is why expected messages speak of
        // `machines/broken/` and not of the shipped machine's folder.
        linkTree(kResources / "machines" / "tarkel", machine_);
        linkTree(kResources / "images", shared_ / "images");
        linkTree(kResources / "sounds", shared_ / "sounds");
    }
    void TearDown() override { fs::remove_all(root_); }
    std::vector<std::string> check() const {
        // Both objects are built anew at each call, so the check after the fault uses none of
        // those from the check before it.
        const engine::Files files(root_, root_), shared(shared_, root_);
        return checkMachine(files, "broken", &shared);
    }
    fs::path root_, machine_, shared_;
};

TEST_P(BrokenMachine, ReportsItsOneFault) {
    // The message after `<<` is evaluated only when the assertion fails, so `front()` is not
    // called on an empty list.
    ASSERT_TRUE(check().empty()) << check().front();  // the copy of the shipped machine is sound
    GetParam().apply(machine_, shared_);
    const auto problems = check();
    // This has to stop the test, not just record a failure: the next line takes `front()`, which
    // needs a non-empty list.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "no problem" : problems.front() + " ...");
    EXPECT_EQ(problems.front(), GetParam().expected);
}

// Watch the counting when adding a fault: the edits index from 0, while messages that say column,
// payline, entry, icon or record count from 1. `paylines[3]` is reported as payline 4 and
// `reelIcons[7]` as icon 8. Messages with a bracketed index, such as `paylineColors[2]`, keep the
// index from 0.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenMachine,
    ::testing::Values(
        // What the loader and the spin model refuse: the game does not play these.
        Fault{"OddsTotalBelowTwo",
              edit("reeldata.json",
                   [](Json& j) {
                       // Leaves icon 1 alone in the first column with odds of 1, a total of 1,
                       // just under the limit of 2.
                       j["reelData"][0]["maxReelNumber"] = 1;
                       j["reelIcons"][0]["odds"] = 1;
                   }),
              "reeldata.json: reelData column 1: the odds of icons 1 to maxReelNumber add up to less than 2"},
        Fault{"PaylineWithoutOnePositionPerColumn",
              edit("winningcombos.json",
                   [](Json& j) {
                       // Positions run from 1 along the rows of 5 columns, so 1, 7, 13 and 9 lie
                       // in columns 1 to 4. Each is in its place and only the fifth is lacking.
                       j["paylines"][3] = {1, 7, 13, 9};
                   }),
              "winningcombos.json: payline 4 does not hold one grid position per column"},
        // Five positions, but the second in the first column and none in the second.
        Fault{"PaylineOutOfItsColumns",
              edit("winningcombos.json",
                   [](Json& j) {
                       // Position 6 is the first of the second row: (6 - 1) % 5 = 0, column 1. The
                       // others fall in columns 1, 3, 4 and 5, so just one position is reported.
                       j["paylines"][3] = {1, 6, 13, 9, 15};
                   }),
              "winningcombos.json: payline 4: its position 2 (6) is not in column 2"},
        Fault{"ForcedComboOutOfRange", edit("odds.json", [](Json& j) { j["forcedCombos"][1][2] = 15; }),
              "odds.json: forcedCombos entry 2 holds something that is not an icon id"},
        Fault{"SpeedOutOfRange", edit("reeldata.json", [](Json& j) { j["data"]["speed"] = 0; }),
              "reeldata.json: data.speed is not a number from 1 to 1000"},
        Fault{"MissingOdds", removeMachineFile("odds.json"), "odds.json: oddsData.json MISSING"},
        Fault{"WinningCombosNotJson",
              [](const fs::path& m, const fs::path&) {
                  // As in `edit`, the link goes first. The new file exists but breaks off inside
                  // an array, which tells a syntax error from a missing file.
                  fs::remove(m / "winningcombos.json");
                  std::ofstream(m / "winningcombos.json") << "{\"paylines\": [";
              },
              "winningcombos.json: winningcombos.json not correct syntax"},
        // What the game tolerates and the format does not allow.
        Fault{
            "WildWithoutMultiplier",
            edit("reeldata.json", [](Json& j) { j["reelIcons"][7]["special"].erase("multiplier"); }),
            "reeldata.json: reelIcons icon 8: special.multiplier is not a number; the wild multiplies by 0"},
        Fault{"ColourNotNamed",
              edit("winningcombos.json", [](Json& j) { j["paylineColors"][2] = "blurple"; }),
              "winningcombos.json: paylineColors[2]: is not a named colour"},
        Fault{"PayoutModeOther", edit("machinedata.json", [](Json& j) { j["payoutMode"] = "fly"; }),
              "machinedata.json: payoutMode: is not \"show\" or \"count\""},
        Fault{"MinigameNamesNone", edit("machinedata.json", [](Json& j) { j["minigames"][1] = "poker"; }),
              "machinedata.json: minigames[1]: names no minigame (\"wheel\", \"select_card\", "
              "\"pharaoh_chest\", \"cut_rope\")"},
        // The game gives no spins for a count of none, so the check does not pass one either.
        Fault{"GiftOfNoFreeSpins",
              edit("machinedata.json", [](Json& j) { j["notifications"][3]["item"] = "0fs"; }),
              "machinedata.json: notifications[3].item: is not \"freeGift\", \"freeMinigame\", "
              "\"doubleDiamonds\" "
              "or a count and \"fs\""},
        Fault{"ButtonIdUnknown", edit("buttons.json", [](Json& j) { j[0]["id"] = "paylinesButton"; }),
              "buttons.json: record 1 (paylinesButton).id: is not a button the machine has"},
        Fault{"NoScatterIconsNeeded",
              edit("machinedata.json", [](Json& j) { j["reels"].erase("scatterIconsNeeded"); }),
              "machinedata.json: reels.scatterIconsNeeded: is not a whole number of at least 1"},
        Fault{"BetLadderNotAscending",
              edit("machinedata.json", [](Json& j) { j["betAmounts"]["values"][3] = 10; }),
              "machinedata.json: betAmounts.values[3]: is not above the bet before it"},
        Fault{"ForcedChanceAboveOne", edit("odds.json", [](Json& j) { j["forcedResultPercentage"] = 1.5; }),
              "odds.json: forcedResultPercentage: is not a number from 0 to 1"},
        Fault{"TextFieldOffCanvas", edit("textfields.json", [](Json& j) { j[0]["x"] = 900; }),
              "textfields.json: record 1 (creditsText).x: is not a number on the canvas (0 to 720)"},
        Fault{"ButtonOffCanvas", edit("buttons.json", [](Json& j) { j[0]["y"] = -5; }),
              "buttons.json: record 1 (paylineButton).y: is not a number on the canvas (0 to 1280)"},
        Fault{"ButtonPictureMissing", edit("buttons.json", [](Json& j) { j[0]["overImage"] = "nope.png"; }),
              "buttons.json: record 1 (paylineButton).overImage: names a picture that is not in "
              "images/buttons/"},
        Fault{"MissingIconPicture",
              [](const fs::path& m, const fs::path&) { fs::remove(m / "images" / "reels" / "12.png"); },
              "images: machines/broken/images/reels/12.png: is missing (icon 12)"},
        Fault{"MissingSound",
              [](const fs::path&, const fs::path& s) { fs::remove(s / "sounds" / "wildspread.mp3"); },
              "sounds: sounds/wildspread.mp3: is missing (a sound the machine plays)"},
        Fault{"MissingBadge",
              [](const fs::path&, const fs::path& s) { fs::remove(s / "images" / "bonus.png"); },
              "images: images/bonus.png: is missing (the bonus badge)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MachineCheck, TheShippedMachineIsSound) {
    const engine::Files files(kResources, fs::temp_directory_path());
    const auto problems = checkMachine(files, "tarkel");
    EXPECT_TRUE(problems.empty()) << problems.front();
    const LoadedMachine loaded = loadMachine(files, "tarkel");
    // Must stop the test on failure, as the next line dereferences the model.
    ASSERT_TRUE(loaded.playable());
    EXPECT_EQ(loaded.model->paylineCount, 20);
}

// The program: its exit status and what it prints.
struct ProgramRun {
    // The exit code, or -1 when the program could not be started or did not exit normally. No test
    // expects -1, so such a run fails its comparison.
    int status;
    std::string out;
};
// `args` reaches the shell unquoted, so a path in it must hold no spaces or shell characters.
// Error output is merged into `out`, so exact comparisons cover both streams.
ProgramRun run(const std::string& args) {
    ProgramRun r{-1, {}};
    FILE* pipe = ::popen((std::string(SLOTS_MATH_PROGRAM) + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
    // `pclose` waits for the program to end, so it comes after the pipe has been read to its end.
    // What it returns is a wait status, from which the exit code still has to be extracted.
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SlotsMathProgram, ExitStatusTellsASoundMachineFromABrokenOne) {
    const std::string tarkel = (kResources / "machines" / "tarkel").string();
    const ProgramRun sound = run("check " + tarkel);
    EXPECT_EQ(sound.status, 0) << sound.out;
    EXPECT_EQ(sound.out, "tarkel: sound, return 96.12 % +/- 0.18\n");

    const fs::path root = fs::temp_directory_path() / ("slots-check-cli-" + std::to_string(::getpid()));
    fs::remove_all(root);
    linkTree(kResources / "machines" / "tarkel", root / "machines" / "broken");
    fs::remove(root / "machines" / "broken" / "odds.json");
    // The temporary root holds the machine's folder alone, so the shared pictures and sounds are
    // taken from the shipped resources.
    const ProgramRun broken =
        run("check " + (root / "machines" / "broken").string() + " --resources " + kResources.string());
    fs::remove_all(root);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, "odds.json: oddsData.json MISSING\nbroken: 1 problem\n");

    const ProgramRun simulated = run("simulate " + tarkel + " --spins 20000 --threads 2 --seed 4");
    EXPECT_EQ(simulated.status, 0) << simulated.out;
    // Only the labels are looked for, so the simulated figures may change without breaking this
    // test.
    EXPECT_NE(simulated.out.find("return to player"), std::string::npos);
    EXPECT_NE(simulated.out.find("longest losing streak"), std::string::npos);
    for (const char* bad : {"simulate ", "exact ", "check "})
        EXPECT_EQ(run(std::string(bad) + "/nowhere").status, 2);
    EXPECT_EQ(run("simulate " + tarkel).status, 2);                 // no --spins
    EXPECT_EQ(run("simulate " + tarkel + " --spins 0").status, 2);  // not from 1
    EXPECT_EQ(run("exact " + tarkel + " --threads 2").status, 2);   // not an option of exact
}

// `exact --precision`: the interval asked for, the same figures on any number of threads; and the
// options it takes.
TEST(SlotsMathProgram, PreciseExactGivesTheSameFiguresOnAnyThreads) {
    const std::string tarkel = (kResources / "machines" / "tarkel").string();
    const ProgramRun two = run("exact " + tarkel + " --precision 0.2 --threads 2 --rounds 1000");
    const ProgramRun three = run("exact " + tarkel + " --precision 0.2 --threads 3 --rounds 1000");
    ASSERT_EQ(two.status, 0) << two.out;
    EXPECT_NE(two.out.find("sampled until the return's 95 % interval is within 0.2 points, on 2 threads\n"),
              std::string::npos)
        << two.out;
    // Cuts out the one line to compare, since the whole outputs differ in the thread count they
    // print. The label must be present: `substr` throws when `find` returns `npos`.
    auto returnLine = [](const std::string& out) {
        const size_t at = out.find("return to player");
        return out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_EQ(returnLine(two.out), returnLine(three.out));
    EXPECT_NE(two.out.find("importance-sampled grids, orbs exact"), std::string::npos);
    EXPECT_EQ(run("exact " + tarkel + " --precision 0").status, 2);
    EXPECT_EQ(run("exact " + tarkel + " --precision x").status, 2);
}

// The return a sound machine's check ends with, and its warnings: a copy of tarkel made generous
// (every pay doubled), and the shipped machine against a designer's floor.
TEST(SlotsMathProgram, CheckWarnsOfAReturnAboveAllOrBelowTheFloor) {
    const fs::path root = fs::temp_directory_path() / ("slots-check-return-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path generous = root / "machines" / "generous";
    linkTree(kResources / "machines" / "tarkel", generous);
    // `edit` returns a function, called here at once. Its second argument, the shared folder, is
    // ignored, hence the empty path. The copy gets its own file, so the cases below still find the
    // shipped pays unchanged.
    edit("winningcombos.json", [](Json& j) {
        for (auto& row : j["winAmounts"])
            for (auto& pay : row) pay = pay.get<double>() * 2;
    })(generous, {});
    const std::string tarkel = (kResources / "machines" / "tarkel").string();
    struct Case {
        std::string args;
        int status;
        // Empty when only the status is compared.
        std::string out;
    };
    // A return outside the limits counts as a problem and gives status 1, while a floor the
    // program does not accept gives 2. Figures are rounded for print, so the doubled return need
    // not be twice the printed one: 96.116 would show as 96.12, its double 192.232 as 192.23.
    const Case cases[] = {
        {"check " + tarkel + " --min-return 85", 0, "tarkel: sound, return 96.12 % +/- 0.18\n"},
        {"check " + tarkel + " --min-return 97", 1,
         "return: 96.12 % +/- 0.18 is below the floor of 97.00 %\n"
         "tarkel: 1 problem, return 96.12 % +/- 0.18\n"},
        {"check " + generous.string() + " --resources " + kResources.string(), 1,
         "return: 192.23 % +/- 0.35 is above 100 %: the machine pays out more than is bet\n"
         "generous: 1 problem, return 192.23 % +/- 0.35\n"},
        {"check " + tarkel + " --min-return 85%", 2, ""},
        {"check " + tarkel + " --min-return 1001", 2, ""},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out) << c.args;
        }
    }
    // The cases read the generous copy, so it goes only after the loop. The loop uses `EXPECT_`
    // checks, which let the test run on to this line after a mismatch.
    fs::remove_all(root);
}

}  // namespace
