#pragma once
// Small inline machines for the math tests, and helpers to lay a chosen grid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "machine/math/Grid.h"
#include "machine/math/ReelDraw.h"
#include "machine/math/SpinModel.h"

namespace slots::testing {

using nlohmann::json;

struct MachineJson {
    json reelData;
    json oddsData;
    json winningCombos;
};

inline SpinModel buildOrFail(const MachineJson& m) {
    auto built = buildSpinModel(m.reelData, m.oddsData, m.winningCombos);
    for (const auto& e : built.errors) ADD_FAILURE() << e;
    EXPECT_TRUE(built.model.has_value());
    return built.model ? std::move(*built.model) : SpinModel{};
}

// The shipped machine's model, from its files.
inline SpinModel tarkel() {
    const std::filesystem::path dir = std::filesystem::path(SLOTS_RESOURCES_DIR) / "machines" / "tarkel";
    auto read = [&](const char* f) {
        std::ifstream in(dir / f);
        std::stringstream text;
        text << in.rdbuf();
        return json::parse(text.str());
    };
    return buildOrFail({read("reeldata.json"), read("odds.json"), read("winningcombos.json")});
}

// The draw as the rules say it, one number at a time through the generator's ordinary calls: what
// the fast paths must agree with.
inline void drawByTheRules(const SpinModel& m, engine::Random& random, ReelCombos& out) {
    out.resize(m.rows, m.columns);
    bool spread = false;
    for (int r = 1; r <= m.rows; ++r) {
        if (random.uniformReal() < m.forcedResultPercentage && m.forcedComboCount > 0) {
            const auto combo = m.forcedCombo(static_cast<int>(random.uniformInt(1, m.forcedComboCount)));
            for (int c = 1; c <= m.columns; ++c) out.set(r, c, combo[c - 1]);
            continue;
        }
        for (int c = 1; c <= m.columns; ++c) {
            int64_t x = random.uniformInt(1, m.column(c).total - 1);
            int i = 1;
            while (m.icon(i).odds <= x) x -= m.icon(i++).odds;
            if (m.icon(i).has(kWildSpread)) {
                if (spread) i = 1;
                spread = true;
            }
            out.set(r, c, i);
        }
    }
}

inline json reelDataJson(int rows, const std::vector<int>& maxReelNumbers, const json& icons) {
    json columns = json::array();
    for (size_t c = 0; c < maxReelNumbers.size(); ++c)
        columns.push_back({{"reelXPosition", 100 + 130 * c}, {"maxReelNumber", maxReelNumbers[c]}});
    return {{"data", {{"totalReelsTall", rows}, {"reelHeight", 390}, {"reelWidth", 120}, {"speed", 30}}},
            {"reelData", columns},
            {"reelIcons", icons}};
}

inline json plainIcon(int odds) {
    return {{"odds", odds}, {"special", ""}};
}
inline json specialIcon(int odds, json special) {
    return {{"odds", odds}, {"special", std::move(special)}};
}

// The scoring machine: 5 columns, 3 rows; positions 1-5 top row, 6-10 middle, 11-15 bottom.
// Paylines: 1 middle, 2 top, 3 bottom, 4 a V from the top corners, 5 a V from the bottom corners.
enum ScoringIcon : int {
    A = 1,    // pays from 3
    B = 2,    // pays from 2
    W = 3,    // wild, multiplier 1: the plain wild that an all-wild line pays as
    S = 4,    // scatter, no pay row
    X = 5,    // spreading wild, multiplier 1, no pay row
    Bo = 6,   // bonus
    W2 = 7,   // wild, multiplier 2
    D = 8,    // pays from 1
    T = 9,    // its third entry is a text
    F1 = 10,  // fillers that never pay
    F2 = 11,
    M = 12,   // minigame icon that turns
    Di = 13,  // diamonds
    Ch = 14,  // diamond chest
};

inline MachineJson scoringMachine(int columns = 5) {
    json icons = json::array({
        plainIcon(10),                                                                                  // A
        plainIcon(10),                                                                                  // B
        specialIcon(2, {{"wild", true}, {"multiplier", 1}, {"showIcon", true}}),                        // W
        specialIcon(2, {{"scatter", true}, {"showIcon", true}}),                                        // S
        specialIcon(1, {{"wild", true}, {"wildSpread", true}, {"multiplier", 1}, {"showIcon", true}}),  // X
        specialIcon(1, {{"bonus", true}, {"showIcon", true}}),                                          // Bo
        specialIcon(1, {{"wild", true}, {"multiplier", 2}, {"showIcon", true}}),                        // W2
        plainIcon(5),                                                                                   // D
        plainIcon(5),                                                                                   // T
        plainIcon(10),                                                                                  // F1
        plainIcon(10),                                                                                  // F2
        specialIcon(1, {{"minigame", true}, {"rotateIcon", true}}),                                     // M
        specialIcon(1, {{"diamonds", true}}),                                                           // Di
        specialIcon(1, {{"diamondChest", true}}),                                                       // Ch
    });
    auto row = [&](std::vector<json> v) {
        v.resize(static_cast<size_t>(columns), 0);
        return json(v);
    };
    json winAmounts = json::array({
        row({0, 0, 5, 20, 100}),     // A
        row({0, 2, 10, 40, 200}),    // B
        row({0, 0, 50, 200, 1000}),  // W
        row({0, 0, 0, 0, 0}),        // S
        row({0, 0, 0, 0, 0}),        // X
        row({0, 0, 0, 0, 0}),        // Bo
        row({0, 0, 0, 0, 0}),        // W2
        row({3, 4, 5, 6, 7}),        // D
        row({0, 0, "x", 20, 100}),   // T
        row({}),
        row({}),
        row({}),
        row({}),
        row({}),
    });
    std::vector<int> max(static_cast<size_t>(columns), 14);
    json paylines = json::array();
    auto line = [&](int row0) {
        json l = json::array();
        for (int c = 1; c <= columns; ++c) l.push_back(row0 * columns + c);
        return l;
    };
    paylines.push_back(line(1));
    paylines.push_back(line(0));
    paylines.push_back(line(2));
    if (columns == 5) {
        paylines.push_back({1, 7, 13, 9, 5});
        paylines.push_back({11, 7, 3, 9, 15});
    }
    json colors = json::array({"red", "green", "blue", "yellow", "orange"});
    return {reelDataJson(3, max, icons),
            {{"forcedResultPercentage", 0}, {"forcedCombos", json::array()}},
            {{"paylines", paylines}, {"paylineColors", colors}, {"winAmounts", winAmounts}}};
}

// Result rows from the visible rows written top first, as one reads the screen.
inline ReelCombos fromScreen(const std::vector<std::vector<int>>& topFirst) {
    ReelCombos combos;
    const int rows = static_cast<int>(topFirst.size());
    combos.resize(rows, static_cast<int>(topFirst[0].size()));
    for (int v = 1; v <= rows; ++v)
        for (int c = 1; c <= combos.columns(); ++c) combos.set(rows - v + 1, c, topFirst[v - 1][c - 1]);
    return combos;
}

inline Grid landScreen(const SpinModel& model, const std::vector<std::vector<int>>& topFirst) {
    Grid grid;
    landReels(model, fromScreen(topFirst), grid);
    return grid;
}

}  // namespace slots::testing
