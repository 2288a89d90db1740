#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "machine/math/SpinModel.h"
#include "utilities/JsonFiles.h"

namespace slots {

// Reading a machine folder ("machines/<name>/"): each of the six files through the game's one JSON
// reader, with the game's own toast for a missing or broken file. The scene's create calls these in
// its order and stops where one says so.
class MachineFiles {
  public:
    using Toast = std::function<void(const std::string&)>;
    MachineFiles(const engine::Files& files, std::string machineName, Toast toast)
        : files_(files), name_(std::move(machineName)), toast_(std::move(toast)) {}

    std::string path(const std::string& file) const { return "machines/" + name_ + "/" + file; }

    std::optional<Json> machineData();    // "machinedata.json MISSING"
    std::optional<Json> winningCombos();  // "winningcombos.json MISSING" / "... not correct syntax"
    std::optional<Json> reelData();       // "reeldata.json MISSING"
    std::optional<Json> oddsData();       // "oddsData.json MISSING"
    // The checks that report and let loading go on ("not enough values in winningcombos.json",
    // "Not enuogh paylineColors in winningcombos.json"), then the model the reels and scoring use,
    // with `number.maxWin` and `tables.minComboForPayout` derived. Absent when the data cannot spin.
    // A model that cannot be built toasts its first error ("reeldata.json: ..."), unless `toastErrors`
    // is false because the caller has already told the player of a fault.
    std::optional<SpinModel> checkAndBuild(const Json& reelData, const Json& oddsData,
                                           const Json& winningCombos,
                                           std::vector<std::string>* problems = nullptr,
                                           bool toastErrors = true);

    // textfields.json and buttons.json may hold a list of records or an object whose members are the
    // records. Records are returned in file order; reading stops at the first member that is not a
    // record. `complete` tells whether the whole file was read.
    struct Records {
        std::vector<Json> records;
        bool complete = false;
    };
    Records textFields() const { return records("textfields.json"); }
    Records buttons() const { return records("buttons.json"); }

  private:
    std::optional<Json> load(const std::string& file, const std::string& missingToast,
                             const std::string& syntaxToast);
    Records records(const std::string& file) const;

    const engine::Files& files_;
    std::string name_;
    Toast toast_;
};

}  // namespace slots
