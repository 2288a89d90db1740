// One pass over the three files, each member through the tolerant readers. A member of the wrong type
// reads as its default (designers' files must not stop the game); a number of the right type but out
// of its field's range is a problem to report, since the machine would lock or misbehave on it.
#include "machine/MachineDescription.h"

#include <algorithm>
#include <cmath>

namespace slots {

namespace {

// Reads a number member within [lo, hi] (or `off` exactly, when given); out of range: a problem and
// the fallback. `whole` also asks for a whole number, so that the int it becomes is always defined.
class RangedReader {
  public:
    // Both pointers are kept, not copied, so the file name and the problem list must outlive the
    // reader. A null list is allowed: out-of-range values still fall back, but nothing is
    // recorded.
    RangedReader(const char* file, std::vector<std::string>* problems) : file_(file), problems_(problems) {}
    double read(const Json& record, const char* path, const char* key, double fallback, double lo, double hi,
                bool whole = false, std::optional<double> off = std::nullopt) {
        // A missing or wrongly typed member arrives here as the fallback and then goes through the
        // same checks. Each default must therefore lie in its own range or equal `off`, or a file
        // that merely leaves the member out would be reported.
        const double v = jsonNumber(record, key, fallback);
        // Tested before the range because `off` may lie outside it: with a range from 1 and `off`
        // 0, a 0 is accepted while 0.5 is reported.
        if (off && v == *off) return v;
        const bool ok = std::isfinite(v) && v >= lo && v <= hi && (!whole || v == std::floor(v));
        if (ok) return v;
        if (problems_) {
            // The path prefix carries its own trailing dot. A miniGameAfterXSpins of 0.5 gives
            // "machinedata.json: reels.miniGameAfterXSpins is not a number from 1 to 1000000000
            // (or 0)".
            std::string what = std::string(file_) + ": " + path + key + " is not a " +
                               (whole ? "whole number" : "number") + " from " + format(lo) + " to " +
                               format(hi);
            if (off) what += " (or " + format(*off) + ")";
            problems_->push_back(what);
        }
        return fallback;
    }

  private:
    static std::string format(double v) {
        Json j = v;
        // Whole limits are turned into integers so that they print as 1000 and not 1000.0. The
        // bound on the size keeps the cast within what int64_t can hold.
        if (v == std::floor(v) && std::fabs(v) < 1e15) j = static_cast<int64_t>(v);
        return j.dump();
    }
    const char* file_;
    std::vector<std::string>* problems_;
};

// A colour as three numbers from 0 to 1; anything else keeps the fallback.
ColorFractions readFractions(const Json& record, const char* key, ColorFractions fallback) {
    auto it = record.find(key);
    // Entries after the third are ignored; fewer than three count as no colour.
    if (it == record.end() || !it->is_array() || it->size() < 3) return fallback;
    ColorFractions c{};
    for (size_t i = 0; i < 3; ++i) {
        const Json& v = (*it)[i];
        // One bad entry drops the whole colour, so the result never mixes the file's channels with
        // the fallback's.
        if (!v.is_number()) return fallback;
        // An out-of-range channel is pulled to the nearest end without a problem being recorded:
        // 1.5 reads as 1.
        c[i] = std::clamp(v.get<double>(), 0.0, 1.0);
    }
    return c;
}

}  // namespace

MachineDescription describeMachine(const Json& machineData, const Json& reelData, const Json& winningCombos,
                                   std::vector<std::string>* problems) {
    MachineDescription d;
    const Json& reels = jsonRecord(machineData, "reels");
    auto& r = d.reels;
    RangedReader machine("machinedata.json", problems);
    // The field's present value is passed as the fallback, here and below, so the defaults stay in
    // the struct alone. Changing one there needs no change here as long as it stays in range.
    r.spinLength = machine.read(reels, "reels.", "spinLength", r.spinLength, 0, 60000);
    r.lengthBetweenReelsStop =
        machine.read(reels, "reels.", "lengthBetweenReelsStop", r.lengthBetweenReelsStop, 0, 60000);
    // The cast is defined because the reader returns only a whole number up to 10000 or the int
    // default. A 2.5 is reported and leaves 0.
    r.scatterIconsNeeded = static_cast<int>(
        machine.read(reels, "reels.", "scatterIconsNeeded", r.scatterIconsNeeded, 0, 10000, true));
    r.freeSpinsFromScatters = static_cast<int>(
        machine.read(reels, "reels.", "freeSpinsFromScatters", r.freeSpinsFromScatters, 0, 1000000, true));
    // 0 turns the periodic minigame off; below 1 it would follow every spin, its own payout included.
    r.miniGameAfterXSpins =
        machine.read(reels, "reels.", "miniGameAfterXSpins", r.miniGameAfterXSpins, 1, 1e9, false, 0.0);
    r.allowInstantStop = jsonFlag(reels, "allowInstantStop");
    r.throbWinningPayline = jsonFlag(reels, "throbWinningPayline");
    r.dimNonWinningReelIcons = jsonFlag(reels, "dimNonWinningReelIcons");
    d.payoutMode = jsonText(machineData, "payoutMode", d.payoutMode);
    const Json& diamonds = jsonRecord(machineData, "diamonds");
    d.diamondsEnabled = jsonFlag(diamonds, "enabled");
    auto& bar = d.diamondBar;
    bar.x = machine.read(diamonds, "diamonds.", "x", bar.x, -10000, 10000);
    bar.y = machine.read(diamonds, "diamonds.", "y", bar.y, -10000, 10000);
    bar.maxWidth = machine.read(diamonds, "diamonds.", "diamondBarMaxWidth", bar.maxWidth, 0, 10000);
    bar.maxHeight = machine.read(diamonds, "diamonds.", "diamondBarMaxHeight", bar.maxHeight, 0, 10000);
    bar.color1 = readFractions(diamonds, "color1", bar.color1);
    bar.color2 = readFractions(diamonds, "color2", bar.color2);
    d.topBarEnabled = jsonFlag(jsonRecord(machineData, "topBar"), "enabled");
    const Json& ladder = jsonRecord(machineData, "betAmounts");
    // An entry that is not a number still takes a place, so positions in `values` match positions
    // in the file's list.
    for (const Json& v : jsonList(ladder, "values"))
        d.betAmounts.values.push_back(v.is_number() ? std::optional(v.get<double>()) : std::nullopt);
    d.betAmounts.levelsNeededToNextBet =
        jsonNumber(ladder, "levelsNeededToNextBet", d.betAmounts.levelsNeededToNextBet);
    for (const Json& g : jsonList(machineData, "minigames"))
        d.minigames.push_back(g.is_string() ? g.get<std::string>() : "");
    for (const Json& p : jsonList(machineData, "powerUps")) {
        const std::string name = jsonText(p, "name");
        // The values are in the order in which Powerup declares its members. Reordering the struct
        // could swap texts here without a compile error, since the first four are all strings.
        d.powerUps.push_back({name, jsonText(p, "image"), jsonText(p, "title"), jsonText(p, "description"),
                              jsonNumber(p, "timeToRun", std::nan("")), parseId(kPowerupKinds, name)});
    }
    for (const Json& s : jsonList(machineData, "settings")) {
        const std::string name = jsonText(s, "name");
        // Only a literal true counts; 1 or "true" does not. The object and key tests must come
        // first, because [] on a const record needs a key that exists.
        auto flag = [&s](const char* key) { return s.is_object() && s.contains(key) && s[key] == true; };
        d.settings.push_back({name, jsonText(s, "title"), flag("boolean"), flag("slider"), parseId(kSettingIds, name)});
    }
    d.paylineStrokeWidth =
        jsonNumber(jsonRecord(machineData, "other"), "paylineStrokeWidth", d.paylineStrokeWidth);

    const Json& data = jsonRecord(reelData, "data");
    auto& w = d.window;
    RangedReader reel("reeldata.json", problems);
    // A window taller than a few screens, a speed of nothing or a bounce of hours locks the reels.
    w.reelHeight = reel.read(data, "data.", "reelHeight", w.reelHeight, 1, 10000);
    // Read without a range: a number of any size is taken as it stands and adds nothing to
    // `problems`.
    w.reelWidth = jsonNumber(data, "reelWidth", w.reelWidth);
    w.reelLocationY = jsonNumber(data, "reelLocationY", w.reelLocationY);
    w.speed = reel.read(data, "data.", "speed", w.speed, 1, 1000);
    w.bounceTime = reel.read(data, "data.", "bounceTime", w.bounceTime, 0, 10000);
    w.bounceDistance = jsonNumber(data, "bounceDistance", w.bounceDistance);
    w.debugShowBackroundColor = jsonFlag(data, "debugShowBackroundColor");
    // Each column pushes one value even when its x is missing, so that later columns keep their
    // index for reelX.
    for (const Json& c : jsonList(reelData, "reelData"))
        d.reelXPosition.push_back(jsonNumber(c, "reelXPosition"));

    for (const Json& c : jsonList(winningCombos, "paylineColors"))
        d.paylineColors.push_back(c.is_string() ? newColor(c.get<std::string>()) : std::nullopt);
    return d;
}

namespace {
// Tells a missing or wrongly typed number from a real one, which a reader that returns a default
// cannot do.
bool isNumber(const Json& r, const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_number();
}
}  // namespace

Placed<TextFieldLayout> describeTextFields(const std::vector<Json>& records, bool complete,
                                           const std::string& defaultFont) {
    // Starts from the caller's `complete`, which this function can only turn to false: a file cut
    // short while loading stays incomplete even if every record here is good.
    Placed<TextFieldLayout> out{{}, complete};
    for (const Json& r : records) {
        // Tested before the numbers, so a disabled record without a position is passed over and
        // does not end the reading.
        if (!jsonFlag(r, "enabled")) continue;
        if (!isNumber(r, "x") || !isNumber(r, "y") || !isNumber(r, "size")) {
            out.complete = false;
            // Stops instead of skipping: if the second of three enabled records has no size, only
            // the first is returned and the third is never looked at.
            break;
        }
        TextFieldLayout t;
        t.id = jsonText(r, "id");
        t.role = parseId(kTextFieldIds, t.id);
        t.defaultText = jsonText(r, "defaultText");
        t.font = jsonText(r, "font", defaultFont);
        t.align = jsonText(r, "align");
        t.x = r["x"].get<double>(), t.y = r["y"].get<double>(), t.size = r["size"].get<double>();
        // Unlike the position and size, the colour is optional: a malformed one leaves `color`
        // unset and the field is still added. The channels are neither scaled nor clamped.
        if (auto c = r.find("color"); c != r.end() && c->is_array() && c->size() >= 3 &&
                                      (*c)[0].is_number() && (*c)[1].is_number() && (*c)[2].is_number())
            t.color = std::array<float, 3>{(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>()};
        out.items.push_back(std::move(t));
    }
    return out;
}

Placed<ButtonLayout> describeButtons(const std::vector<Json>& records, bool complete) {
    Placed<ButtonLayout> out{{}, complete};
    for (const Json& r : records) {
        if (!jsonFlag(r, "enabled")) continue;
        // The same stopping rule as for text fields, but a button needs only x and y. Missing
        // image names do not stop the reading.
        if (!isNumber(r, "x") || !isNumber(r, "y")) {
            out.complete = false;
            break;
        }
        const std::string id = jsonText(r, "id");
        out.items.push_back({id, jsonText(r, "defaultImage"), jsonText(r, "overImage"), r["x"].get<double>(),
                             r["y"].get<double>(), parseId(kButtonIds, id)});
    }
    return out;
}

}  // namespace slots
