// The par sheet: every figure is gathered once, as rows (section, item, figure, value, interval),
// and both files are written from those rows, so the page and the CSV never disagree.
#include "tools/math/ParSheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace slots::math {

namespace {

// One figure on its way to both outputs: parSheetCsv writes `value` and `plusMinus` as raw
// numbers, while the page's figure tables print `shown`. `item` and `figure` hold plain text and
// are escaped on output. The field order matters, because `add` in figures fills a Row by
// position.
struct Row {
    std::string section, item, figure;
    double value = 0, plusMinus = 0;
    // Already HTML: it may carry entities such as &plusmn; and goes into the page unescaped, so
    // text from outside must pass escapeHtml before it lands here.
    std::string shown;  // the value as the page shows it
};

// Every value is a double: patterns use %f and %g only.
std::string format(const char* pattern, double a, double b = 0) {
    // Text past 127 characters is cut, so long markup is joined with + from several calls. A
    // pattern with a single conversion ignores `b`, and int arguments become doubles at the
    // parameters, which is what lets callers pass kLeft to %.0f.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}
// Takes a share, not a percentage: 0.9512 becomes "95.12 %". `places` governs the value only; the
// interval keeps two decimals.
std::string percentText(double v, double pm = 0, int places = 2) {
    // Infinity and NaN both end here, so no "inf" or "nan" reaches a percentage on the page.
    if (!std::isfinite(v)) return "endless";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f %%", places, 100 * v);
    std::string s = buffer;
    // A half-width of 0 stands for an exact figure, so no interval is printed. The entity makes
    // the result HTML rather than plain text.
    if (pm > 0) s += format(" &plusmn; %.2f", 100 * pm);
    return s;
}
// A chance of 0.02 reads "1 in 50", rounded to a whole number. Testing for zero first avoids
// dividing by it.
std::string oneInText(double p) { return p > 0 ? format("1 in %.0f", 1 / p) : "never"; }

// Builds a new string one character at a time, so the & of an entity it has just written is not
// escaped again. Calling it twice on the same text would do exactly that.
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}
std::string plainText(const std::string& shown) {  // the page's entities as text, for the CSV
    std::string out = shown;
    // The inner loop searches from the start after each replacement. It ends because neither
    // replacement text contains the entity it stands for; a new pair must keep to that.
    for (const auto& [entity, text] : std::array<std::pair<std::string, std::string>, 2>{
             {{"&plusmn;", "+/-"}, {"&times;", "x"}}})
        for (size_t at; (at = out.find(entity)) != std::string::npos;) out.replace(at, entity.size(), text);
    return out;
}
// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside. An item like "icon 4 (plain, 3 rows tall)" needs this, or its comma would split the
// column.
std::string csvField(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}
std::string number(double v) {
    if (!std::isfinite(v)) return "inf";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}

// Packs each three bytes into 24 bits and reads them back as four 6-bit indexes into the alphabet.
// The single byte "M" (77) gives indexes 19 and 16, then padding: "TQ==".
std::string base64(const std::string& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes really present in this group: 3, except in the last group, which may have 1 or 2.
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        // Absent bytes count as zero so that the bits line up. Without the cast to unsigned char,
        // a byte of 0x80 or more could be sign-extended and overwrite the bits of the bytes before
        // it.
        for (size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 characters; the rest of the four are '='.
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// The label that ties an icon's rows together in both outputs, such as "icon 3 (wild x2)". Ids
// count from 1.
std::string iconName(const SpinModel& model, int id) {
    return "icon " + std::to_string(id) + " (" + iconRole(model, id) + ")";
}

// The shares of the round wins in the bands of the bet, from the sampled rounds' distribution.
std::array<double, 10> bandShares(const WinLattice& wins) {
    // Zeroed first, so a band no win falls in has share 0. Entry k of the lattice is the chance of
    // a win of k steps: with a step of 0.5, entry 3 is 1.5 bets and adds to the band [1, 2).
    std::array<double, 10> out{};
    for (size_t k = 0; k < wins.chance.size(); ++k)
        out[static_cast<size_t>(bandOf(static_cast<double>(k) * wins.step))] += wins.chance[k];
    return out;
}

// Rows come out in the order the CSV lists them. The section names are also keys: parSheetHtml
// picks its figure tables by the same strings, so renaming one here alone would leave a table
// empty. The "reels" and "pays" rows serve the CSV, as the page builds those two tables from the
// report itself. `in.model` must not be null.
std::vector<Row> figures(const ParSheetInput& in) {
    const SpinModel& m = *in.model;
    const ExactReport& r = in.report;
    std::vector<Row> rows;
    auto add = [&](const std::string& section, const std::string& item, const std::string& figure, double value,
                   double pm, const std::string& shown) { rows.push_back({section, item, figure, value, pm, shown}); };

    add("return", "return to player", "per paid spin, free spins included", r.total.value, r.total.halfWidth,
        percentText(r.total.value, r.total.halfWidth));
    add("return", "ordinary line wins", "exact", r.lineReturn, 0, percentText(r.lineReturn));
    add("return", "spreading-wild spins", "sampled grids, orbs exact", r.crystalReturn.value,
        r.crystalReturn.halfWidth, percentText(r.crystalReturn.value, r.crystalReturn.halfWidth));
    // Already contained in the spreading-wild row above, so adding up the section's rows would
    // count it twice.
    add("return", "of which bonus factor", "sampled", r.crystalBonus.value, r.crystalBonus.halfWidth,
        percentText(r.crystalBonus.value, r.crystalBonus.halfWidth));
    add("return", "free spins", "closed form over the spins' return", r.freeSpinReturn.value,
        r.freeSpinReturn.halfWidth, percentText(r.freeSpinReturn.value, r.freeSpinReturn.halfWidth));
    // A frequency, not a part of the return, though it stands in the same section.
    add("return", "hit rate", "paid spins with a winning line (sampled rounds)", r.hitRate.value, r.hitRate.halfWidth,
        percentText(r.hitRate.value, r.hitRate.halfWidth));

    const Volatility& v = r.volatility;
    // "exact" needs both halves: every ordinary grid enumerated and no spreading-wild grids
    // sampled. Either kind of sampling changes the label.
    const char* from = r.ordinaryEnumerated && r.crystalSamples == 0 ? "exact" : "round-win distribution";
    add("volatility", "mean round win", std::string("per paid spin (") + from + ")", v.mean, v.meanHalfWidth,
        percentText(v.mean, v.meanHalfWidth));
    // In bets rather than percent, so the interval is appended by hand under the same rule as in
    // percentText: nothing when it is 0.
    add("volatility", "standard deviation", "of a paid round's win, in bets", v.deviation, v.deviationHalfWidth,
        format("%.2f bets", v.deviation) + (v.deviationHalfWidth > 0 ? format(" &plusmn; %.2f", v.deviationHalfWidth) : ""));
    for (int i = 0; i < 3; ++i)
        add("volatility", "ahead after " + std::to_string(v.spins[i]) + " spins", "chance", v.ahead[i],
            v.aheadHalfWidth[i], percentText(v.ahead[i], v.aheadHalfWidth[i], 1));
    // One half-width serves both percentiles, so its text is built once.
    const std::string pm = v.balanceHalfWidth > 0 ? format(" &plusmn; %.0f", v.balanceHalfWidth) : "";
    // The + flag prints the sign of a gain too, so a player's balance reads "+35 bets" or "-120
    // bets".
    add("volatility", "balance after 1000 spins", "5th percentile, in bets", v.balance5, v.balanceHalfWidth,
        format("%+.0f bets", v.balance5) + pm);
    add("volatility", "balance after 1000 spins", "95th percentile, in bets", v.balance95, v.balanceHalfWidth,
        format("%+.0f bets", v.balance95) + pm);

    // Bounded by the report's columns as well as the model's, so a report without weights yields
    // no reel rows. Each column present must hold a weight for every icon id, at id - 1.
    for (int c = 0; c < m.columns && c < static_cast<int>(r.reelWeights.size()); ++c) {
        // Summed before the icon rows, since each share divides by it: a weight of 12 in a column
        // of 80 is 15.00 %.
        double total = 0;
        for (double w : r.reelWeights[c]) total += w;
        for (int id = 1; id <= m.iconCount(); ++id) {
            const double w = r.reelWeights[c][id - 1];
            // An icon this column never draws gets no row. The skip also keeps a column of zero
            // weights from dividing 0 by 0.
            if (w <= 0) continue;
            const std::string column = "column " + std::to_string(c + 1);
            add("reels", iconName(m, id), column + " weight", w, 0, format("%.0f", w));
            add("reels", iconName(m, id), column + " share", w / total, 0, percentText(w / total));
        }
        add("reels", "all icons", "column " + std::to_string(c + 1) + " weight", total, 0, format("%.0f", total));
    }

    // Three rows for each pay, told apart by `figure`. The return gets three decimals because a
    // single pay's part can be far below a hundredth of a percent.
    for (const PayRow& p : r.pays) {
        const std::string count = std::to_string(p.count) + " in a row";
        add("pays", iconName(m, p.icon), count + " pay", p.pay, 0, format("%g", p.pay));
        add("pays", iconName(m, p.icon), count + " lines per paid spin", p.linesPerSpin, 0, oneInText(p.linesPerSpin));
        add("pays", iconName(m, p.icon), count + " return", p.contribution, 0, percentText(p.contribution, 0, 3));
    }

    // The paid spin itself plus the free spins it brings on average: a chance of 0.01 and 12 spins
    // per award give 1.12. An infinite award is left out, which keeps this finite and avoids 0
    // times infinity, a NaN.
    const double perRound = 1 + (std::isfinite(r.freeSpinsPerAward) ? r.freeSpinChance * r.freeSpinsPerAward : 0);
    add("features", "free spins", "award chance per spin (exact)", r.freeSpinChance, 0, oneInText(r.freeSpinChance) + " spins");
    add("features", "free spins", "spins per award, retriggers included (exact)", r.freeSpinsPerAward, 0,
        format("%.2f", r.freeSpinsPerAward));
    add("features", "free spins", "spins per paid round", perRound, 0, format("%.4f", perRound));
    add("features", "spreading wild", "drawn per spin (exact)", r.crystalDrawn, 0, oneInText(r.crystalDrawn) + " spins");
    add("features", "spreading wild", "sends orbs per spin", r.crystalSpins.value, r.crystalSpins.halfWidth,
        oneInText(r.crystalSpins.value) + " spins");
    // Return per paid spin divided by how often orbs are sent gives the average win when it
    // happens: 0.2 over 0.005 is 40 bets. With no such spin the row is 0. Both inputs can be
    // sampled, yet the quotient carries no interval, so a plus_minus of 0 here does not mean
    // exact.
    add("features", "spreading wild", "return per spin it sends orbs in, in bets",
        r.crystalSpins.value > 0 ? r.crystalReturn.value / r.crystalSpins.value : 0, 0,
        format("%.1f bets", r.crystalSpins.value > 0 ? r.crystalReturn.value / r.crystalSpins.value : 0));
    add("features", "minigame", "icon per spin (sampled)", r.minigameIcon.value, r.minigameIcon.halfWidth,
        oneInText(r.minigameIcon.value) + " spins");
    // Free spins count towards the interval too, hence perRound: 1.12 spins a round with a
    // minigame every 50 spins gives 0.0224. A setting of 0 means no periodic minigames and must
    // not be divided by.
    const double periodic = in.rules.miniGameAfterXSpins > 0 ? perRound / in.rules.miniGameAfterXSpins : 0;
    add("features", "minigame", "periodic minigames per paid round", periodic, 0, format("%.4f", periodic));
    add("features", "diamonds", "payments per spin (sampled)", r.diamondPayments.value, r.diamondPayments.halfWidth,
        format("%.3f", r.diamondPayments.value));
    // The threshold is written into the figure's text, so this CSV key differs between machines
    // with different win tiers; the same holds for the celebration below.
    add("features", "big-win picture", "rounds of " + format("%g", in.rules.bigWinBets) + " bets or more (sampled)",
        r.bigWin.value, r.bigWin.halfWidth, oneInText(r.bigWin.value) + " rounds");
    add("features", "coin celebration", "rounds of " + format("%g", in.rules.celebrationBets) + " bets or more (sampled)",
        r.celebration.value, r.celebration.halfWidth, oneInText(r.celebration.value) + " rounds");

    // The largest win: the table's top line pay exactly, and the largest round the samples met.
    const PayRow* top = nullptr;
    // The strict comparison keeps the first of equal pays. `top` points into r.pays and stays null
    // when there are none, which drops the row.
    for (const PayRow& p : r.pays)
        if (!top || p.pay > top->pay) top = &p;
    if (top)
        add("largest win", iconName(m, top->icon) + " " + std::to_string(top->count) + " in a row",
            "a line's top pay, in bets (ordinary spins, exact)", top->pay, 0,
            format("%g bets, ", top->pay) + oneInText(top->linesPerSpin) + " spins");
    // `last` ends one past the highest win with a chance above zero. Chances {0.7, 0.2, 0.1, 0}
    // leave it at 3, so the largest win is two steps; 0 means the distribution is empty and no row
    // is added.
    size_t last = r.spinWins.chance.size();
    while (last > 0 && r.spinWins.chance[last - 1] <= 0) --last;
    if (last > 0) {
        const double won = static_cast<double>(last - 1) * r.spinWins.step;
        add("largest win", "largest spin win met", "in bets, its chance in the spins' distribution", won, 0,
            format("%.0f bets", won) + ", " + oneInText(r.spinWins.chance[last - 1]) + " spins");
    }
    const auto bands = bandShares(r.roundWins);
    // `b` indexes kBandNames as well, so the array in bandShares and the names must keep the same
    // length and order.
    for (size_t b = 0; b < bands.size(); ++b)
        add("round wins", std::string(kBandNames[b]) + " bets", "share of paid rounds", bands[b], 0,
            percentText(bands[b], 0, 4));
    return rows;
}

// Coordinates are viewBox units: the bars start at kLeft and span kWidth, one band every kRow
// downwards from kTop. The 110 added to the width leaves room for the value text beside a
// full-length bar.
std::string svgChart(const std::array<double, 10>& shares) {
    // Bars on a logarithmic scale from 1 in 10 million to every round: the rare bands stay visible.
    constexpr int kLeft = 120, kWidth = 460, kRow = 26, kTop = 30;
    std::string s = format("<svg class=\"chart\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
                           "aria-label=\"round wins in bands of the bet\">",
                           kLeft + kWidth + 110.0, kTop + kRow * 10.0 + 30);
    // Decade d is a share of 10^-d, so 100 % sits at the right edge and decade 7 at the left. The
    // bars below use the same scale, so the two formulas must change together.
    for (int decade = 0; decade <= 7; ++decade) {
        const double x = kLeft + kWidth * (7 - decade) / 7.0;
        // Split in two because format takes at most two numbers.
        s += format("<line x1=\"%.1f\" y1=\"22\" x2=\"%.1f\" ", x, x) +
             format("y2=\"%.0f\" class=\"grid\"/>", kTop + kRow * 10.0);
        static constexpr const char* kLabels[] = {"100 %",   "10 %",     "1 %",       "0.1 %",
                                                  "0.01 %",  "0.001 %", "0.0001 %", "0.00001 %"};
        const std::string label = kLabels[decade];
        // The label is appended outside the pattern: its % sign would be read as a conversion.
        s += format("<text x=\"%.1f\" y=\"16\" class=\"axis\">", x) + label + "</text>";
    }
    for (size_t b = 0; b < shares.size(); ++b) {
        const double y = kTop + kRow * static_cast<double>(b);
        const double p = shares[b];
        // A share of 0.01 gives (7 - 2) / 7 of 460, about 329 units, ending on the 1 % line. Zero
        // is handled apart because its logarithm is minus infinity, and the clamp gives shares
        // below 1 in 10 million no bar instead of a negative width.
        const double length = p > 0 ? std::clamp((7 + std::log10(p)) / 7, 0.0, 1.0) * kWidth : 0;
        // The .band style anchors text at its end, so the name finishes 8 units left of the bar.
        s += format("<text x=\"%.0f\" y=\"%.1f\" class=\"band\">", kLeft - 8, y + 17) + std::string(kBandNames[b]) +
             "</text>";
        s += format("<rect x=\"%.0f\" y=\"%.1f\" ", kLeft, y + 4) + format("width=\"%.1f\" height=\"18\" class=\"bar\"/>", length);
        // Placed just after the bar's end. "none seen" sets an empty band apart from one whose bar
        // is merely too short to see.
        s += format("<text x=\"%.1f\" y=\"%.1f\" class=\"value\">", kLeft + length + 6, y + 17) +
             (p > 0 ? percentText(p, 0, 4) : std::string("none seen")) + "</text>";
    }
    s += format("<text x=\"%.0f\" y=\"%.0f\" class=\"axis\">", kLeft, kTop + kRow * 10.0 + 22) +
         "share of paid rounds (log scale); round wins in bets, free spins included</text></svg>";
    return s;
}

}  // namespace

// The first matching flag wins, so the order decides for an icon with several: one with both
// kWildSpread and kWild is a spreading wild, and its multiplier is not named.
std::string iconRole(const SpinModel& model, int id) {
    const IconInfo& icon = model.icon(id);
    std::string role;
    if (icon.has(kWildSpread))
        role = "spreading wild";
    else if (icon.has(kWild))
        role = format("wild x%g", icon.multiplier);
    else if (icon.has(kScatter))
        role = "scatter";
    else if (icon.has(kBonus))
        role = "bonus";
    else if (icon.has(kMinigame))
        role = "minigame";
    else if (icon.has(kDiamondChest))
        role = "diamond chest";
    else if (icon.has(kDiamonds))
        role = "diamonds";
    else
        role = "plain";
    // Added to whichever role was chosen, as in "plain, 3 rows tall". This comma is why csvField
    // has to quote icon names.
    if (icon.rowsTall > 1) role += ", " + std::to_string(icon.rowsTall) + " rows tall";
    return role;
}

// Calls figures afresh, so it agrees with the page only when both are given the same input.
// `shown` is left out: a reader of the CSV gets unrounded shares to calculate with.
std::string parSheetCsv(const ParSheetInput& in) {
    std::string out = "section,item,figure,value,plus_minus\n";
    for (const Row& row : figures(in))
        out += csvField(row.section) + "," + csvField(row.item) + "," + csvField(plainText(row.figure)) + "," +
               number(row.value) + "," + number(row.plusMinus) + "\n";
    return out;
}

// Builds one self-contained page: styles, icon pictures and chart are all inline, so it opens
// without other files.
std::string parSheetHtml(const ParSheetInput& in) {
    const SpinModel& m = *in.model;
    const ExactReport& r = in.report;
    // Kept in a named vector because `section` hands out pointers into it; it must outlive them
    // and not grow.
    const std::vector<Row> rows = figures(in);
    auto section = [&](const std::string& name) {
        std::vector<const Row*> out;
        for (const Row& row : rows)
            if (row.section == name) out.push_back(&row);
        return out;
    };
    // Each picture once, in the style sheet; the tables name it by class.
    auto hasPicture = [&](int id) {
        // An id of 0 would wrap to a huge index and fail the size test. The list may be shorter
        // than the icons or hold empty entries, and such icons show their name alone.
        const size_t i = static_cast<size_t>(id - 1);
        return i < in.iconPictures.size() && !in.iconPictures[i].empty();
    };
    auto picture = [&](int id) -> std::string {
        return hasPicture(id) ? "<span class=\"icon i" + std::to_string(id) + "\"></span>" : "";
    };
    // An icon can appear in the reels table and in several pay rows; with the encoded bytes in one
    // style rule, each use costs only a short span. The bytes must be PNG, as the data URL
    // declares.
    std::string pictures;
    for (int id = 1; id <= m.iconCount(); ++id)
        if (hasPicture(id))
            pictures += ".i" + std::to_string(id) + "{background-image:url(data:image/png;base64," +
                        base64(in.iconPictures[static_cast<size_t>(id - 1)]) + ")}\n";
    // Item and figure are escaped, but `shown` goes in as it is, or its &plusmn; would appear
    // literally. A name that matches no section gives a table with a caption and no rows.
    auto figureTable = [&](const std::string& name, const std::string& caption) {
        std::string s = "<table class=\"figures\"><caption>" + caption + "</caption>";
        for (const Row* row : section(name))
            s += "<tr><th>" + escapeHtml(row->item) + "</th><td class=\"n\">" + row->shown + "</td><td class=\"note\">" +
                 escapeHtml(row->figure) + "</td></tr>";
        return s + "</table>";
    };

    // `pictures` goes inside the style element, so the loop above has to finish before this string
    // is built.
    std::string h = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + escapeHtml(in.machine) +
                    ": par sheet</title>\n<style>\n"
                    "body{font:14px/1.4 system-ui,sans-serif;color:#1d2330;margin:24px 32px;background:#fff}\n"
                    "h1{font-size:22px;margin:0 0 4px}h2{font-size:16px;margin:24px 0 8px;border-bottom:2px solid #34507a}\n"
                    ".sub{color:#5a6372;margin:0 0 12px}.grid2{display:flex;flex-wrap:wrap;gap:24px;align-items:flex-start;margin-top:16px}\n"
                    "table{border-collapse:collapse}caption{text-align:left;font-weight:600;padding:0 0 4px}\n"
                    "th,td{padding:3px 10px;border-bottom:1px solid #dde2ea;text-align:left;vertical-align:middle}\n"
                    "thead th{background:#eef2f8;font-weight:600}td.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}\n"
                    "td.note{color:#5a6372;font-size:12px}tr.total td,tr.total th{font-weight:600;border-top:2px solid #34507a}\n"
                    ".icon{display:inline-block;width:28px;height:28px;vertical-align:middle;margin-right:6px;"
                    "background-size:contain;background-repeat:no-repeat;background-position:center}\n"
                    ".chart{width:720px;max-width:100%}.chart .bar{fill:#34507a}.chart .grid{stroke:#dde2ea}\n"
                    ".chart text{font-size:12px;fill:#1d2330}.chart .band{text-anchor:end}.chart .axis{fill:#5a6372;font-size:11px}\n"
                    + pictures + "</style></head><body>\n";
    h += "<h1>" + escapeHtml(in.machine) + " &mdash; par sheet</h1>\n";
    h += "<p class=\"sub\">" + std::to_string(m.columns) + " columns, " + std::to_string(m.rows) + " rows, " +
         std::to_string(m.paylineCount) + " paylines, " + std::to_string(m.iconCount()) +
         " icons. Figures per paid spin at a bet of 1, its free spins included. Exact where marked; " +
         std::to_string(r.crystalSamples) + " sampled spreading-wild grids and " + std::to_string(r.sampledRounds) +
         " sampled rounds (seed " + std::to_string(in.seed) + ") for the rest, with 95 % intervals. The round wins "
         "are a distribution built from the spins' parts at their exact chances (" +
         (r.ordinaryEnumerated ? std::string("every ordinary grid") : std::to_string(r.ordinarySpins) + " sampled ordinary spins") +
         ", the spreading-wild grids with their orbs played), the free spins worked out from it.</p>\n";
    h += "<div class=\"grid2\">" + figureTable("return", "Return") + figureTable("volatility", "Volatility") + "</div>\n";

    // Reels: one row an icon, its weight and share on each column.
    h += "<h2>Reels: stops (draw weights) per column</h2>\n<table><thead><tr><th>icon</th>";
    for (int c = 1; c <= m.columns; ++c) h += "<th>column " + std::to_string(c) + "</th>";
    h += "</tr></thead>";
    // Has an entry for every model column, so the header, body and total rows stay equally wide
    // even when the report has weights for fewer columns.
    std::vector<double> totals(static_cast<size_t>(m.columns), 0);
    for (int c = 0; c < m.columns && c < static_cast<int>(r.reelWeights.size()); ++c)
        for (double w : r.reelWeights[c]) totals[c] += w;
    for (int id = 1; id <= m.iconCount(); ++id) {
        h += "<tr><th>" + picture(id) + escapeHtml(iconName(m, id)) + "</th>";
        for (int c = 0; c < m.columns; ++c) {
            // A column the report lacks reads as weight 0 and gets a dash. Shares are worked out
            // only for a weight above 0, which keeps a column with a zero total from being divided
            // by.
            const double w = c < static_cast<int>(r.reelWeights.size()) ? r.reelWeights[c][id - 1] : 0;
            h += w > 0 ? "<td class=\"n\">" + format("%.0f", w) + " <span class=\"note\">(" +
                             format("%.2f %%", 100 * w / totals[c]) + ")</span></td>"
                       : "<td class=\"n\">&ndash;</td>";
        }
        h += "</tr>";
    }
    h += "<tr class=\"total\"><th>all icons</th>";
    for (double t : totals) h += "<td class=\"n\">" + format("%.0f", t) + "</td>";
    h += "</tr></table>\n";

    // Pays of the ordinary spins, exactly.
    h += "<h2>Pays: hit frequency and return (ordinary spins, exact)</h2>\n<table><thead><tr><th>icon</th><th>in a row</th>"
         "<th>pay (bets)</th><th>a line of it</th><th>return</th><th>share of line wins</th></tr></thead>";
    // Returns below 1e-5 get six decimals: 0.000004 would read "0.000 %" with three, but reads
    // "0.000400 %" with six. The share of line wins falls back to 0 when there is no line return
    // to divide by.
    for (const PayRow& p : r.pays)
        h += "<tr><th>" + picture(p.icon) + escapeHtml(iconName(m, p.icon)) + "</th><td class=\"n\">" +
             std::to_string(p.count) + "</td><td class=\"n\">" + format("%g", p.pay) + "</td><td class=\"n\">" +
             oneInText(p.linesPerSpin) + " spins</td><td class=\"n\">" +
             percentText(p.contribution, 0, p.contribution < 1e-5 ? 6 : 3) +
             "</td><td class=\"n\">" + percentText(r.lineReturn > 0 ? p.contribution / r.lineReturn : 0, 0, 1) +
             "</td></tr>";
    // The 100.0 % is fixed text, not a sum of the rows above it.
    h += "<tr class=\"total\"><th>ordinary line wins</th><td></td><td></td><td></td><td class=\"n\">" +
         percentText(r.lineReturn, 0, 3) + "</td><td class=\"n\">100.0 %</td></tr></table>\n";

    h += "<div class=\"grid2\">" + figureTable("features", "Features") + figureTable("largest win", "Largest win") +
         "</div>\n";
    // Chart and table both take their shares from bandShares over r.roundWins, so a bar and its
    // table row show the same number.
    h += "<h2>Round wins in bands of the bet</h2>\n<div class=\"grid2\">" + svgChart(bandShares(r.roundWins)) +
         figureTable("round wins", "Share of paid rounds") + "</div>\n";
    h += "<p class=\"sub\">Made by slots-math par from the machine's files. Minigame prizes, level-up and other rewards "
         "are not paid by the reels and are not in the return.</p>\n</body></html>\n";
    return h;
}

}  // namespace slots::math
