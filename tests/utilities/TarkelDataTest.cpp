// Checks on the built-in machine's authored data that no loader enforces: the things a designer could
// get wrong while retuning the files (a colour name the table lacks, a button picture never drawn,
// an id the machine does not know, a role no icon carries).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "utilities/Colors.h"
#include "utilities/Format.h"

namespace slots {
namespace {

namespace fs = std::filesystem;
// Built from a directory given at compile time, so the tests read the real resource files whatever
// directory they are run from.
const fs::path kMachine = fs::path(SLOTS_RESOURCES_DIR) / "machines" / "tarkel";

// Keeps two failures apart without throwing: a file that cannot be opened gives JSON null, and
// text that does not parse gives a discarded value.
nlohmann::json read(const std::string& name) {
    std::ifstream in(kMachine / name);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

TEST(TarkelData, EveryFileIsAJsonDocument) {
    for (const char* name : {"machinedata.json", "reeldata.json", "odds.json", "winningcombos.json",
                             "textfields.json", "buttons.json"}) {
        const auto j = read(name);
        EXPECT_FALSE(j.is_null() || j.is_discarded()) << name;
    }
}

TEST(TarkelData, PaylinesHaveDistinctNamedColours) {
    const auto combos = read("winningcombos.json");
    const auto reels = read("reeldata.json");
    const size_t columns = reels["reelData"].size();
    // Positions are numbered from 1, left to right and then row by row, so rows times columns is
    // the highest one a payline may name.
    const int positions = reels["data"]["totalReelsTall"].get<int>() * static_cast<int>(columns);
    const auto& lines = combos["paylines"];
    ASSERT_GE(lines.size(), 20u);
    ASSERT_LE(lines.size(), 30u);
    std::set<std::vector<int>> distinct;
    for (const auto& line : lines) {
        ASSERT_EQ(line.size(), columns);
        for (size_t c = 0; c < columns; ++c) {
            const int p = line[c].get<int>();
            EXPECT_GE(p, 1);
            EXPECT_LE(p, positions);
            // The column of a position is the remainder of its zero-based index. With 5 columns,
            // position 8 gives (8 - 1) % 5 = 2, so it may stand only third in its line.
            EXPECT_EQ((p - 1) % static_cast<int>(columns), static_cast<int>(c))
                << "position " << p << " off its reel";
        }
        // Whole lines are compared in order, so a repeated payline collapses in the set and leaves
        // it smaller than the list.
        distinct.insert(line.get<std::vector<int>>());
    }
    EXPECT_EQ(distinct.size(), lines.size()) << "two paylines are the same";

    const auto& colours = combos["paylineColors"];
    ASSERT_GE(colours.size(), lines.size());
    std::set<std::array<int, 3>> values;
    for (const auto& name : colours) {
        const auto rgb = findColor(name.get<std::string>());
        // Must stop the test on an unknown name, because the next line dereferences the result.
        ASSERT_TRUE(rgb.has_value()) << name;
        // Stores the colour value rather than the name, so two names for the same RGB triple count
        // as a duplicate.
        values.insert(*rgb);
    }
    EXPECT_EQ(values.size(), colours.size()) << "two payline colours look the same";
}

TEST(TarkelData, IconsCoverEveryRole) {
    const auto reels = read("reeldata.json");
    const auto& icons = reels["reelIcons"];
    // The same count is the upper bound for maxReelNumber further down; adding or removing an icon
    // means changing both.
    ASSERT_EQ(icons.size(), 14u);
    std::set<std::string> roles;
    bool tall = false;
    for (const auto& icon : icons) {
        // An icon without rowsTall counts as one row tall; at least one icon must say 2.
        tall = tall || icon.value("rowsTall", 1) == 2;
        EXPECT_GE(icon["odds"].get<int>(), 1);
        if (!icon["special"].is_object()) continue;
        for (const auto& [key, value] : icon["special"].items()) {
            // A role counts when its flag is literally true. Flags set to false and numeric
            // entries such as multiplier are passed over.
            if (value.is_boolean() && value.get<bool>()) roles.insert(key);
        }
        if (icon["special"].value("wild", false)) {
            EXPECT_TRUE(icon["special"].contains("multiplier"));
        }
    }
    EXPECT_TRUE(tall);
    // Checks one way: a listed role missing from the icons fails, while an extra role in the data
    // is accepted.
    for (const char* role : {"wild", "wildSpread", "scatter", "bonus", "minigame", "rotateIcon", "diamonds",
                             "diamondChest", "showIcon"}) {
        EXPECT_TRUE(roles.count(role)) << role;
    }
    // A column draws icon ids from 1 up to its maxReelNumber, so the value has to name an existing
    // icon.
    for (const auto& column : reels["reelData"]) {
        const int max = column["maxReelNumber"].get<int>();
        EXPECT_GE(max, 1);
        EXPECT_LE(max, 14);
    }
    // Forced rows stay within what each reel can show.
    const auto odds = read("odds.json");
    for (const auto& combo : odds["forcedCombos"]) {
        // Needs one id per reel before the loop below uses the same index for both the combination
        // and the reel.
        ASSERT_EQ(combo.size(), reels["reelData"].size());
        for (size_t c = 0; c < combo.size(); ++c) {
            EXPECT_LE(combo[c].get<int>(), reels["reelData"][c]["maxReelNumber"].get<int>()) << combo;
        }
    }
}

TEST(TarkelData, ButtonsAndFieldsUseKnownIdsAndDrawnPictures) {
    const std::set<std::string> buttonIds = {"spinButton",     "leaderboardsButton", "powerupsButton",
                                             "paylineButton",  "betButton",          "maxBetButton",
                                             "lowerBetButton", "higherBetButton",    "optionsButton",
                                             "soundButton",    "soundButtonMute"};
    std::set<std::string> seen;
    for (const auto& b : read("buttons.json")) {
        const std::string id = b["id"].get<std::string>();
        EXPECT_TRUE(buttonIds.count(id)) << id;
        // Recorded before the enabled check, so a disabled button still counts towards the full
        // set of ids but needs no picture or position.
        seen.insert(id);
        if (!b["enabled"].get<bool>()) continue;
        for (const char* key : {"defaultImage", "overImage"}) {
            EXPECT_TRUE(fs::exists(kMachine / "images" / "buttons" / b[key].get<std::string>())) << b[key];
        }
        EXPECT_GE(b["x"].get<double>(), 0);
        EXPECT_LE(b["x"].get<double>(), 720);
        EXPECT_GE(b["y"].get<double>(), 750) << id << " sits on the reels";
        EXPECT_LE(b["y"].get<double>(), 1280);
    }
    // Equality also catches a known button that is absent from the file, which the check inside
    // the loop cannot see.
    EXPECT_EQ(seen, buttonIds);

    const std::set<std::string> fieldIds = {"creditsText", "amountWonText", "betAmountText", "totalBetText",
                                            "machineDataText"};
    std::set<std::string> fields;
    for (const auto& f : read("textfields.json")) {
        fields.insert(f["id"].get<std::string>());
        // One entry for each of the red, green and blue channels.
        EXPECT_EQ(f["color"].size(), 3u);
    }
    EXPECT_EQ(fields, fieldIds);
}

TEST(TarkelData, PowerupsAndGiftsAreWellFormed) {
    const auto machine = read("machinedata.json");
    const std::set<std::string> kinds = {"doubleDiamonds", "minigameOdds", "doubleCredits",
                                         "credits",        "freeSpins",    "miniGame"};
    std::set<std::string> seen;
    for (const auto& p : machine["powerUps"]) {
        seen.insert(p["name"].get<std::string>());
        // Once the placeholder is replaced, the path is resolved from the resource root, not from
        // the machine's own directory as button pictures are.
        const std::string image = str_replace("MACHINE_PATH", "tarkel", p["image"].get<std::string>());
        EXPECT_TRUE(fs::exists(fs::path(SLOTS_RESOURCES_DIR) / image)) << image;
    }
    EXPECT_EQ(seen, kinds);

    std::set<std::string> gifts;
    for (const auto& n : machine["notifications"]) {
        const std::string item = n["item"].get<std::string>();
        EXPECT_FALSE(n["message"].get<std::string>().empty());
        // Gifts ending in "fs" carry a number before the suffix. They are all filed under "fs", so
        // the number can be retuned without touching the expected set.
        if (substr(item, -2) == "fs") {
            const std::string count = substr(item, 1, static_cast<long long>(item.size()) - 2);
            // Needed beside the digit check, which an empty string would pass because it holds no
            // offending character.
            EXPECT_FALSE(count.empty());
            EXPECT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << item;
            gifts.insert("fs");
        } else {
            gifts.insert(item);
        }
    }
    EXPECT_EQ(gifts, (std::set<std::string>{"freeGift", "freeMinigame", "doubleDiamonds", "fs"}));

    const auto& bets = machine["betAmounts"]["values"];
    // Compares neighbours, so the amounts must rise strictly: 5, 10, 10 fails at the last pair. A
    // list of one has nothing to compare.
    for (size_t i = 1; i < bets.size(); ++i) EXPECT_LT(bets[i - 1].get<double>(), bets[i].get<double>());
    // JSON numbers compare by value, so 5 and 5.0 in the file both match.
    EXPECT_TRUE(std::find(bets.begin(), bets.end(), 5) != bets.end()) << "the first bet of a new player";
}

}  // namespace
}  // namespace slots
