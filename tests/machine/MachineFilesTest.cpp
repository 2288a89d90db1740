/*
 * Checks loading a slot machine from its folder of JSON files and the toasts shown when a file is
 * missing or malformed. load reads the files in a fixed order, stops at the first that fails and
 * otherwise has checkAndBuild make the spin model. A table of fixture folders gives the expected
 * toasts and stopping point for each; the remaining tests look at derived values, the text field
 * and button lists, and the built-in machine.
 */
#include <gtest/gtest.h>

#include "machine/MachineFiles.h"

using namespace slots;

namespace {
// Loads a fixture machine the way the scene's create does and returns the toasts it showed and how
// far it got (0: machinedata, 1: winningcombos, 2: reeldata, 3: odds, 4: all files and the model).
struct Loaded {
    std::vector<std::string> toasts;
    int reached = 0;
    // Stays empty when loading stops early, because checkAndBuild is then not reached.
    std::optional<SpinModel> model;
};

Loaded load(const std::string& name) {
    engine::Files files(SLOTS_FIXTURES_DIR, std::filesystem::temp_directory_path());
    Loaded out;
    // The callback writes into out by reference; out is declared before m and so outlives it.
    MachineFiles m(files, name, [&](const std::string& t) { out.toasts.push_back(t); });
    auto md = m.machineData();
    // Each early return leaves reached at the number of files loaded so far. A bad
    // winningcombos.json, for example, gives 1.
    if (!md) return out;
    out.reached = 1;
    auto wc = m.winningCombos();
    if (!wc) return out;
    out.reached = 2;
    auto rd = m.reelData();
    if (!rd) return out;
    out.reached = 3;
    auto od = m.oddsData();
    if (!od) return out;
    // Set before the model is built, so 4 only says that the files loaded. Complaints about their
    // content come as toasts and do not lower it.
    out.reached = 4;
    // The arguments are reel data, odds, then combos, which is not the order of loading.
    out.model = m.checkAndBuild(*rd, *od, *wc);
    return out;
}

struct Case {
    const char* folder;
    std::vector<std::string> toasts;
    int reached;
};
}  // namespace

class MachineFolders : public ::testing::TestWithParam<Case> {};

TEST_P(MachineFolders, ToastsAndWhereLoadingStops) {
    const auto c = GetParam();
    const Loaded l = load(c.folder);
    EXPECT_EQ(l.toasts, c.toasts) << c.folder;
    EXPECT_EQ(l.reached, c.reached) << c.folder;
    // Too few pay rows or colours bring a toast but must still yield a model.
    if (c.reached == 4) {
        EXPECT_TRUE(l.model) << c.folder;
    }
}

// Toasts are compared letter for letter, so rewording one in the loader means changing it here
// too. An unknown folder acts like one without machinedata.json, as that file is read first.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MachineFolders,
    ::testing::Values(Case{"mini", {}, 4}, Case{"missing_machinedata", {"machinedata.json MISSING"}, 0},
                      Case{"missing_winningcombos", {"winningcombos.json MISSING"}, 1},
                      Case{"bad_winningcombos", {"winningcombos.json not correct syntax"}, 1},
                      Case{"missing_reeldata", {"reeldata.json MISSING"}, 2},
                      Case{"missing_odds", {"oddsData.json MISSING"}, 3},
                      Case{"few_pay_rows", {"not enough values in winningcombos.json"}, 4},
                      Case{"few_colors", {"Not enuogh paylineColors in winningcombos.json"}, 4},
                      Case{"nothing_here", {"machinedata.json MISSING"}, 0}),
    [](const auto& info) { return std::string(info.param.folder); });

TEST(MachineFiles, DerivedValuesOfTheMiniMachine) {
    const Loaded l = load("mini");
    ASSERT_TRUE(l.model);
    // icon 3's row holds a text where three in a row would pay: its minimum counts it; icon 4 never pays
    EXPECT_EQ(l.model->minComboForPayout[2], 3);
    // Icons are numbered from 1 and the vector from 0, so icon 4 sits at index 3. A minimum of 0
    // means that no combination pays.
    EXPECT_EQ(l.model->minComboForPayout[3], 0);
    EXPECT_GT(l.model->maxWin, 0);
}

TEST(MachineFiles, TextFieldsAndButtonsAsListOrObjectAndBrokenFiles) {
    engine::Files files(SLOTS_FIXTURES_DIR, std::filesystem::temp_directory_path());
    auto quiet = [](const std::string&) {};
    // The records may be written as a JSON list or as an object. Both fixtures must give the same
    // ids in the same order.
    const auto listForm = MachineFiles(files, "mini", quiet).textFields();
    const auto objectForm = MachineFiles(files, "object_form", quiet).textFields();
    EXPECT_TRUE(listForm.complete);
    EXPECT_TRUE(objectForm.complete);
    // An ASSERT, because the loop below indexes both lists by the first one's size.
    ASSERT_EQ(listForm.records.size(), objectForm.records.size());
    for (size_t i = 0; i < listForm.records.size(); ++i)
        EXPECT_EQ(listForm.records[i]["id"], objectForm.records[i]["id"]);
    EXPECT_EQ(MachineFiles(files, "object_form", quiet).buttons().records.size(),
              MachineFiles(files, "mini", quiet).buttons().records.size());
    EXPECT_FALSE(MachineFiles(files, "broken_ui", quiet).buttons().complete);  // cut off mid-record
    // The buttons can be read from a folder without odds, since they do not depend on the spin
    // data.
    EXPECT_FALSE(MachineFiles(files, "missing_odds", quiet).buttons().records.empty());
}

TEST(MachineFiles, TheBuiltInMachineLoadsCleanly) {
    engine::Files files(SLOTS_RESOURCES_DIR, std::filesystem::temp_directory_path());
    std::vector<std::string> toasts, problems;
    MachineFiles m(files, "tarkel", [&](const std::string& t) { toasts.push_back(t); });
    auto md = m.machineData();
    auto wc = m.winningCombos();
    auto rd = m.reelData();
    auto od = m.oddsData();
    // Has to stop the test on failure, as the next call dereferences three of these.
    ASSERT_TRUE(md && wc && rd && od);
    // The optional last argument collects problems as a list; load does without it.
    auto model = m.checkAndBuild(*rd, *od, *wc, &problems);
    ASSERT_TRUE(model);
    EXPECT_TRUE(toasts.empty());
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(m.textFields().complete);
    EXPECT_TRUE(m.buttons().complete);
}
