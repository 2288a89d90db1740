/*
 * Keeps one record per round, from the bet to the last credit, so that a round cut short can be
 * picked up and a finished one goes into the history. Events during play update the record in
 * memory, and sync copies it into the player store together with the machine's live state. Closing
 * it stores the round as closed, saves, and then adds it to the history. At recovery, a stored
 * round marked open is either resumed or closed without play, while a closed one newer than the
 * history is added there. The open flag gates most of this, and the in-flight flag decides whether
 * the drawn grid is stored.
 */
#include "machine/RoundRecord.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Screens.h"
#include "machine/CoreScene.h"
#include "utilities/Format.h"

namespace slots {

namespace {

// Reads a credit amount from stored data; a negative, infinite or NaN value becomes 0, so a
// damaged record cannot carry it into the sums.
double amount(const Json& j, const char* key) {
    const double v = jsonNumber(j, key);
    return std::isfinite(v) && v > 0 ? v : 0;
}

// A missing field, or one that is not a list, is replaced by an empty list first, so the append
// works on a resumed record too.
void push(Json& round, const char* key, double value) {
    if (!round.contains(key) || !round[key].is_array()) round[key] = Json::array();
    round[key].push_back(value);
}

// Indexed by step number, so the order must follow OwedSteps::Step. The names are also the saved
// keys: renaming one makes resume overlook that debt in a record already stored.
constexpr const char* kOwedNames[OwedSteps::kSteps] = {"minigame", "fiveInARow", "freeSpins", "levelUp",
                                                       "gift"};

}  // namespace

RoundRecord::RoundRecord(CoreScene& machine) : m_(machine) {}

// Does nothing while a round is open, so the event methods can call it freely; the bet then passed
// is ignored. They pass 0, which gives a round opened outside a bet a stake of 0.
void RoundRecord::ensureOpen(double bet) {
    if (open_) return;
    const PlayerStore& s = m_.app().storeTable;
    // Ids count on from the last round the store or the history knows.
    const Json* last = s.find(kStoreKey);
    // The larger of the two ids wins: with 41 in the store and 39 in the history, the new round
    // gets 42. reconcile depends on ids that grow.
    const double lastId = std::max(last ? jsonNumber(*last, "id") : 0, m_.app().history.newestId());
    round_ = Json{{"id", std::floor(std::max(0.0, lastId)) + 1},
                  {"time", static_cast<double>(m_.rt().wallClock().now())},
                  {"bet", bet},
                  {"spins", Json::array()},
                  {"freeSpins", 0},
                  {"freeSpinTotal", 0},
                  {"minigames", Json::array()},
                  {"levelUps", Json::array()},
                  {"paid", 0},
                  {"open", true},
                  {"device", s.get(store::deviceID)}};
    open_ = true;
    inFlight_ = false;
    recovered_ = false;
    minigameOpen_ = false;
    paid_ = 0;
}

void RoundRecord::begin(double bet) {
    if (open_) finish();  // one left open by a path that never reached the round's end
    ensureOpen(bet);
}

void RoundRecord::spinStarted(bool respin) {
    ensureOpen(0);
    // Raised before the save, because sync writes the grid only while this flag is set.
    inFlight_ = true;
    round_["respin"] = respin;
    m_.app().saveStore();  // the draw reaches the disk before the reels can land it
}

void RoundRecord::spinScored(double win) {
    if (!open_) return;
    inFlight_ = false;
    // Every scored spin goes in this list, respins included: a paid spin and two respins leave
    // three entries and a freeSpins of 2.
    push(round_, "spins", win);
    if (jsonFlag(round_, "respin")) {
        round_["freeSpins"] = jsonNumber(round_, "freeSpins") + 1;
        round_["freeSpinTotal"] = addCredits(jsonNumber(round_, "freeSpinTotal"), win);
    }
}

void RoundRecord::minigameStarted() {
    ensureOpen(0);
    push(round_, "minigames", 0);  // a prize of nothing is still a minigame played
    minigameOpen_ = true;
}

void RoundRecord::handed(double amount) {
    ensureOpen(0);
    Json& games = round_["minigames"];
    // The exchange clears the flag as it reads it, so one prize fills the 0 that minigameStarted
    // appended. A later call without a new minigame leaves the list alone.
    if (std::exchange(minigameOpen_, false) && games.is_array() && !games.empty()) games.back() = amount;
}

void RoundRecord::levelUp(double level) {
    ensureOpen(0);
    push(round_, "levelUps", level);
}

void RoundRecord::credited(double amount) {
    ensureOpen(0);
    paid_ = addCredits(paid_, amount);
}

Json RoundRecord::summary() const {
    Json entry = Json::object();
    for (const char* key :
         {"id", "time", "bet", "spins", "freeSpins", "freeSpinTotal", "minigames", "levelUps"})
        if (round_.contains(key)) entry[key] = round_[key];
    // Taken from paid_, not from the record's own field, which sync raises by a payout still being
    // counted.
    entry["paid"] = paid_;
    if (recovered_) entry["recovered"] = true;
    return entry;
}

void RoundRecord::finish() {
    if (!open_) return;
    App& app = m_.app();
    Json entry = summary();
    // Cleared before the store is written, so a sync from here on returns early and cannot put the
    // open round back over the closed one.
    open_ = inFlight_ = false;
    Json closed = entry;
    closed["open"] = false;
    app.storeTable.set(kStoreKey, std::move(closed));
    // Saved before the history gets the entry: if the program stops in between, reconcile finds
    // the closed round and adds it.
    app.saveStore();
    app.history.add(std::move(entry));
    if (recovered_) {
        m_.rt().toasts().show(paid_ > 0
                                  ? "Your last spin was finished: +" + number_format(paid_, 0) + " credits"
                                  : "Your last spin was finished: no win this time",
                              3000);
        recovered_ = false;
    }
}

void RoundRecord::sync() {
    if (!open_) return;
    const MachineState& st = m_.state_;
    const double counted = m_.payout().countedSoFar();
    // paid_ itself stays unchanged, so repeated syncs do not add the counted part twice.
    round_["paid"] = addCredits(paid_, counted);
    round_["win"] = st.number.totalSpinWinnings;
    round_["freeWin"] = st.number.freeSpinWinnings;
    round_["counted"] = counted;
    round_["paying"] = st.boolean.isPayoutRunning;
    round_["coins"] = st.boolean.didCoinExplodeRun;
    round_["minigame"] = st.boolean.isInMinigame;
    round_["scatters"] = st.number.scatterIcons;
    Json owed = Json::object();
    for (size_t i = 0; i < OwedSteps::kSteps; ++i)
        if (st.owed.owes(static_cast<OwedSteps::Step>(i))) owed[kOwedNames[i]] = true;
    // A level-up popup that is up has its prize still to pay: it shows again.
    if (m_.rt().scenes().overlayName() == screens::kLevelUp) owed["levelUp"] = true;
    if (st.owed.freeSpinsCount() > 0) owed["freeSpinsCount"] = st.owed.freeSpinsCount();
    round_["owed"] = std::move(owed);
    if (inFlight_) {
        const ReelCombos& g = st.tables.reelCombos;
        round_["grid"] = Json{{"rows", g.rows()}, {"columns", g.columns()}, {"ids", Json::array()}};
        Json& ids = round_["grid"]["ids"];
        for (uint8_t id : g.ids()) ids.push_back(id);
    } else {
        // A grid left behind would make resume spin again for a result already scored.
        round_.erase("grid");
    }
    m_.app().storeTable.set(kStoreKey, round_);
}

void RoundRecord::reconcile() {
    App& app = m_.app();
    const Json* stored = app.storeTable.find(kStoreKey);
    if (!stored || !stored->is_object() || jsonFlag(*stored, "open")) return;
    const double id = jsonNumber(*stored, "id");
    // Skips a round the history already holds: with a newest id of 41, round 42 is added once and
    // skipped on the next call.
    if (id <= 0 || id <= app.history.newestId()) return;
    Json entry = *stored;
    entry.erase("open");
    app.history.add(std::move(entry));
}

// Closes an open round without playing it on. The win, debts and grid are dropped, paid keeps what
// the last sync had counted, and the history entry is left to reconcile.
void RoundRecord::closeLeftOver() {
    PlayerStore& s = m_.app().storeTable;
    const Json* stored = s.find(kStoreKey);
    if (!stored || !stored->is_object() || !jsonFlag(*stored, "open")) return;
    Json closed = Json::object();
    for (const char* key :
         {"id", "time", "bet", "spins", "freeSpins", "freeSpinTotal", "minigames", "levelUps", "paid"})
        if (stored->contains(key)) closed[key] = (*stored)[key];
    closed["open"] = false;
    s.set(kStoreKey, std::move(closed));
}

// Returns false, with nothing changed, when no open round is stored or the model is not loaded.
// Otherwise it restarts the spin or continues the payout, and returns true.
bool RoundRecord::resume() {
    App& app = m_.app();
    PlayerStore& s = app.storeTable;
    const Json* stored = s.find(kStoreKey);
    if (!stored || !stored->is_object() || !jsonFlag(*stored, "open") || !m_.model) return false;
    round_ = *stored;
    open_ = recovered_ = true;
    inFlight_ = false;
    // Already includes what the interrupted payout had counted, which is why that part is taken
    // off the win further down.
    paid_ = amount(round_, "paid");
    MachineState& st = m_.state_;
    st.boolean.areReelsSpinning = true;
    st.number.freeSpinWinnings = amount(round_, "freeWin");
    // A spin whose reels still turned lands the grid it drew, without a second bet or a new draw.
    const Json& grid = jsonRecord(round_, "grid");
    const Json& ids = jsonList(grid, "ids");
    const SpinModel& model = *m_.model;
    // A missing grid reads as 0 rows and fails here. Each id must also be an integer from 1 to the
    // number of icons, since it is used to look up an icon.
    bool gridOk = jsonNumber(grid, "rows") == model.rows && jsonNumber(grid, "columns") == model.columns &&
                  ids.size() == static_cast<size_t>(model.rows * model.columns);
    for (const Json& id : ids)
        gridOk = gridOk && id.is_number_integer() && id.get<int64_t>() >= 1 &&
                 id.get<int64_t>() <= static_cast<int64_t>(model.icons.size());
    if (s.freeSpins() > 0) m_.changeToFreespinBG();
    if (gridOk) {
        ReelCombos result;
        result.resize(model.rows, model.columns);
        uint8_t* out = result.mutableIds();
        for (const Json& id : ids) *out++ = static_cast<uint8_t>(id.get<int64_t>());
        s.set(store::spins, s.get(store::spins) - 1);  // the spin counts once, as it did when it started
        const bool respin = jsonFlag(round_, "respin");
        // Handed over first, because startReelsSpinning makes the draw. That call also zeroes the
        // win and scatter count, so neither is restored on this path.
        m_.forceNextResult(std::move(result));
        m_.startReelsSpinning();
        if (respin)
            m_.reels().startRespinSchedule();
        else
            m_.reels().startStopSchedule();
        return true;
    }
    // Otherwise the chain takes up what it held and owed where it stood.
    st.number.totalSpinWinnings = amount(round_, "win");
    // Clamped before the cast, since converting a double outside the range of int is undefined.
    st.number.scatterIcons = static_cast<int>(std::clamp(jsonNumber(round_, "scatters"), 0.0, 1000.0));
    const Json& owed = jsonRecord(round_, "owed");
    for (size_t i = 0; i < OwedSteps::kSteps; ++i)
        if (jsonFlag(owed, kOwedNames[i])) st.owed.add(static_cast<OwedSteps::Step>(i));
    const double count = jsonNumber(owed, "freeSpinsCount");
    if (count > 0 && count <= 1000000) st.owed.addFreeSpins(static_cast<int>(count));
    // With a win of 100 and 40 counted, paid_ already holds the 40 and 60 remains to be credited.
    if (jsonFlag(round_, "paying")) {
        // The payment had begun: what it had not yet counted is credited at once.
        st.number.totalSpinWinnings = std::max(0.0, st.number.totalSpinWinnings - amount(round_, "counted"));
        st.number.freeSpinWinnings = 0;
        st.boolean.didCoinExplodeRun = true;
    } else if (jsonFlag(round_, "coins")) {
        st.boolean.didCoinExplodeRun = true;  // the celebration held the win: credited at once
    }
    if (jsonFlag(round_, "minigame")) {  // it opens again, in place of the one cut short
        Json& games = round_["minigames"];
        // minigameStarted appends a fresh 0 on reopening: [500, 0] shrinks to [500] and grows
        // back, so the game is listed once.
        if (games.is_array() && !games.empty()) games.erase(games.size() - 1);
        st.owed.add(OwedSteps::Step::Minigame);
    }
    // Runs last, as the payout works from the winnings, debts and flags restored above.
    m_.runPayout(0);
    return true;
}

}  // namespace slots
