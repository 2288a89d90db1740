// The machine checks for the tools. The loading half calls exactly what the scene's create calls,
// in its order, so the tools and the game can never disagree about whether a machine plays; the
// format half reads the same decoded files for what the game tolerates and a designer should fix.
#include "machine/MachineCheck.h"

#include <cmath>
#include <set>

#include "machine/MachineFiles.h"
#include "utilities/Colors.h"

namespace slots {

// Reads the four files in the scene's order, describes the machine and then builds the model from
// them. Nothing stops at the first fault: every step adds its lines to `problems`, and a file that
// fails leaves its optional empty, so one run gathers what all the files have to report.
LoadedMachine loadMachine(const engine::Files& files, const std::string& name) {
    LoadedMachine out;
    std::string file;  // the file being read, for the toasts' prefix
    MachineFiles machine(files, name,
                         [&](const std::string& toast) { out.problems.push_back(file + ": " + toast); });
    // The toast callback holds `file` by reference and reads it when a toast comes, so the name is
    // set before each read. Set afterwards, a problem would be filed under the file read before.
    file = "machinedata.json";
    out.machineData = machine.machineData();
    file = "winningcombos.json";
    out.winningCombos = machine.winningCombos();
    file = "reeldata.json";
    out.reelData = machine.reelData();
    file = "odds.json";
    out.oddsData = machine.oddsData();
    // Stands in for a file that did not load, so describeMachine can be handed a value for each.
    // The three references below point at it or into `out`, so it has to live as long as they do.
    const Json none;
    const Json& md = out.machineData ? *out.machineData : none;
    const Json& wc = out.winningCombos ? *out.winningCombos : none;
    const Json& rd = out.reelData ? *out.reelData : none;
    // Kept apart from `out.problems` so that the last test can tell a fault in the described
    // fields from toasts gathered earlier.
    std::vector<std::string> fields;
    out.description = describeMachine(md, rd, wc, &fields);
    out.problems.insert(out.problems.end(), fields.begin(), fields.end());
    // machinedata.json is not asked for here: the reels, odds and combos still go through the
    // model's checks, and their warnings are reported, when only that file is at fault.
    if (out.reelData && out.oddsData && out.winningCombos) {
        // The two toasts that let loading go on say again what the model's warnings say in full.
        MachineFiles quiet(files, name, [](const std::string&) {});
        out.model = quiet.checkAndBuild(rd, *out.oddsData, wc, &out.problems, false);
    }
    // A model built from good reel files is dropped again when machinedata.json failed or one of
    // the described fields was at fault. So a model that is present means the whole machine
    // loaded, and the format checks that need one test for it.
    if (!out.machineData || !fields.empty()) out.model.reset();
    return out;
}

namespace {

// The range texts in the checks below spell out 720 and 1280, so they must change together with
// these two values.
constexpr double kCanvasWidth = 720;
constexpr double kCanvasHeight = 1280;
// The highest icon id whose picture is looked for: a model with 16 icons is asked for 1.png to
// 14.png only.
constexpr int kPicturedIcons = 14;

// The message in checkMachineData lists these names in words, so a name added here must be added
// there too.
const char* const kMinigames[] = {"wheel", "select_card", "pharaoh_chest", "cut_rope"};
// The list must be a real array, since its length is deduced from its type. The comparison is by
// content, as `v` is a std::string.
template <size_t N>
bool oneOf(const std::string& v, const char* const (&list)[N]) {
    for (const char* s : list)
        if (v == s) return true;
    return false;
}

// Collects "file: path: what" lines for one file.
class Report {
  public:
    // The list is held by reference and must outlive the report. Several reports can write to the
    // same list; their lines then stand in the order of the calls.
    Report(std::vector<std::string>& out, std::string file) : out_(out), file_(std::move(file)) {}
    // For file "odds.json" and path "forcedResultPercentage", "is missing" becomes "odds.json:
    // forcedResultPercentage: is missing". An empty path, for a remark on the whole file, leaves
    // out the middle part.
    void add(const std::string& path, const std::string& what) {
        out_.push_back(file_ + ": " + (path.empty() ? "" : path + ": ") + what);
    }
    // Members that must be of a type when present (or always, when `required`).
    const Json* member(const Json& record, const std::string& path, const char* key, bool required) {
        // The pointer leads into `record` and is good only as long as that is. A record that is
        // not an object counts as having no members, so a required key is then reported as missing
        // instead of the lookup failing.
        const Json* v = record.is_object() && record.contains(key) ? &record[key] : nullptr;
        if (!v && required) add(join(path, key), "is missing");
        return v;
    }
    // An absent member gives null and ends the test at once, so a member gets one line at most:
    // missing, or of the wrong type.
    void flag(const Json& record, const std::string& path, const char* key, bool required = false) {
        if (const Json* v = member(record, path, key, required); v && !v->is_boolean())
            add(join(path, key), "is not true or false");
    }
    void text(const Json& record, const std::string& path, const char* key, bool required = false) {
        if (const Json* v = member(record, path, key, required); v && !v->is_string())
            add(join(path, key), "is not a text");
    }
    // A number from lo to hi (either end may be open), when present or required.
    std::optional<double> number(const Json& record, const std::string& path, const char* key, bool required,
                                 double lo, double hi, const char* range) {
        // Gives a value only when it passed every test, so callers can calculate with the result
        // without looking again. `range` completes the sentence "is not ...", so it has to
        // describe the same limits as `lo` and `hi`, which are themselves allowed.
        const Json* v = member(record, path, key, required);
        if (!v) return std::nullopt;
        // The type is tested first, because reading a text as a double would throw. The finite
        // test is needed as well as the limits: a NaN is neither below `lo` nor above `hi` and
        // would slip through both.
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo ||
            v->get<double>() > hi) {
            add(join(path, key), std::string("is not ") + range);
            return std::nullopt;
        }
        return v->get<double>();
    }
    // `top` is both the limit and the choice of message, which knows only 1 and 255.
    void channels(const Json& record, const std::string& path, const char* key, double top, bool required) {
        const Json* v = member(record, path, key, required);
        if (!v) return;
        bool ok = v->is_array() && v->size() == 3;
        // The first bad channel ends the loop, so a colour gets one line however many of its
        // channels are wrong. A list of another length never enters it.
        for (size_t i = 0; ok && i < 3; ++i)
            ok = (*v)[i].is_number() && (*v)[i].get<double>() >= 0 && (*v)[i].get<double>() <= top;
        if (!ok)
            add(join(path, key), "is not three numbers from 0 to " + std::string(top == 1 ? "1" : "255"));
    }
    // "reels" and "allowInstantStop" give "reels.allowInstantStop"; at the top of a file the key
    // stands alone, without a leading dot.
    static std::string join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }

  private:
    std::vector<std::string>& out_;
    std::string file_;
};

// Counts from 0 as the JSON does, so the third bet is "betAmounts.values[2]". The records of the
// text fields and buttons are numbered from 1 instead.
std::string at(const std::string& list, size_t i) {
    return list + "[" + std::to_string(i) + "]";
}

// `betAmounts`, `payoutMode` and `reels` must be there; the other sections may be left out, and
// their contents are checked only when they are present. `loaded` is needed for the scatter count
// alone; the rest is read from the raw record.
void checkMachineData(const Json& md, const LoadedMachine& loaded, Report& r) {
    if (const Json* ladder = r.member(md, "", "betAmounts", true)) {
        const Json* values = r.member(*ladder, "betAmounts", "values", true);
        if (values && (!values->is_array() || values->empty())) {
            r.add("betAmounts.values", "is not a list of bets");
        } else if (values) {
            // Moves on only with an accepted bet, so a bad entry is never the measure for the
            // next. With 5, 3, 4, 10 both 3 and 4 are reported against 5, and 10 passes. Starting
            // from 0, the first bet can fail only the whole-number test.
            double last = 0;
            for (size_t i = 0; i < values->size(); ++i) {
                const Json& v = (*values)[i];
                if (!v.is_number() || v.get<double>() < 1 || v.get<double>() != std::floor(v.get<double>()))
                    r.add(at("betAmounts.values", i), "is not a positive whole number");
                else if (v.get<double>() <= last)
                    r.add(at("betAmounts.values", i), "is not above the bet before it");
                else
                    last = v.get<double>();
            }
        }
        r.number(*ladder, "betAmounts", "levelsNeededToNextBet", true, 1, 1e9,
                 "a number from 1 to 1000000000");
    }
    if (const Json* d = r.member(md, "", "diamonds", false)) {
        r.flag(*d, "diamonds", "enabled", true);
        // With diamonds off, the place, bar size and colours may be left out, but those that are
        // given must still be right.
        const bool on = jsonFlag(*d, "enabled");
        r.number(*d, "diamonds", "x", on, 0, kCanvasWidth, "a number on the canvas (0 to 720)");
        r.number(*d, "diamonds", "y", on, 0, kCanvasHeight, "a number on the canvas (0 to 1280)");
        r.number(*d, "diamonds", "diamondBarMaxWidth", on, 1, kCanvasWidth, "a number from 1 to 720");
        r.number(*d, "diamonds", "diamondBarMaxHeight", on, 1, kCanvasHeight, "a number from 1 to 1280");
        r.channels(*d, "diamonds", "color1", 1, on);
        r.channels(*d, "diamonds", "color2", 1, on);
    }
    if (const Json* games = r.member(md, "", "minigames", false)) {
        if (!games->is_array()) r.add("minigames", "is not a list of minigame names");
        // The type is tested again in the loop condition, so something that is not a list gets one
        // line and its contents are not indexed.
        for (size_t i = 0; games->is_array() && i < games->size(); ++i)
            if (!(*games)[i].is_string() || !oneOf((*games)[i].get<std::string>(), kMinigames))
                r.add(at("minigames", i),
                      "names no minigame (\"wheel\", \"select_card\", \"pharaoh_chest\", \"cut_rope\")");
    }
    if (const Json* list = r.member(md, "", "notifications", false)) {
        if (!list->is_array()) r.add("notifications", "is not a list of records");
        for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
            const Json& n = (*list)[i];
            const std::string path = at("notifications", i);
            r.text(n, path, "message", true);
            // The parser is the one Gifts uses on the stored item when a notification is opened.
            // An item it does not know would give the player nothing there, so it is caught here.
            if (!GiftType::parse(jsonText(n, "item")))
                r.add(path + ".item", "is not " + quotedNames(kGiftNames, ", ") + " or a count and \"fs\"");
        }
    }
    if (const Json* other = r.member(md, "", "other", false))
        r.number(*other, "other", "paylineStrokeWidth", false, 0.1, 1000, "a positive number up to 1000");
    // The comparison is exact, so "Show" is reported. The mode also decides whether
    // checkMachineFormat looks for the field that shows the win.
    const Json* mode = r.member(md, "", "payoutMode", true);
    if (mode &&
        !(mode->is_string() && (mode->get<std::string>() == "show" || mode->get<std::string>() == "count")))
        r.add("payoutMode", "is not \"show\" or \"count\"");
    if (const Json* list = r.member(md, "", "powerUps", false)) {
        if (!list->is_array()) r.add("powerUps", "is not a list of records");
        for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
            const Json& p = (*list)[i];
            const std::string path = at("powerUps", i);
            if (!parseId(kPowerupKinds, jsonText(p, "name"))) r.add(path + ".name", "names no powerup");
            r.number(p, path, "timeToRun", true, 0, 1e9, "a number of at least 0");
            for (const char* key : {"image", "title", "description"}) r.text(p, path, key, true);
        }
    }
    const Json* reels = r.member(md, "", "reels", true);
    // The scatter count is looked at twice: the raw record tells whether the key was written at
    // all, the description what number was read from it. A key left out is reported whatever
    // number the description holds.
    if (reels) {
        // The ranges the scene enforces are reported by the loading; these are the format's own.
        if (!reels->contains("scatterIconsNeeded") || loaded.description.reels.scatterIconsNeeded < 1)
            r.add("reels.scatterIconsNeeded", "is not a whole number of at least 1");
        if (!reels->contains("miniGameAfterXSpins")) r.add("reels.miniGameAfterXSpins", "is missing");
        r.number(*reels, "reels", "freeSpinsFromScatters", true, 0, 1e6, "a whole number from 0 to 1000000");
        for (const char* key : {"allowInstantStop", "throbWinningPayline", "dimNonWinningReelIcons"})
            r.flag(*reels, "reels", key);
    }
    if (const Json* list = r.member(md, "", "settings", false)) {
        if (!list->is_array()) r.add("settings", "is not a list of records");
        for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
            const Json& s = (*list)[i];
            if (!parseId(kSettingIds, jsonText(s, "name")))
                r.add(at("settings", i) + ".name", "is not " + quotedNames(kSettingIds));
            r.text(s, at("settings", i), "title", true);
            r.flag(s, at("settings", i), "boolean");
            r.flag(s, at("settings", i), "slider");
        }
    }
    if (const Json* top = r.member(md, "", "topBar", false)) r.flag(*top, "topBar", "enabled");
}

// The window's measures come first, then the columns, then the icons. Only the icon height test
// needs the model.
void checkReelData(const Json& rd, const LoadedMachine& loaded, Report& r) {
    const Json& data = jsonRecord(rd, "data");
    const auto y =
        r.number(data, "data", "reelLocationY", true, 0, kCanvasHeight, "a number on the canvas (0 to 1280)");
    const auto height =
        r.number(data, "data", "reelHeight", true, 1, kCanvasHeight, "a number from 1 to 1280");
    // Each number can be in range and the pair still wrong: a window at 700 with a height of 600
    // ends at 1300, below the canvas's 1280. When either number already failed, the sum says
    // nothing and is not tested.
    if (y && height && *y + *height > kCanvasHeight)
        r.add("data.reelHeight", "takes the reel window below the canvas");
    r.number(data, "data", "reelWidth", true, 1, kCanvasWidth, "a number from 1 to 720");
    r.number(data, "data", "bounceDistance", false, 0, kCanvasHeight, "a number from 0 to 1280");
    r.flag(data, "data", "debugShowBackroundColor");
    const Json& columns = jsonList(rd, "reelData");
    for (size_t c = 0; c < columns.size(); ++c)
        r.number(columns[c], at("reelData", c), "reelXPosition", true, 0, kCanvasWidth,
                 "a number on the canvas (0 to 720)");
    const Json& icons = jsonList(rd, "reelIcons");
    // 0 means there is no model, and so no window height to measure an icon against; the test of
    // `rowsTall` is then left out.
    const int rows = loaded.model ? loaded.model->rows : 0;
    for (size_t i = 0; i < icons.size(); ++i) {
        const std::string path = at("reelIcons", i);
        // An icon may fill the window exactly: with 3 rows, a height of 3 passes and 4 is
        // reported.
        if (const Json* tall = r.member(icons[i], path, "rowsTall", false);
            tall && tall->is_number() && rows > 0 && tall->get<double>() > rows)
            r.add(path + ".rowsTall", "is taller than the reel window");
        const Json& special = jsonRecord(icons[i], "special");
        if (!special.empty()) r.text(special, path + ".special", "text");
        if (jsonFlag(special, "wildSpread") && !jsonFlag(special, "wild"))
            r.add(path + ".special.wildSpread", "is set on an icon that is not a wild");
        for (const char* key : {"isWild", "isBonus", "isScatter"}) r.flag(icons[i], path, key);
    }
}

void checkOdds(const Json& od, Report& r) {
    // A share, not a percentage in hundredths, whatever the key says: 0.25 passes and 25 is
    // reported.
    r.number(od, "", "forcedResultPercentage", true, 0, 1, "a number from 0 to 1");
}

void checkWinningCombos(const Json& wc, const LoadedMachine& loaded, Report& r) {
    // The colours come before the test for a model because they can be judged without one; the
    // pays need its number of columns.
    const Json& colors = jsonList(wc, "paylineColors");
    for (size_t i = 0; i < colors.size(); ++i)
        if (!colors[i].is_string() || !newColor(colors[i].get<std::string>()))
            r.add(at("paylineColors", i), "is not a named colour");
    if (!loaded.model) return;
    const int columns = loaded.model->columns;
    const Json& rows = jsonList(wc, "winAmounts");
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string path = at("winAmounts", i);
        if (!rows[i].is_array()) continue;  // the model's warning says so
        // With five columns a row holds five pays, the one for a count of 3 at index 2. A row of
        // the wrong length still has each of its pays tested below.
        if (rows[i].size() != static_cast<size_t>(columns))
            r.add(path, "does not hold one pay per count from 1 to " + std::to_string(columns));
        for (size_t k = 0; k < rows[i].size(); ++k)
            if (!rows[i][k].is_number() || rows[i][k].get<double>() < 0)
                r.add(at(path, k), "is not a number of at least 0");
    }
}

// What text fields and buttons have in common: a complete read, the `enabled` flag and a place on
// the canvas. The layout type matters only for `placed`, of which nothing but `complete` is used.
// `file` serves as the prefix and as part of the toast quoted in the message.
template <class Layout>
void checkPlaced(const std::string& file, const MachineFiles::Records& read, const Placed<Layout>& placed,
                 std::vector<std::string>& out) {
    Report r(out, file);
    // The scene's toast when it stops reading the file.
    if (!placed.complete)
        r.add("", "a record is not a record or lacks its numbers (the game shows \"" + file + " MISSING\")");
    for (size_t i = 0; i < read.records.size(); ++i) {
        const Json& rec = read.records[i];
        // Gives "record 2 (amountWonText)", or "record 2 (no id)", so a record without an id can
        // still be found by counting.
        const std::string path =
            "record " + std::to_string(i + 1) + " (" + jsonText(rec, "id", "no id") + ")";
        // Every record must say whether it is enabled. One that is not may leave out its place, so
        // the rest is skipped.
        r.flag(rec, path, "enabled", true);
        if (!jsonFlag(rec, "enabled")) continue;
        r.number(rec, path, "x", true, 0, kCanvasWidth, "a number on the canvas (0 to 720)");
        r.number(rec, path, "y", true, 0, kCanvasHeight, "a number on the canvas (0 to 1280)");
    }
}

// The records are described as well as checked, because the description tells whether the reading
// got to the end; checkPlaced reports that before the fields' own members are looked at.
void checkTextFields(const MachineFiles::Records& read, std::vector<std::string>& out) {
    const auto placed = describeTextFields(read.records, read.complete, "");
    checkPlaced("textfields.json", read, placed, out);
    Report r(out, "textfields.json");
    for (size_t i = 0; i < read.records.size(); ++i) {
        const Json& rec = read.records[i];
        const std::string path =
            "record " + std::to_string(i + 1) + " (" + jsonText(rec, "id", "no id") + ")";
        // Tested before the `enabled` flag is looked at, so a misspelt id is reported even on a
        // field that is turned off.
        if (!parseId(kTextFieldIds, jsonText(rec, "id")))
            r.add(path + ".id", "is not a text field the machine shows");
        if (!jsonFlag(rec, "enabled")) continue;
        r.number(rec, path, "size", true, 1, 1000, "a number from 1 to 1000");
        // Channels here run from 0 to 255, while the diamond bar's colours in machinedata.json run
        // from 0 to 1.
        r.channels(rec, path, "color", 255, false);
        r.text(rec, path, "defaultText");
        r.text(rec, path, "align");
        r.text(rec, path, "font");
    }
}

// Follows the same steps as checkTextFields. The files and the machine's name are needed as well,
// to look up the pictures each enabled button names.
void checkButtons(const engine::Files& files, const std::string& name, const MachineFiles::Records& read,
                  std::vector<std::string>& out) {
    const auto placed = describeButtons(read.records, read.complete);
    checkPlaced("buttons.json", read, placed, out);
    Report r(out, "buttons.json");
    for (size_t i = 0; i < read.records.size(); ++i) {
        const Json& rec = read.records[i];
        const std::string path =
            "record " + std::to_string(i + 1) + " (" + jsonText(rec, "id", "no id") + ")";
        if (!parseId(kButtonIds, jsonText(rec, "id"))) r.add(path + ".id", "is not a button the machine has");
        if (!jsonFlag(rec, "enabled")) continue;
        for (const char* key : {"defaultImage", "overImage"}) {
            const std::string picture = jsonText(rec, key);
            // An empty name is caught on its own, since the path built from it would end at the
            // folder and name no picture.
            if (picture.empty())
                r.add(path + "." + key, "is not a picture name");
            else if (!files.resourceExists("machines/" + name + "/images/buttons/" + picture))
                r.add(path + "." + key, "names a picture that is not in images/buttons/");
        }
    }
}

// Two sources are searched: `files` for the machine's own pictures and those its powerups name,
// `shared` for the badges, the orb and the sounds. Both may be the same object.
void checkPictures(const engine::Files& files, const engine::Files& shared, const std::string& name,
                   const LoadedMachine& loaded, std::vector<std::string>& out) {
    Report r(out, "images");
    const std::string base = "machines/" + name + "/";
    auto need = [&](const engine::Files& where, const std::string& path, const std::string& why) {
        if (!where.resourceExists(path)) r.add(path, "is missing (" + why + ")");
    };
    need(files, base + "images/bg.png", "the background");
    need(files, base + "images/modalBG.png", "the panel behind the powerups and settings screens");
    if (loaded.description.diamondsEnabled) need(files, base + "images/diamond.png", "the flying diamond");
    // Icon ids start at 1, and so do the picture names. Without a model the number of icons is
    // unknown and no icon picture is asked for.
    if (loaded.model)
        for (int id = 1; id <= std::min(loaded.model->iconCount(), kPicturedIcons); ++id)
            need(files, base + "images/reels/" + std::to_string(id) + ".png", "icon " + std::to_string(id));
    if (loaded.machineData)
        for (const Json& p : jsonList(*loaded.machineData, "powerUps")) {
            std::string image = jsonText(p, "image");
            // A powerup with no image member already has its line from checkMachineData; there is
            // no path to look up here.
            if (image.empty()) continue;
            // Puts the machine's folder name wherever the marker stands: for a machine named
            // "demo", "machines/MACHINE_PATH/images/a.png" becomes "machines/demo/images/a.png".
            // The 12 is the marker's length, so the two must change together.
            for (size_t at = image.find("MACHINE_PATH"); at != std::string::npos;
                 at = image.find("MACHINE_PATH"))
                image.replace(at, 12, name);
            need(files, image, "the powerup " + jsonText(p, "name"));
        }
    // The shared badges and sounds the icons' roles use, in both of the phones' sound formats.
    std::set<std::string> sounds = {"reelspinning", "reelstop", "payout", "payoutbig", "tap"};
    // Without a model only the sounds already in the set are looked for. Being a set, it holds a
    // sound once however many icons share a role, and the missing ones are reported in
    // alphabetical order.
    if (loaded.model) {
        for (const IconInfo& icon : loaded.model->icons) {
            // Either wild flag brings in the wild sound and badge; the spreading one adds its own
            // sound and the orb.
            if (icon.has(kWild) || icon.has(kWildSpread)) sounds.insert("wild");
            if (icon.has(kWildSpread)) {
                sounds.insert("wildspread");
                need(shared, "images/particles/orb.png", "the spreading wild's orb");
            }
            if (icon.has(kWild) || icon.has(kWildSpread)) need(shared, "images/wild.png", "the wild badge");
            // The bonus and scatter badges are needed only for icons that also carry kShowIcon,
            // unlike the wild badge above.
            if (icon.has(kBonus) && icon.has(kShowIcon)) need(shared, "images/bonus.png", "the bonus badge");
            if (icon.has(kScatter) && icon.has(kShowIcon))
                need(shared, "images/scatter.png", "the scatter badge");
            if (icon.has(kDiamonds) || icon.has(kDiamondChest)) sounds.insert("diamonds");
        }
        if (loaded.description.reels.scatterIconsNeeded > 0) sounds.insert({"freespins", "drumroll"});
    }
    // Writes to the same list under another prefix, so the sounds' lines follow the pictures'.
    Report s(out, "sounds");
    for (const std::string& sound : sounds)
        for (const char* type : {".ogg", ".mp3"})
            if (!shared.resourceExists("sounds/" + sound + type))
                s.add("sounds/" + sound + type, "is missing (a sound the machine plays)");
}

}  // namespace

// Checks each of the four decoded files only if it loaded, then reads the text fields and buttons,
// which LoadedMachine does not carry, and looks for pictures and sounds last. It returns only its
// own findings and leaves `loaded.problems` to the caller.
std::vector<std::string> checkMachineFormat(const engine::Files& files, const std::string& name,
                                            const LoadedMachine& loaded, const engine::Files* shared) {
    std::vector<std::string> out;
    if (loaded.machineData) {
        Report r(out, "machinedata.json");
        checkMachineData(*loaded.machineData, loaded, r);
    }
    if (loaded.reelData) {
        Report r(out, "reeldata.json");
        checkReelData(*loaded.reelData, loaded, r);
    }
    if (loaded.oddsData) {
        Report r(out, "odds.json");
        checkOdds(*loaded.oddsData, r);
    }
    if (loaded.winningCombos) {
        Report r(out, "winningcombos.json");
        checkWinningCombos(*loaded.winningCombos, loaded, r);
    }
    // Toasts are dropped here because checkPlaced reports an incomplete file itself, in words
    // meant for a designer.
    MachineFiles machine(files, name, [](const std::string&) {});
    const auto fields = machine.textFields();
    checkTextFields(fields, out);
    checkButtons(files, name, machine.buttons(), out);
    if (loaded.description.payoutMode == "show") {
        // Only an enabled record counts: a field that is present but turned off is reported as
        // missing too. In "count" mode the field is not asked for.
        bool hasWonField = false;
        for (const Json& rec : fields.records)
            hasWonField = hasWonField || (jsonFlag(rec, "enabled") && jsonText(rec, "id") == "amountWonText");
        if (!hasWonField)
            out.push_back(
                "textfields.json: amountWonText: is missing, and payoutMode \"show\" flies the win to it");
    }
    // A null `shared` means the badges and sounds are looked for among the machine's own files.
    checkPictures(files, shared ? *shared : files, name, loaded, out);
    return out;
}

std::vector<std::string> checkMachine(const engine::Files& files, const std::string& name,
                                      const engine::Files* shared) {
    LoadedMachine loaded = loadMachine(files, name);
    // Moving the problems out leaves the decoded files, the description and the model in `loaded`,
    // which the format half still reads.
    std::vector<std::string> out = std::move(loaded.problems);
    loaded.problems.clear();
    const auto format = checkMachineFormat(files, name, loaded, shared);
    // The loading's problems stand first, so whatever keeps the machine from playing is read
    // before the format's remarks.
    out.insert(out.end(), format.begin(), format.end());
    return out;
}

}  // namespace slots
