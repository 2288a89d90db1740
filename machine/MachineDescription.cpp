// One pass over the three files, each member through the tolerant readers.
#include "machine/MachineDescription.h"

namespace slots {

MachineDescription describeMachine(const Json& machineData, const Json& reelData, const Json& winningCombos) {
    MachineDescription d;
    const Json& reels = jsonRecord(machineData, "reels");
    auto& r = d.reels;
    r.spinLength = jsonNumber(reels, "spinLength", r.spinLength);
    r.lengthBetweenReelsStop = jsonNumber(reels, "lengthBetweenReelsStop", r.lengthBetweenReelsStop);
    r.scatterIconsNeeded = static_cast<int>(jsonNumber(reels, "scatterIconsNeeded", r.scatterIconsNeeded));
    r.freeSpinsFromScatters =
        static_cast<int>(jsonNumber(reels, "freeSpinsFromScatters", r.freeSpinsFromScatters));
    r.miniGameAfterXSpins = jsonNumber(reels, "miniGameAfterXSpins", r.miniGameAfterXSpins);
    r.allowInstantStop = jsonFlag(reels, "allowInstantStop");
    r.throbWinningPayline = jsonFlag(reels, "throbWinningPayline");
    r.dimNonWinningReelIcons = jsonFlag(reels, "dimNonWinningReelIcons");
    d.payoutMode = jsonText(machineData, "payoutMode", d.payoutMode);
    d.diamondsEnabled = jsonFlag(jsonRecord(machineData, "diamonds"), "enabled");
    const Json& ladder = jsonRecord(machineData, "betAmounts");
    for (const Json& v : jsonList(ladder, "values"))
        d.betAmounts.values.push_back(v.is_number() ? std::optional(v.get<double>()) : std::nullopt);
    d.betAmounts.levelsNeededToNextBet =
        jsonNumber(ladder, "levelsNeededToNextBet", d.betAmounts.levelsNeededToNextBet);
    for (const Json& g : jsonList(machineData, "minigames"))
        d.minigames.push_back(g.is_string() ? g.get<std::string>() : "");
    d.paylineStrokeWidth =
        jsonNumber(jsonRecord(machineData, "other"), "paylineStrokeWidth", d.paylineStrokeWidth);

    const Json& data = jsonRecord(reelData, "data");
    auto& w = d.window;
    w.reelHeight = jsonNumber(data, "reelHeight", w.reelHeight);
    w.reelWidth = jsonNumber(data, "reelWidth", w.reelWidth);
    w.reelLocationY = jsonNumber(data, "reelLocationY", w.reelLocationY);
    w.speed = jsonNumber(data, "speed", w.speed);
    w.bounceTime = jsonNumber(data, "bounceTime", w.bounceTime);
    w.bounceDistance = jsonNumber(data, "bounceDistance", w.bounceDistance);
    w.debugShowBackroundColor = jsonFlag(data, "debugShowBackroundColor");
    for (const Json& c : jsonList(reelData, "reelData"))
        d.reelXPosition.push_back(jsonNumber(c, "reelXPosition"));

    for (const Json& c : jsonList(winningCombos, "paylineColors"))
        d.paylineColors.push_back(c.is_string() ? newColor(c.get<std::string>()) : std::nullopt);
    return d;
}

namespace {
bool isNumber(const Json& r, const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_number();
}
}  // namespace

Placed<TextFieldSpec> describeTextFields(const std::vector<Json>& records, bool complete,
                                         const std::string& defaultFont) {
    Placed<TextFieldSpec> out{{}, complete};
    for (const Json& r : records) {
        if (!jsonFlag(r, "enabled")) continue;
        if (!isNumber(r, "x") || !isNumber(r, "y") || !isNumber(r, "size")) {
            out.complete = false;
            break;
        }
        TextFieldSpec t;
        t.id = jsonText(r, "id");
        t.defaultText = jsonText(r, "defaultText");
        t.font = jsonText(r, "font", defaultFont);
        t.align = jsonText(r, "align");
        t.x = r["x"].get<double>(), t.y = r["y"].get<double>(), t.size = r["size"].get<double>();
        if (auto c = r.find("color"); c != r.end() && c->is_array() && c->size() >= 3 &&
                                      (*c)[0].is_number() && (*c)[1].is_number() && (*c)[2].is_number())
            t.color = std::array<float, 3>{(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>()};
        out.items.push_back(std::move(t));
    }
    return out;
}

Placed<ButtonSpec> describeButtons(const std::vector<Json>& records, bool complete) {
    Placed<ButtonSpec> out{{}, complete};
    for (const Json& r : records) {
        if (!jsonFlag(r, "enabled")) continue;
        if (!isNumber(r, "x") || !isNumber(r, "y")) {
            out.complete = false;
            break;
        }
        out.items.push_back({jsonText(r, "id"), jsonText(r, "defaultImage"), jsonText(r, "overImage"),
                             r["x"].get<double>(), r["y"].get<double>()});
    }
    return out;
}

}  // namespace slots
