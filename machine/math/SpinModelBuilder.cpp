// Reads the three machine files into a SpinModel. Every value is type-checked before use, so a
// wrong type becomes a line in the report, never an exception: a designer editing the files gets
// the whole list of what is wrong at once.
#include <algorithm>
#include <cmath>

#include "machine/math/LandingEffects.h"
#include "machine/math/SpinModel.h"
#include "machine/math/TallIcons.h"

namespace slots {

namespace {

// Turns the parsed JSON documents into a SpinModel and then works out lookup tables from it, so
// that a spin can use array reads and bit masks instead of searches. Both buildSpinModel overloads
// make a one-use Builder, whose steps share one model and one report. The order matters: the
// grid's size comes first, then the icons, then columns, forced rows, paylines and pay amounts,
// and last the tables derived from all of them. An error withholds the model; a warning leaves a
// default in place and lets the model through. Icon ids, columns and grid positions count from 1
// in the files, while most arrays count from 0.
constexpr int kMaxColumns = 64;
constexpr int kMaxRows = 32;        // with 64 columns, the landing effects' counters hold any grid
constexpr int kMaxIcons = 255;      // icon ids travel as one byte
constexpr int kPicturedIcons = 14;  // the reels preload pictures 1 to 14 only
// Bounds each icon's odds so a column's total cannot overflow: 255 icons at this limit add up to
// 2.55e14, far inside int64_t.
constexpr int64_t kMaxOdds = 1'000'000'000'000LL;
constexpr int64_t kLookupLimit = 4096;  // columns with a smaller total draw through a table

// Gives a pointer into the document, not a copy, so it is good only while the document lives. A
// non-object and a missing key both give nullptr, but a key holding JSON null gives a pointer to
// that null value; callers use the difference to tell an absent setting from a wrong one.
template <class J>
const J* member(const J& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Takes the result of member as it comes, null included, so callers need no check of their own.
// Integers and decimals are both accepted and come back as a double.
template <class J>
std::optional<double> number(const J* v) {
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->template get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Judges the value, not its spelling: 3.0 counts as 3, while 2.5 is refused. The limit of 1e15
// keeps the cast in range and stays below 2^53, up to which a double holds each whole number
// exactly.
template <class J>
std::optional<int64_t> wholeNumber(const J* v) {
    const auto d = number(v);
    if (!d || *d != std::floor(*d) || std::fabs(*d) > 1e15) return std::nullopt;
    return static_cast<int64_t>(*d);
}

std::string where(const char* file, const std::string& what) {
    return std::string(file) + ": " + what;
}

struct FlagName {
    const char* key;
    uint16_t flag;
};
// Maps the keys looked up in an icon's special record to bits of IconInfo::flags. readIcon walks
// this table, so a key not listed here is ignored without a warning.
constexpr FlagName kFlagNames[] = {
    {"wild", kWild},         {"wildSpread", kWildSpread},     {"scatter", kScatter},
    {"bonus", kBonus},       {"minigame", kMinigame},         {"rotateIcon", kRotateIcon},
    {"diamonds", kDiamonds}, {"diamondChest", kDiamondChest}, {"showIcon", kShowIcon},
};

template <class J>
class Builder {
  public:
    // Keeps references only, so the three documents must outlive the Builder.
    Builder(const J& reelData, const J& oddsData, const J& winningCombos)
        : reelData_(reelData), oddsData_(oddsData), winningCombos_(winningCombos) {}

    // Can be called once per Builder, since it moves the report out, and the model too when there
    // are no errors.
    BuiltSpinModel build() {
        // Later steps only need the grid's size and the icon count, so once those are known every
        // step runs and reports, and the designer sees all that is wrong in one go.
        readGeometry();
        // Steps that divide by the column count or index by icon id run only behind these two
        // checks. An icon with faulty fields still takes its place in the list, so one bad icon
        // does not stop the later steps.
        if (m_.rows > 0 && m_.columns > 0) readIcons();
        if (!m_.icons.empty()) {
            readColumns();
            readForced();
            readPaylines();
            readWinAmounts();
            deriveIconTables();
        }
        m_.forcedBoundChance = m_.forcedResultPercentage;
        m_.forcedBoundCount = m_.forcedComboCount;
        // Needs the final percentage and combo count, so it follows readForced. The two fields set
        // just before it hold the inputs this bound was worked out from.
        m_.forcedBound = forcedRowBoundFor(m_.forcedResultPercentage, m_.forcedComboCount);
        // A single error leaves out_.model unset. The reading steps rely on this: after reporting
        // an error they may leave half-read lists behind, because those never reach the caller.
        if (out_.errors.empty()) out_.model = std::move(m_);
        return std::move(out_);
    }

  private:
    void error(const char* file, const std::string& what) { out_.errors.push_back(where(file, what)); }
    void warning(const char* file, const std::string& what) { out_.warnings.push_back(where(file, what)); }

    // Rows and columns are checked separately, so a bad height does not hide a bad column list. A
    // field that fails its check keeps its default, which is what stops build from going on.
    void readGeometry() {
        if (!reelData_.is_object()) return error("reeldata.json", "is not a JSON object");
        const auto rows = wholeNumber(
            member(reelData_, "data") ? member(*member(reelData_, "data"), "totalReelsTall") : nullptr);
        if (!rows || *rows < 1 || *rows > kMaxRows)
            error("reeldata.json",
                  "data.totalReelsTall is not a whole number from 1 to " + std::to_string(kMaxRows));
        else
            m_.rows = static_cast<int>(*rows);
        const J* columns = member(reelData_, "reelData");
        if (!columns || !columns->is_array() || columns->empty() || columns->size() > kMaxColumns)
            error("reeldata.json",
                  "reelData is not a list of 1 to " + std::to_string(kMaxColumns) + " columns");
        else
            m_.columns = static_cast<int>(columns->size());
    }

    void readIcons() {
        const J* icons = member(reelData_, "reelIcons");
        if (!icons || !icons->is_array() || icons->empty() || icons->size() > kMaxIcons)
            return error("reeldata.json",
                         "reelIcons is not a list of 1 to " + std::to_string(kMaxIcons) + " icons");
        if (icons->size() > kPicturedIcons)
            warning("reeldata.json", "more than " + std::to_string(kPicturedIcons) +
                                         " icons; only icons 1 to 14 have pictures on the reels");
        // The icon's place in the list is its id, so each entry is pushed, even a faulty one;
        // skipping one would shift the ids of all that follow.
        for (size_t i = 0; i < icons->size(); ++i) m_.icons.push_back(readIcon((*icons)[i], i + 1));
    }

    // Reads one icon; id counts from 1. Bad odds are an error because the draw depends on them,
    // while a bad rowsTall or special record only costs a warning and leaves the default. A
    // missing rowsTall is accepted silently.
    IconInfo readIcon(const J& j, size_t id) {
        IconInfo icon;
        const std::string name = "reelIcons icon " + std::to_string(id);
        if (!j.is_object()) {
            error("reeldata.json", name + " is not a record");
            return icon;
        }
        const auto odds = wholeNumber(member(j, "odds"));
        if (!odds || *odds < 0 || *odds > kMaxOdds)
            error("reeldata.json", name + ": odds is not a whole number of at least 0");
        else
            icon.odds = *odds;
        if (const J* tall = member(j, "rowsTall")) {
            const auto rows = wholeNumber(tall);
            if (!rows || *rows < 1 || *rows > kMaxRows)
                warning("reeldata.json", name + ": rowsTall is not a whole number of at least 1; 1 is used");
            else
                icon.rowsTall = static_cast<int>(*rows);
        }
        m_.hasTallIcons = m_.hasTallIcons || icon.rowsTall > 1;
        const J* special = member(j, "special");
        // A missing special and an empty string both mean a plain icon and draw no warning.
        if (!special || (special->is_string() && special->template get<std::string>().empty())) return icon;
        if (!special->is_object()) {
            warning("reeldata.json", name + ": special is neither \"\" nor a record; the icon is plain");
            return icon;
        }
        // Set for any record, even an empty one or one whose flags are all false, so it tells "has
        // a special record" apart from "has a special role".
        icon.flags = kSpecialRecord;
        for (const auto& f : kFlagNames) {
            const J* v = member(*special, f.key);
            if (!v) continue;
            if (!v->is_boolean())
                warning("reeldata.json", name + ": special." + f.key + " is not true or false; it is off");
            else if (v->template get<bool>())
                icon.flags |= f.flag;
        }
        // A missing multiplier is reported only for a wild, but one of the wrong type is reported
        // for any icon with a special record.
        const J* multiplier = member(*special, "multiplier");
        if (const auto value = number(multiplier))
            icon.multiplier = *value;
        else if (multiplier || icon.has(kWild))
            warning("reeldata.json", name + ": special.multiplier is not a number; the wild multiplies by 0");
        return icon;
    }

    // For each column, adds up the odds of icons 1 to maxReelNumber and, for a small total,
    // spreads them out into a table that turns a drawn number straight into an icon id.
    void readColumns() {
        const J& columns = *member(reelData_, "reelData");
        for (int c = 1; c <= m_.columns; ++c) {
            const std::string name = "reelData column " + std::to_string(c);
            const auto max = wholeNumber(member(columns[c - 1], "maxReelNumber"));
            ReelColumn column;
            if (!max || *max < 1 || *max > m_.iconCount()) {
                error("reeldata.json", name + ": maxReelNumber is not a whole number from 1 to " +
                                           std::to_string(m_.iconCount()));
                // The unfilled column is still pushed, so that reelColumns keeps one entry per
                // column in the right order.
                m_.reelColumns.push_back(column);
                continue;
            }
            column.maxReelNumber = static_cast<int>(*max);
            for (int i = 1; i <= column.maxReelNumber; ++i) {
                // The prefix entry at index i - 1 is the sum of the odds of icons 1 to i. Odds of
                // 2, 0 and 3 give 2, 2, 5 and a total of 5.
                column.total += m_.icon(i).odds;
                column.prefix.push_back(column.total);
            }
            if (column.total < 2)
                error("reeldata.json", name + ": the odds of icons 1 to maxReelNumber add up to less than 2");
            else if (column.total <= kLookupLimit) {
                // One slot per possible draw from 0 to total - 1; a total of exactly 4096 still
                // gets a table.
                column.lookup.resize(static_cast<size_t>(column.total));
                int i = 0;
                // Slot x gets the first icon whose prefix is above x. With prefixes 2, 2, 5 the
                // table is 1, 1, 3, 3, 3, so an icon with odds 0 is never drawn. Since x only
                // grows, i never has to go back, and it stops inside the list because the last
                // prefix equals the total.
                for (int64_t x = 0; x < column.total; ++x) {
                    while (column.prefix[i] <= x) ++i;
                    column.lookup[static_cast<size_t>(x)] = static_cast<uint8_t>(i + 1);
                }
            }
            m_.reelColumns.push_back(std::move(column));
        }
        m_.allColumnsLookedUp =
            std::all_of(m_.reelColumns.begin(), m_.reelColumns.end(),
                        [](const ReelColumn& c) { return c.total >= 2 && !c.lookup.empty(); });
    }

    // Stores the accepted combos end to end in one flat list of icon ids, one group of m_.columns
    // ids each. Both keys may be absent. The percentage is checked only for being a number, not
    // for its range.
    void readForced() {
        if (!oddsData_.is_object()) return error("odds.json", "is not a JSON object");
        if (const J* pct = member(oddsData_, "forcedResultPercentage")) {
            if (const auto v = number(pct))
                m_.forcedResultPercentage = *v;
            else
                warning("odds.json", "forcedResultPercentage is not a number; no row is forced");
        }
        const J* combos = member(oddsData_, "forcedCombos");
        if (combos && !combos->is_array()) return error("odds.json", "forcedCombos is not a list");
        if (combos) {
            for (size_t k = 0; k < combos->size(); ++k) {
                const J& combo = (*combos)[k];
                const std::string name = "forcedCombos entry " + std::to_string(k + 1);
                if (!combo.is_array() || combo.size() != static_cast<size_t>(m_.columns)) {
                    error("odds.json", name + " does not hold one icon id per column");
                    continue;
                }
                // A bad id ends the entry after earlier ids were already stored, which puts later
                // groups out of step; the error just reported keeps that list from leaving build.
                for (const auto& id : combo) {
                    const auto v = wholeNumber(&id);
                    if (!v || *v < 1 || *v > m_.iconCount()) {
                        error("odds.json", name + " holds something that is not an icon id");
                        break;
                    }
                    m_.forcedCombos.push_back(static_cast<uint8_t>(*v));
                }
            }
            // Fifteen ids with 5 columns make 3 combos. A combo listed twice is stored and counted
            // twice.
            m_.forcedComboCount = static_cast<int>(m_.forcedCombos.size()) / m_.columns;
        }
        if (m_.forcedResultPercentage > 0 && m_.forcedComboCount == 0)
            warning("odds.json",
                    "forcedResultPercentage is above 0 but there are no forcedCombos; no row is forced");
    }

    // Stores the lines end to end, m_.columns positions each. Positions run row by row from 1, so
    // with 5 columns position 7 is in the second row and second column: (7 - 1) % 5 = 1, which is
    // right only for j = 1.
    void readPaylines() {
        if (!winningCombos_.is_object()) return error("winningcombos.json", "is not a JSON object");
        const J* lines = member(winningCombos_, "paylines");
        if (!lines || !lines->is_array()) return error("winningcombos.json", "paylines is not a list");
        const int positions = m_.positions();
        for (size_t l = 0; l < lines->size(); ++l) {
            const J& line = (*lines)[l];
            const std::string name = "payline " + std::to_string(l + 1);
            if (!line.is_array() || line.size() != static_cast<size_t>(m_.columns)) {
                error("winningcombos.json", name + " does not hold one grid position per column");
                continue;
            }
            for (int j = 0; j < m_.columns; ++j) {
                const auto v = wholeNumber(&line[static_cast<size_t>(j)]);
                if (!v || *v < 1 || *v > positions) {
                    error("winningcombos.json",
                          name + " holds something that is not a grid position from 1 to " +
                              std::to_string(positions));
                    break;
                }
                // A line is read from the left, its j-th position in column j: the scoring by
                // masks and the exact return count on it, and a line through one column twice
                // would pay what the reels do not show.
                if ((*v - 1) % m_.columns != j) {
                    error("winningcombos.json", name + ": its position " + std::to_string(j + 1) + " (" +
                                                    std::to_string(*v) + ") is not in column " +
                                                    std::to_string(j + 1));
                    break;
                }
                m_.paylinePositions.push_back(static_cast<int16_t>(*v));
            }
        }
        m_.paylineCount = static_cast<int>(m_.paylinePositions.size()) / m_.columns;
        // Runs even after a bad line was cut short. Groups may then straddle two lines, but each
        // stored position has passed the range check, so the cell indexes stay inside the grid.
        groupOpeningPairs();
        if (lines->empty()) warning("winningcombos.json", "there are no paylines; no spin can win on a line");
        const J* colors = member(winningCombos_, "paylineColors");
        m_.paylineColorCount = colors && colors->is_array() ? static_cast<int>(colors->size()) : 0;
        if (m_.paylineColorCount < m_.paylineCount)
            warning("winningcombos.json",
                    "fewer paylineColors than paylines; a winning line without a colour is "
                    "not drawn");
    }

    // Turns the paylines into bit masks: which lines pass through a cell, which cells a line
    // covers, and which lines start at a cell. A grid or line list over the mask limits gets only
    // lineWords and leaves scoredByMasks unset.
    void groupOpeningPairs() {
        // Rounds up to whole 64-bit words: 64 lines need 1, 65 need 2.
        m_.lineWords = (m_.paylineCount + 63) / 64;
        const int rows = m_.rows, columns = m_.columns;
        // Below this point a cell and a line each take one bit of a uint64_t, so neither limit may
        // be raised above 64 without changing the mask type.
        if (m_.positions() > kMaskedPositions || m_.paylineCount > kMaskedLines) return;
        m_.scoredByMasks = true;
        m_.maskChunks = (m_.positions() + 15) / 16;
        // Cells run column by column, unlike positions, so a column's rows are neighbouring bits.
        // With 3 rows and 5 columns, position 7 is row 1, column 1 (from 0) and becomes cell 1 * 3
        // + 1 = 4.
        auto cellOf = [&](int position) {  // grid position (1-based, row by row) to its cell
            const int row = (position - 1) / columns, column = (position - 1) % columns;
            return column * rows + row;
        };
        m_.linesThrough.assign(static_cast<size_t>(m_.positions()), 0);
        std::vector<uint64_t> opening(static_cast<size_t>(m_.positions()), 0);
        for (int l = 1; l <= m_.paylineCount; ++l) {
            const uint64_t bit = 1ULL << (l - 1);
            const auto P = m_.payline(l);
            uint64_t cells = 0;
            for (const int16_t p : P) {
                m_.linesThrough[static_cast<size_t>(cellOf(p))] |= bit;
                cells |= 1ULL << cellOf(p);
            }
            opening[static_cast<size_t>(cellOf(P[0]))] |= bit;
            m_.lineOpenerCell.push_back(static_cast<int16_t>(cellOf(P[0])));
            m_.lineCells.push_back(cells);
        }
        // For each column and each set of its rows, stores the lines through any of those rows, so
        // one read replaces a loop over rows. With 3 rows, column 1 (from 0) and pattern 5 (rows 0
        // and 2) use entry 1 * 8 + 5 = 13, the union of cells 3 and 5. The table doubles with each
        // extra row, hence the limit on rows.
        if (rows <= kPatternRows) {
            const int patterns = 1 << rows;
            m_.linesThroughColumn.assign(static_cast<size_t>(columns) * patterns, 0);
            for (int c = 0; c < columns; ++c)
                for (int pattern = 0; pattern < patterns; ++pattern)
                    for (int r = 0; r < rows; ++r)
                        if (pattern & (1 << r))
                            m_.linesThroughColumn[static_cast<size_t>(c) * patterns + pattern] |=
                                m_.linesThrough[static_cast<size_t>(c) * rows + r];
        }
        // openerCell and openerLines are parallel lists in rising cell order, holding only cells
        // where at least one line starts.
        for (int cell = 0; cell < m_.positions(); ++cell) {
            if (opening[cell] == 0) continue;
            m_.openerCell.push_back(static_cast<int16_t>(cell));
            m_.openerLines.push_back(opening[cell]);
            ++m_.openerCount;
        }
        // The first column's cells are 0 to rows - 1, which is also why the first rows entries of
        // opening make up rowOpenerLines. With no paylines this is true.
        m_.openersInFirstColumn = std::all_of(m_.openerCell.begin(), m_.openerCell.end(),
                                              [rows](int16_t cell) { return cell < rows; });
        m_.rowOpenerLines.assign(opening.begin(), opening.begin() + rows);
    }

    void readWinAmounts() {
        const int n = m_.iconCount();
        // One slot more than there are columns, so a run's length is used directly as the index;
        // slot 0 keeps its default.
        const size_t width = static_cast<size_t>(m_.columns) + 1;
        m_.winAmounts.assign(static_cast<size_t>(n) * width, PayEntry{});
        m_.linePay.assign(static_cast<size_t>(n) * width, 0.0);
        m_.minComboForPayout.assign(static_cast<size_t>(n), 0);
        const J* rows = member(winningCombos_, "winAmounts");
        if (rows && !rows->is_array()) {
            warning("winningcombos.json", "winAmounts is not a list; no icon pays");
            rows = nullptr;
        }
        // Counts all rows in the file, including any beyond the last icon, which the loop below
        // does not read.
        m_.winAmountRows = rows ? static_cast<int>(rows->size()) : 0;
        if (m_.winAmountRows < n)
            warning("winningcombos.json", "not enough values in winAmounts: icons " +
                                              std::to_string(m_.winAmountRows + 1) + " to " +
                                              std::to_string(n) + " have no pay row and never pay on a line");
        bool anyNumber = false;
        for (int id = 1; id <= std::min(n, m_.winAmountRows); ++id) {
            const J& row = (*rows)[id - 1];
            if (!row.is_array()) {
                warning("winningcombos.json", "winAmounts row " + std::to_string(id) +
                                                  " is not a list; icon " + std::to_string(id) +
                                                  " never pays on a line");
                continue;
            }
            for (size_t k = 0; k < row.size(); ++k) {
                const int count = static_cast<int>(k) + 1;
                const auto value = number(&row[k]);
                PayEntry entry{value ? PayKind::Number : PayKind::Other, value.value_or(0)};
                if (value) {
                    // The first number replaces maxWin outright, so if all amounts were negative
                    // the largest of them would be kept rather than 0. Amounts for runs longer
                    // than the grid is wide count here too, although they are not stored in the
                    // tables.
                    m_.maxWin = anyNumber ? std::max(m_.maxWin, *value) : *value;
                    anyNumber = true;
                }
                // The first entry that is not the number 0, whatever it is, sets the minimum.
                if (m_.minComboForPayout[id - 1] == 0 && !(value && *value == 0))
                    m_.minComboForPayout[id - 1] = count;
                if (count <= m_.columns) {
                    const size_t at = static_cast<size_t>(id - 1) * width + count;
                    m_.winAmounts[at] = entry;
                    m_.linePay[at] = entry.value;
                }
            }
        }
        if (!anyNumber) m_.maxWin = 0;
    }

    // Builds the tables that need several earlier steps at once: icon flags, column tables, pay
    // rows and line masks. It must therefore run last, and its own parts are ordered too, since
    // the landing tables are made from m_.landing.
    void deriveIconTables() {
        double best = 0;
        m_.spreadsById.assign(static_cast<size_t>(m_.iconCount()) + 1, 0);
        for (int id = 1; id <= m_.iconCount(); ++id) m_.spreadsById[id] = m_.icon(id).has(kWildSpread);
        // Gives the zero-based column in which a run from the left first reaches the icon's
        // minimum: a minimum of 3 gives 2. Icons that cannot pay keep the column count, an index
        // no column has.
        m_.payingRunIndex.assign(static_cast<size_t>(m_.iconCount()) + 1, static_cast<uint8_t>(m_.columns));
        for (int id = 1; id <= m_.iconCount(); ++id) {
            const int minimum = m_.minComboForPayout[id - 1];
            if (minimum != 0 && minimum <= m_.columns)
                m_.payingRunIndex[id] = static_cast<uint8_t>(minimum - 1);
        }
        // Marked tables carry the wild-spread flag in the top bit of the id, which is free only
        // while ids stay below 128. If a later column turns the flag off, earlier columns may
        // already have their tables, so the flag, not a filled table, tells whether the whole grid
        // has them.
        m_.allColumnsMarked = m_.allColumnsLookedUp && m_.iconCount() < 128;
        for (ReelColumn& column : m_.reelColumns) {
            m_.allColumnsMarked = m_.allColumnsMarked && column.total >= 3;
            if (!m_.allColumnsMarked) continue;
            column.marked = column.lookup;
            for (uint8_t& id : column.marked) id |= m_.spreadsById[id] ? 0x80 : 0;
        }
        for (int id = 1; id <= m_.iconCount(); ++id) {
            const IconInfo& icon = m_.icon(id);
            IconLanding landing;
            landing.cell = GridCell{static_cast<uint8_t>(id), false, icon.flags, icon.multiplier};
            landing.countLanes = landingCountLanes(icon.flags);
            // Key 0 stands for a wild and is no icon's id, so a match is "key is 0 or key equals
            // the id".
            landing.key = icon.has(kWild) ? 0 : static_cast<uint8_t>(id);
            // Fed in, an icon plays its first role: a wild that is also a scatter counts as a wild.
            landing.fedScatter = icon.has(kScatter) && !icon.has(kWild | kWildSpread);
            landing.rowsTall = static_cast<uint8_t>(icon.rowsTall);
            m_.landing.push_back(landing);
            if (icon.has(kMinigame)) m_.lastMinigameIcon = id;
            if (icon.has(kScatter)) m_.lastScatterIcon = id;
            // Keeps the lowest such id, whereas the two lines above keep the highest.
            if (m_.allWildIcon == 0 && icon.has(kWild) && !icon.has(kWildSpread)) m_.allWildIcon = id;
            const PayEntry full = m_.winAmount(id, m_.columns);
            // Strictly greater, so on a tie the lower id stays, and an icon whose full-width pay
            // is 0 or less is never chosen.
            if (full.kind == PayKind::Number && full.value > best) {
                best = full.value;
                m_.megaWinIcon = id;
            }
        }
        buildSmallLanding();
        buildColumnLanding();
        // Packs rows and columns into one number: 305 is 3 rows by 5 columns. Columns stop at 64,
        // so two shapes cannot share a number.
        const int shape = m_.rows * 100 + m_.columns;
        if (m_.allColumnsMarked && m_.scoredByMasks && !m_.linesThroughColumn.empty() &&
            !m_.smallLanding.empty() && (shape == 305 || shape == 303 || shape == 404))
            m_.smallGridShape = shape;
    }

    // Packs each icon's landing counts into one 64-bit word of byte lanes, so that several icons
    // can be counted by adding words. Larger grids or longer icon lists leave the table empty,
    // which later steps test for.
    void buildSmallLanding() {
        if (m_.rows > 4 || m_.columns > kSmallGridColumns || m_.iconCount() >= 128) return;
        m_.smallLanding.assign(static_cast<size_t>(m_.columns) * kSmallLandingStride, SmallLanding{});
        for (int c = 0; c < m_.columns; ++c)
            for (int id = 1; id <= m_.iconCount(); ++id) {
                const IconLanding& landing = m_.landing[id - 1];
                const LandingCounts counts = unpackLandingCounts(landing.countLanes);
                auto lane = [](int value, SmallLane at) { return static_cast<uint64_t>(value) << (8 * at); };
                // The same icon has one record per column because its tall mark sits two bits
                // higher for each column. Ids index directly, so slot 0 of each column stays
                // default.
                SmallLanding& small = m_.smallLanding[static_cast<size_t>(c) * kSmallLandingStride + id];
                small.cell = landing.cell;
                small.lanes =
                    lane(counts.bonusBadges, kBonusByte) | lane(counts.orbs, kOrbByte) |
                    lane(counts.diamondIcons, kDiamondByte) | lane(counts.diamondChests, kChestByte) |
                    lane(counts.minigameLanded, kMinigameByte) | lane(landing.fedScatter, kScatterByte) |
                    static_cast<uint64_t>(landing.rowsTall > 1) << (kSmallTallShift + 2 * c);
                small.key = landing.key;
                small.rowsTall = landing.rowsTall;
            }
    }

    // Every column of three icons, landed by the rule of TallIcons.h (the landing's own): a
    // covered row shows and counts as the icon covering it, its scatter as fed in.
    void buildColumnLanding() {
        if (m_.rows != 3 || m_.smallLanding.empty() || m_.iconCount() > kColumnLandingIcons ||
            m_.linesThroughColumn.empty() || !m_.openersInFirstColumn)
            return;
        // Ids from 129 up are the covered versions of icons 1 and up, so one byte holds both the
        // icon and whether it is covered. The empty smallLanding check above already ensures ids
        // below 128.
        m_.landedCells.assign(256, GridCell{});
        for (int id = 1; id <= m_.iconCount(); ++id) {
            m_.landedCells[id] = m_.landing[id - 1].cell;
            m_.landedCells[id + 128] = m_.landing[id - 1].cell;
            m_.landedCells[id + 128].covered = true;
        }
        // Indexed by three ids of 4 bits each, so kColumnLandingIcons must not go above 15. Icons
        // 2, 5, 3 from the top give 2 * 256 + 5 * 16 + 3 = 595.
        m_.columnLanding.assign(4096, ColumnLanding{});
        const SmallLanding* icons = m_.smallLanding.data();  // the first column's records
        const int n = m_.iconCount(), columns = m_.columns;
        // A grid of the model's shape whose first column holds the three icons (result row 1, the
        // bottom row, first), landed as the reels land it.
        std::vector<uint8_t> ids(static_cast<size_t>(3 * columns), 1);
        std::vector<GridCell> cells(static_cast<size_t>(3 * columns));
        for (int top = 1; top <= n; ++top)
            for (int middle = 1; middle <= n; ++middle)
                for (int bottom = 1; bottom <= n; ++bottom) {
                    const int fed[3] = {top, middle, bottom};  // by visible row, top first
                    // Rewrites the whole first column for each combination, because the cells may
                    // still be covered from the one before. ids runs bottom row first and cells
                    // top row first, hence 2 - v against v.
                    for (int v = 0; v < 3; ++v) {
                        ids[static_cast<size_t>(2 - v) * columns] = static_cast<uint8_t>(fed[v]);
                        cells[static_cast<size_t>(v) * columns] = m_.landing[fed[v] - 1].cell;
                    }
                    // The callback does nothing, since only the resulting cells are wanted here.
                    detail::coverBelowTallIcons(m_, ids.data(), cells.data(), 0,
                                                [](const IconLanding&, const IconLanding&, int) {});
                    const size_t index = static_cast<size_t>(top << 8 | middle << 4 | bottom);
                    ColumnLanding& column = m_.columnLanding[index];
                    for (int v = 0; v < 3; ++v) {
                        const GridCell& cell = cells[static_cast<size_t>(v) * columns];
                        const SmallLanding& shown = icons[cell.value];
                        column.lanes += (shown.lanes & kSmallLandingBytes) +
                                        (icons[fed[v]].lanes & (uint64_t{0xFF} << (8 * kScatterByte)));
                        // The top row takes the lowest byte of keys and bit 0 of wilds.
                        column.keys |= static_cast<uint32_t>(shown.key) << (8 * v);
                        column.cells[v] = static_cast<uint8_t>(cell.value + (cell.covered ? 128 : 0));
                        column.wilds |= static_cast<uint8_t>((shown.key == 0) << v);
                    }
                    // Sets bit v where row v helps a run of this icon. For keys 4, 0, 7 from the
                    // top, icon 4 gets bits 0 and 1 (3), icon 7 gets bits 1 and 2 (6), and any
                    // other id gets just the wild's bit (2).
                    for (int id = 1; id <= n; ++id)
                        for (int v = 0; v < 3; ++v) {
                            const unsigned key = column.keys >> (8 * v) & 0xFF;
                            if (key == 0 || key == static_cast<unsigned>(id))
                                column.matches[id] |= static_cast<uint8_t>(1 << v);
                        }
                }
    }

    const J& reelData_;
    const J& oddsData_;
    const J& winningCombos_;
    SpinModel m_;
    BuiltSpinModel out_;
};

}  // namespace

BuiltSpinModel buildSpinModel(const nlohmann::json& reelData, const nlohmann::json& oddsData,
                              const nlohmann::json& winningCombos) {
    return Builder<nlohmann::json>(reelData, oddsData, winningCombos).build();
}

// Values are looked up by key, so the member order that ordered_json keeps has no effect on the
// model.
BuiltSpinModel buildSpinModel(const nlohmann::ordered_json& reelData, const nlohmann::ordered_json& oddsData,
                              const nlohmann::ordered_json& winningCombos) {
    return Builder<nlohmann::ordered_json>(reelData, oddsData, winningCombos).build();
}

}  // namespace slots
