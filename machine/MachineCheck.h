#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "machine/MachineDescription.h"
#include "machine/math/SpinModel.h"
#include "utilities/JsonFiles.h"

namespace slots {

// A machine folder read as the scene's create reads it, for the tools: the same MachineFiles
// loaders (and their toasts, here kept as problems), the same field ranges (describeMachine) and
// the same spin model checks (MachineFiles::checkAndBuild). Unlike the scene it reads every file
// even after one fails, so that one run lists everything to fix.
struct LoadedMachine {
    std::optional<Json> machineData, winningCombos, reelData, oddsData;
    MachineDescription description;
    std::optional<SpinModel> model;     // absent when the files cannot spin or a field is out of range
    std::vector<std::string> problems;  // each "file: what is wrong", in the loader's words
    bool playable() const { return model.has_value(); }
};
LoadedMachine loadMachine(const engine::Files& files, const std::string& name);

// Everything outside the machine format that the game tolerates but a designer should fix: values
// of the wrong type or range, colours that are not named colours, minigames that name no minigame,
// text fields and buttons off the canvas, missing pictures and the shared sounds and badges the
// machine's icons use. `shared` holds the game's shared resources (images/, sounds/); by default
// the machine's own resource folder. Each is "file: path.to.field: what is wrong".
std::vector<std::string> checkMachineFormat(const engine::Files& files, const std::string& name,
                                            const LoadedMachine& loaded,
                                            const engine::Files* shared = nullptr);

// Both: the loader's checks, then the format's. An empty list is a sound machine.
std::vector<std::string> checkMachine(const engine::Files& files, const std::string& name,
                                      const engine::Files* shared = nullptr);

}  // namespace slots
