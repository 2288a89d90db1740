/*
 * Keeps the list of played rounds in memory and ties it to its file through LoadSave. Loading must
 * come before the first add that is to be saved, since it stores the LoadSave pointer; until then
 * rounds stay in memory only. When the file is held, adds still work, but their saves are dropped.
 */
#include "app/GameHistory.h"

#include "app/App.h"

namespace slots {

void GameHistory::load(LoadSave& loadsave, engine::Files& files, GameLog& log) {
    loadsave_ = &loadsave;
    // Set before the read, so each early return below leaves an empty, usable list.
    file_ = Json{{"rounds", Json::array()}};
    LoadedTable t = loadsave.loadTableChecked(kFile);
    switch (t.kind) {
        case LoadedTable::Kind::Missing:
            return;
        case LoadedTable::Kind::Unreadable:
            loadsave.holdFile(kFile);
            log.line("history.json could not be read: left as it is, this run's rounds are not saved");
            return;
        case LoadedTable::Kind::Undecodable:
            if (t.keptAs.empty()) {
                loadsave.holdFile(kFile);
                log.line("history.json does not decode and could not be kept aside: not saved this run");
            } else {
                log.line("history.json does not decode: kept aside as " + t.keptAs + ", a new one started");
            }
            return;
        case LoadedTable::Kind::Decoded:
            break;
    }
    if (!t.value.is_object() || !t.value.contains("rounds") || !t.value["rounds"].is_array()) {
        if (auto kept = keepAside(files, kFile)) {
            log.line("history.json holds no list of rounds: kept aside as " + *kept + ", a new one started");
        } else {
            loadsave.holdFile(kFile);
            log.line("history.json holds no list of rounds and could not be kept aside: not saved this run");
        }
        return;
    }
    Json& rounds = file_["rounds"];
    for (Json& r : t.value["rounds"]) {
        // The file is newest first, so stopping at the bound drops the oldest.
        if (rounds.size() >= kMaxRounds) break;
        if (r.is_object()) rounds.push_back(std::move(r));
    }
}

void GameHistory::add(Json round) {
    Json& rounds = file_["rounds"];
    Json next = Json::array();
    next.push_back(std::move(round));
    for (Json& r : rounds) {
        // With 100 rounds held, the new one and the first 99 fit.
        if (next.size() >= kMaxRounds) break;
        next.push_back(std::move(r));
    }
    rounds = std::move(next);
    // LoadSave keeps this member's address until the flush, so later adds in the frame are written
    // too.
    if (loadsave_) loadsave_->saveRecord(file_, kFile);
}

double GameHistory::newestId() const {
    return rounds().empty() ? 0 : jsonNumber(rounds().front(), "id");
}

bool GameHistory::has(double id) const {
    // The -1 keeps a record without an id from matching 0.
    for (const Json& r : rounds())
        if (jsonNumber(r, "id", -1) == id) return true;
    return false;
}

}  // namespace slots
