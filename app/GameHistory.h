#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "utilities/JsonFiles.h"
#include "utilities/Log.h"

namespace slots {

class LoadSave;

// The last rounds the player played, newest first, in a file of their own beside the store
// ("history.json": {"rounds": [...]}). A round is a record: "id" (counts up from 1 across launches),
// "time" (seconds since 1970), "bet", "spins" (what each spin's lines paid), "freeSpins" and
// "freeSpinTotal", "minigames" (each prize), "levelUps" (each level reached), "paid" (everything the
// round put into the credits) and "recovered" when a relaunch finished it. The file is written like the
// store, whole and atomically at the frame's end; a damaged one is kept aside and a new one started.
class GameHistory {
  public:
    static constexpr const char* kFile = "history.json";
    static constexpr size_t kMaxRounds = 100;

    // Start-up: what the file holds. Missing starts empty; a text that does not decode, or is not a
    // record with a list of rounds, is kept aside and a new history started; a file that cannot be read
    // stays as it is and this run never writes over it. Rounds that are not records are left out.
    void load(LoadSave& loadsave, engine::Files& files, GameLog& log);
    // A finished round goes first; the oldest beyond the bound go. The save waits for the frame's end.
    void add(Json round);
    const Json& rounds() const { return file_["rounds"]; }  // newest first
    double newestId() const;
    bool has(double id) const;

  private:
    LoadSave* loadsave_ = nullptr;
    Json file_ = Json{{"rounds", Json::array()}};
};

}  // namespace slots
