#pragma once
// The designer's par sheet of a machine: its reels, pays and features with the figures `exact`
// works out, as a page that opens in a browser with nothing fetched, and as CSV for a spreadsheet.
#include <string>
#include <vector>

#include "tools/math/MachineMath.h"

namespace slots::math {

struct ParSheetInput {
    std::string machine;  // the machine's name
    const SpinModel* model = nullptr;
    RoundRules rules;
    ExactReport report;     // with sampled rounds, for the hit rate, the volatility and the bands
    uint64_t seed = 1;
    std::vector<std::string> iconPictures;  // [id - 1]: the PNG file's bytes, empty when missing
};

// Long-form CSV: one figure a row, "section,item,figure,value,plus_minus" (value and interval as
// plain numbers: shares as fractions, pays and wins in bets).
std::string parSheetCsv(const ParSheetInput& in);
// One HTML page with its pictures inlined and the chart drawn as SVG.
std::string parSheetHtml(const ParSheetInput& in);

// The role an icon plays, as the sheet names it ("plain", "wild x2", "scatter", ...).
std::string iconRole(const SpinModel& model, int id);

}  // namespace slots::math
