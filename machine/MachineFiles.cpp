// Each file goes through jsonFile and one decode: -1 is a missing file (its toast, stop), an absent
// result is text that does not decode (stop: a machine cannot run on half a file). The toasts are
// the game's own words, spelled as the players have always seen them.
#include "machine/MachineFiles.h"

namespace slots {

// The missing check comes first because the marker for a missing file is not an object either, so
// the other order would report it as bad syntax. After either toast the caller gets nullopt.
std::optional<Json> MachineFiles::load(const std::string& file, const std::string& missingToast,
                                       const std::string& syntaxToast) {
    const Json decoded = decodeJson(jsonFile(files_, path(file)));
    if (isMissing(decoded)) {
        toast_(missingToast);
        return std::nullopt;
    }
    // Text that decodes to a list or a bare value is refused here as well, because the data is
    // looked up by key later on.
    if (!decoded.is_object()) {
        toast_(syntaxToast);
        return std::nullopt;
    }
    return decoded;
}

std::optional<Json> MachineFiles::machineData() {
    return load("machinedata.json", "machinedata.json MISSING", "machinedata.json not correct syntax");
}
std::optional<Json> MachineFiles::winningCombos() {
    return load("winningcombos.json", "winningcombos.json MISSING", "winningcombos.json not correct syntax");
}
std::optional<Json> MachineFiles::reelData() {
    return load("reeldata.json", "reeldata.json MISSING", "reeldata.json not correct syntax");
}
std::optional<Json> MachineFiles::oddsData() {
    return load("odds.json", "oddsData.json MISSING", "odds.json not correct syntax");
}

std::optional<SpinModel> MachineFiles::checkAndBuild(const Json& reelData, const Json& oddsData,
                                                     const Json& winningCombos,
                                                     std::vector<std::string>* problems, bool toastErrors) {
    // A key that is absent or holds no list counts as 0, so nine reelIcons with no winAmounts give
    // 0 < 9 and the toast.
    auto size = [](const Json& j, const char* key) -> size_t {
        auto it = j.find(key);
        return it != j.end() && it->is_array() ? it->size() : 0;
    };
    if (size(winningCombos, "winAmounts") < size(reelData, "reelIcons"))
        toast_("not enough values in winningcombos.json");
    if (size(winningCombos, "paylines") > size(winningCombos, "paylineColors"))
        toast_("Not enuogh paylineColors in winningcombos.json");
    BuiltSpinModel built = buildSpinModel(reelData, oddsData, winningCombos);
    // Only the first error is toasted, while problems receives the full list, errors before
    // warnings, appended to whatever the caller already had in it.
    if (!built.model && toastErrors && !built.errors.empty()) toast_(built.errors.front());
    if (problems) {
        for (auto& e : built.errors) problems->push_back(e);
        for (auto& w : built.warnings) problems->push_back(w);
    }
    return std::move(built.model);
}

MachineFiles::Records MachineFiles::records(const std::string& file) const {
    Records out;
    const Json decoded = decodeJson(jsonFile(files_, path(file)));
    if (!decoded.is_structured()) return out;
    for (auto it = decoded.begin(); it != decoded.end(); ++it) {
        // With three members of which the second is plain text, the caller gets the first record
        // and complete stays false. An empty list has nothing to stop at, so it gives no records
        // but counts as complete.
        if (!it->is_object()) return out;
        out.records.push_back(*it);
    }
    out.complete = true;
    return out;
}

}  // namespace slots
