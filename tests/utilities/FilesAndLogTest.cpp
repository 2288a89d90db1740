/*
 * Checks the helpers for files, logs, lists and small screen widgets, each test on objects it
 * builds for itself. JSON is read from a resource folder on disk or saved and reloaded as
 * documents, including what happens to missing, malformed and torn files. The log is followed from
 * printed values to its kept lines, its echo stream and its listener. The timer and screenshot
 * tests run on a Runtime whose time moves when the test advances it, so their expected states
 * depend on the order and size of those steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/display/Display.h"
#include "utilities/JsonFiles.h"
#include "utilities/Log.h"
#include "utilities/Shuffle.h"
#include "utilities/Widgets.h"

using namespace slots;
namespace fs = std::filesystem;

namespace {
// A throwaway resource folder with one valid and one broken asset. The process id in its name
// keeps test programs running side by side apart. Declare it before the ScratchFiles that reads
// it, so that it is removed last.
struct TempResources {
    fs::path dir = fs::temp_directory_path() / ("slots-res-" + std::to_string(::getpid()));
    TempResources() {
        fs::create_directories(dir / "machines/x");
        std::ofstream(dir / "machines/x/good.json") << R"({"a": [1, 2]})";
        // The closing brace is left out on purpose, so the file exists but does not parse.
        std::ofstream(dir / "machines/x/bad.json") << R"({"a": [1, 2)";
    }
    ~TempResources() { fs::remove_all(dir); }
};
}  // namespace

TEST(JsonFiles, MissingMalformedAndGoodAssets) {
    TempResources res;
    engine::ScratchFiles files(res.dir);
    // An absent file and a malformed one give different results: the first satisfies isMissing,
    // while the second decodes to null.
    const Json missing = decodeJson(jsonFile(files, "machines/x/nothere.json"));
    EXPECT_TRUE(isMissing(missing));
    EXPECT_TRUE(isMissing(decodeJson(jsonFile(files, "../outside.json"))));  // never leaves the bundle
    EXPECT_TRUE(decodeJson(jsonFile(files, "machines/x/bad.json")).is_null());
    const Json good = decodeJson(jsonFile(files, "machines/x/good.json"));
    EXPECT_EQ(good["a"][1], 2);
    EXPECT_TRUE(fileExists(files, "machines/x/good.json"));
    // Resources and documents are separate places, so a path found in one must not be found in the
    // other.
    EXPECT_FALSE(fileExists(files, "machines/x/good.json", Folder::Documents));
}

TEST(JsonFiles, SaveLoadRoundTripAndUnreadableRecordKeptAside) {
    engine::ScratchFiles files;
    Json rec = {{"credits", 1000}, {"username", "Player123"}, {"stats", {{"spins", 4}}}};
    saveTable(files, rec, "gamestore.json");
    auto back = loadTable(files, "gamestore.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rec);
    EXPECT_EQ(back->begin().key(), "credits");  // order kept
    // A record that was never saved gives an empty result, which the caller must check before
    // using it.
    EXPECT_FALSE(loadTable(files, "cacheTable.json"));

    files.writeDocumentAtomic("gamestore.json", "{\"credits\": 10");  // torn by some old writer
    // The load has a side effect: on a parse failure it moves the file aside under ".bad" with its
    // bytes unchanged. The name is then free for a new record, and the torn one can still be
    // examined.
    EXPECT_FALSE(loadTable(files, "gamestore.json"));
    EXPECT_FALSE(files.documentExists("gamestore.json"));
    EXPECT_EQ(files.readDocument("gamestore.json.bad"), "{\"credits\": 10");
}

TEST(PrintR, RecordsNestedRecordsAndPlainValues) {
    Json rec = Json::object();
    rec["name"] = "Player";
    rec["stats"] = {{"spins", 3}};
    const std::string out = print_r(rec);
    // identity line, members, the nested record indented under its key, closing braces
    std::istringstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 6u) << out;
    // The text after "table: " identifies the object and may differ between runs, so only the
    // start and the opening brace are checked.
    EXPECT_TRUE(lines[0].rfind("table: ", 0) == 0 && lines[0].back() == '{');
    EXPECT_EQ(lines[1], "  [name] => \"Player\"");
    EXPECT_TRUE(lines[2].rfind("  [stats] => table: ", 0) == 0);
    // The 5 is the length of "stats". "[stats] => " adds 6 to it, which puts the closing brace
    // under the nested "table:", and members stand 2 further in, hence 8.
    EXPECT_EQ(lines[3], "  " + std::string(5 + 8, ' ') + "[spins] => 3");
    EXPECT_EQ(lines[4], "  " + std::string(5 + 6, ' ') + "}");
    EXPECT_EQ(lines[5], "}");
    EXPECT_EQ(print_r(Json(42)), "  42\n");

    GameLog log;
    // No value leaves no line behind, so "2" directly follows "one". The record then adds its own
    // lines.
    log.print({Json("one"), std::nullopt, Json(2), rec});
    ASSERT_GE(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "one");
    EXPECT_EQ(log.lines()[1], "2");
}

// A long session keeps the latest lines in memory; the echo (the windowed game's log file) and the
// listener (the on-screen log) still hear every one.
TEST(GameLog, ALongSessionKeepsTheLatestLinesAndEchoesEveryOne) {
    std::ostringstream file;
    GameLog log(&file);
    size_t heard = 0;
    log.onLine([&](const std::string&) { ++heard; });
    const size_t total = GameLog::kMaxLines + 7;
    for (size_t i = 1; i <= total; ++i) log.line("line " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), GameLog::kMaxLines);
    EXPECT_EQ(log.lines().front(), "line 8");
    EXPECT_EQ(log.lines().back(), "line " + std::to_string(total));
    EXPECT_EQ(heard, total);
    const std::string echoed = file.str();
    // One newline per line shows that the echo also holds the seven lines dropped from memory.
    EXPECT_EQ(static_cast<size_t>(std::count(echoed.begin(), echoed.end(), '\n')), total);
    EXPECT_TRUE(echoed.starts_with("line 1\nline 2\n"));
}

TEST(Shuffle, FisherYatesOnTheGameGenerator) {
    engine::Random r(1);
    std::vector<int> list{1, 2, 3};
    // i = 3 draws 1 (swap 3 and 1), i = 2 draws 2 (no swap)
    r.script(1);
    r.script(2);
    shuffle(list, r);
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    // An empty list must be handled without a draw being scripted for it.
    std::vector<int> none;
    EXPECT_TRUE(shuffle(none, r).empty());
}

struct FitCase {
    const char* name;
    double w, h;
    bool enlarge;
    double scale;
};
class FitImage : public ::testing::TestWithParam<FitCase> {};
TEST_P(FitImage, KeepsShapeAndFits) {
    engine::Group root;
    auto& img = engine::newImageRect(root, "x.png", GetParam().w, GetParam().h);
    // The scale is the smaller of 80 / w and 80 / h: 200 x 100 gives min(0.4, 0.8) = 0.4. For 40 x
    // 40 it would be 2, which is held at 1 unless enlarging is allowed.
    fitImage(img, 80, 80, GetParam().enlarge);
    EXPECT_DOUBLE_EQ(img.xScale, GetParam().scale);
    EXPECT_DOUBLE_EQ(img.yScale, GetParam().scale);
}
INSTANTIATE_TEST_SUITE_P(Boxes, FitImage,
                         ::testing::Values(FitCase{"WideShrinks", 200, 100, false, 0.4},
                                           FitCase{"TallShrinks", 100, 200, false, 0.4},
                                           FitCase{"SmallStays", 40, 40, false, 1.0},
                                           FitCase{"SmallEnlarged", 40, 40, true, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CountdownTimer, ShowsEachSecondAndRemovesItselfAtZero) {
    engine::Runtime rt;
    engine::Group& box = showCountdownTimer(rt, rt.sceneLayer(), "X2", "CREDITS", 3);
    // The reference turns empty once the box is gone, so the test can see the removal without
    // touching a destroyed group.
    engine::Ref<engine::Group> ref = &box;
    // The clock is found by its colon, which neither "X2" nor "CREDITS" contains.
    auto clockText = [&] {
        for (auto& c : ref->children())
            if (auto* t = dynamic_cast<engine::Text*>(c.get()); t && t->text().find(':') != std::string::npos)
                return t->text();
        return std::string();
    };
    EXPECT_EQ(clockText(), "00:03");
    // The extra 10 ms keep each check just past a whole second, and the last one at 3010 ms is
    // past the end of the three.
    rt.advance(1010);
    EXPECT_EQ(clockText(), "00:02");
    rt.advance(1000);
    EXPECT_EQ(clockText(), "00:01");
    rt.advance(1000);
    EXPECT_FALSE(ref);
    EXPECT_EQ(rt.frames().size(), 0u);  // and it stopped ticking
}

#include "utilities/DebugScreenshot.h"

TEST(ScreenshotKey, CapturesWithItsAnimationOnlyWhileDebugging) {
    engine::Runtime rt;
    bool debug = true;
    int captures = 0;
    int otherKeys = 0;
    // The comma expression counts the key and returns false, so this listener does not claim it.
    auto others = rt.addKeyListener([&](const std::string&) { return ++otherKeys, false; });
    // The condition is asked at each key press, so clearing `debug` later stops captures without
    // removing the listener.
    installScreenshotKey(
        rt, [&] { return debug; },
        [&]() -> std::optional<std::string> {
            ++captures;
            return std::string("/tmp/capture.png");
        });
    rt.key("s");
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(otherKeys, 1);  // the key still reaches other listeners
    rt.stepFrame();
    ASSERT_EQ(rt.systemLayer().numChildren(), 1u);
    // The stages add up to 1350 ms, so 1400 leaves a little slack before the picture must be gone.
    rt.advance(1400);  // flash 300, shrink 300, wait 250, fly away 500
    EXPECT_EQ(rt.systemLayer().numChildren(), 0u);
    debug = false;
    rt.key("s");
    rt.key("s");
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(otherKeys, 3);
}
