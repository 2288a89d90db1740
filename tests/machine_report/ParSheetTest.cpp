// The par sheet: its rows for a machine worked out by hand, its sums against the return, and the
// files the program writes (well-formed CSV, a page that fetches nothing).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/machine_math/MachineFixtures.h"
#include "tools/math/MachineMath.h"
#include "tools/math/ParSheet.h"

namespace fs = std::filesystem;
using namespace slots;
using namespace slots::testing;

namespace {

// 3 × 3, one payline on the middle row. Weights A 2, B 1, W 1 of 4 (W a wild of multiplier 2):
// P(A) = 1/2, P(B) = P(W) = 1/4 on every cell. A line of three A: every cell A or W, not all W,
// (3/4)³ - (1/4)³ = 26/64, paying 4 × the multiplier: 3.5 (as exact's own test works out). Three B:
// (1/2)³ - 1/64 = 7/64, 2.375. Three W pay the W row, 16 × 2 × 3: 1/64 of the spins, 1.5.
SpinModel threeByThreeWithWild() {
    json icons = json::array({plainIcon(3), plainIcon(1),
                              specialIcon(1, {{"wild", true}, {"multiplier", 2}, {"showIcon", true}})});
    return buildOrFail({reelDataJson(3, {3, 3, 3}, icons),
                        {{"forcedResultPercentage", 0}, {"forcedCombos", json::array()}},
                        {{"paylines", {{4, 5, 6}}},
                         {"paylineColors", {"red"}},
                         {"winAmounts", {{0, 0, 4}, {0, 0, 8}, {0, 0, 16}}}}});
}

TEST(ParSheet, PaysAndReelsOfAMachineWorkedOutByHand) {
    const SpinModel model = threeByThreeWithWild();
    math::ParSheetInput in;
    in.machine = "hand";
    in.model = &model;
    in.rules = {0, 0, 0, 4, 20};
    in.report = math::exactReturn(model, in.rules, 2, 1000, 1);
    struct Pay {
        int icon, count;
        double pay, lines, contribution;
    };
    const Pay expected[] = {{1, 3, 4, 26.0 / 64, 3.5}, {2, 3, 8, 7.0 / 64, 2.375}, {3, 3, 16, 1.0 / 64, 1.5}};
    ASSERT_EQ(in.report.pays.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const math::PayRow& row = in.report.pays[i];
        EXPECT_EQ(row.icon, expected[i].icon);
        EXPECT_EQ(row.count, expected[i].count);
        EXPECT_EQ(row.pay, expected[i].pay);
        EXPECT_NEAR(row.linesPerSpin, expected[i].lines, 1e-15) << row.icon;
        EXPECT_NEAR(row.contribution, expected[i].contribution, 1e-15) << row.icon;
    }
    const std::string csv = math::parSheetCsv(in);
    for (const char* line : {
             "reels,icon 1 (plain),column 1 weight,2,0",  // icon 1 weighs one less than its odds
             "reels,icon 1 (plain),column 1 share,0.5,0",
             "reels,icon 3 (wild x2),column 3 weight,1,0",
             "reels,all icons,column 2 weight,4,0",
             "pays,icon 1 (plain),3 in a row lines per paid spin,0.40625,0",
             "pays,icon 1 (plain),3 in a row return,3.5,0",
             "pays,icon 2 (plain),3 in a row lines per paid spin,0.109375,0",
             "pays,icon 3 (wild x2),3 in a row return,1.5,0",
             "return,ordinary line wins,exact,7.375,0",
             "largest win,icon 3 (wild x2) 3 in a row,\"a line's top pay, in bets (ordinary spins, exact)\",16,0",
         })
        EXPECT_NE(csv.find(std::string("\n") + line + "\n"), std::string::npos) << line;
}

TEST(ParSheet, TheTarkelPaysAddUpToItsOrdinaryLineWins) {
    const SpinModel model = tarkel();
    const math::ExactReport r = math::exactReturn(model, {3, 10, 100, 50, 20}, 2, 0, 1);
    double sum = 0;
    for (const math::PayRow& p : r.pays) sum += p.contribution;
    EXPECT_NEAR(sum, r.lineReturn, 1e-12);
    EXPECT_EQ(r.pays.size(), 22u);  // three counts of icons 1 to 7, and five wilds
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The CSV's fields of one line, quotes undone; fails on a quote left open.
std::vector<std::string> csvFields(const std::string& line, bool& ok) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            out.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    ok = !quoted;
    return out;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

TEST(ParSheet, TheProgramWritesBothFilesWellFormed) {
    const fs::path out = fs::temp_directory_path() / ("slots-par-" + std::to_string(::getpid()));
    fs::remove_all(out);
    const std::string command = std::string(SLOTS_MATH_PROGRAM) + " par " +
                                (fs::path(SLOTS_RESOURCES_DIR) / "machines" / "tarkel").string() + " --out " +
                                out.string() + " --samples 2000 --rounds 20000 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string csv = readAll(out / "tarkel-par.csv"), html = readAll(out / "tarkel-par.html");
    fs::remove_all(out);

    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "section,item,figure,value,plus_minus");
    int rows = 0;
    while (std::getline(lines, line)) {
        bool ok = false;
        const auto fields = csvFields(line, ok);
        ASSERT_TRUE(ok && fields.size() == 5) << line;
        char* end = nullptr;
        std::strtod(fields[3].c_str(), &end);
        EXPECT_TRUE(*end == 0 && !fields[3].empty()) << line;
        ++rows;
    }
    EXPECT_GT(rows, 200);
    for (const char* section : {"\nreturn,", "\nvolatility,", "\nreels,", "\npays,", "\nfeatures,", "\nlargest win,",
                                "\nround wins,"})
        EXPECT_NE(csv.find(section), std::string::npos) << section;

    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_TRUE(html.ends_with("</html>\n"));
    EXPECT_EQ(html.find("http"), std::string::npos);  // nothing to fetch: the page opens offline
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(count(html, "data:image/png;base64,"), 14u);  // each icon's picture, once
    for (const char* tag : {"table", "svg", "tr", "style"})
        EXPECT_EQ(count(html, std::string("<") + tag), count(html, std::string("</") + tag + ">"))
            << tag;
    EXPECT_EQ(count(html, "<rect "), 10u);  // a bar for every band of round wins
}

}  // namespace
