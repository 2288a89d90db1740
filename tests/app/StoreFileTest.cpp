// What start-up makes of the store file it finds: one row per kind of file (too deep, unreadable for a
// while or for good, undecodable again and again, a field of the wrong type, a kept-aside name already
// taken), played as real launches over real files in a temporary documents folder. Faults the disk
// cannot be made to give on cue (EIO) come from a Files that fails where the row says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/LaunchFixture.h"

using namespace slots;
using namespace slots::testing;
namespace fs = std::filesystem;

namespace {

// Fails the first `failReads` reads of the store, and (when `failKeepAside`) every attempt to keep a
// file aside, as a disk giving EIO would: nothing is written and the name stays free.
struct FaultyFiles final : engine::Files {
    mutable int failReads;
    bool failKeepAside;
    FaultyFiles(const fs::path& docs, int reads, bool keepAside)
        : engine::Files(SLOTS_RESOURCES_DIR, docs), failReads(reads), failKeepAside(keepAside) {}
    engine::DocumentRead readDocumentStatus(std::string_view rel) const override {
        if (rel == "gamestore.json" && failReads > 0) {
            --failReads;
            return {engine::ReadStatus::Failed, {}};
        }
        return Files::readDocumentStatus(rel);
    }
    bool renameDocumentNoReplace(std::string_view from, std::string_view to) override {
        return !failKeepAside && Files::renameDocumentNoReplace(from, to);
    }
    bool writeDocumentNoReplace(std::string_view rel, std::string_view text) override {
        return !failKeepAside && Files::writeDocumentNoReplace(rel, text);
    }
};

// A record with one field nested `depth` deep in lists, the record itself counting as the first level.
std::string nested(int depth) {
    return R"({"credits": 4321, "deep": )" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

constexpr const char* kGood = R"({"credits": 4321, "level": 3, "username": "Ann"})";

struct StoreCase {
    const char* name;
    std::vector<std::string> stores;  // the store file's text before each launch, in turn
    std::function<void(const fs::path&)> prepare = [](const fs::path&) {};  // more of the folder
    int failReads = 0;
    bool failKeepAside = false;
    // After the last launch:
    bool firstRun = false;
    double credits = 1000;                              // in memory
    std::optional<double> savedCredits = 1000.0;        // in the saved store; nothing: the file is untouched
    std::map<std::string, std::string> keptAside = {};  // name -> text; no other "gamestore.json.bad*" file
    std::function<void(Launch&)> more = [](Launch&) {};
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string manyKeys(int n) {
    std::string s = R"({"credits": 4321)";
    for (int i = 0; i < n; ++i) s += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    return s + "}";
}

const StoreCase kCases[] = {
    // Nesting: a field nested past the bound makes the record unusable; it is kept aside, never parsed on.
    {.name = "NestedFiftyThousandDeepIsKeptAside",
     .stores = {nested(50000)},
     .firstRun = true,
     .keptAside = {{"gamestore.json.bad", nested(50000)}}},
    {.name = "NestedOnePastTheBoundIsKeptAside",
     .stores = {nested(kMaxJsonDepth + 1)},
     .firstRun = true,
     .keptAside = {{"gamestore.json.bad", nested(kMaxJsonDepth + 1)}}},
    {.name = "NestedToTheBoundIsKept",
     .stores = {nested(kMaxJsonDepth)},
     .credits = 4321,
     .savedCredits = 4321,
     .more = [](Launch& l) { EXPECT_EQ(l.saved()["deep"], Json::parse(nested(kMaxJsonDepth))["deep"]); }},
    // Reads that fail: retried, never a first run, never kept aside, never written over.
    {.name = "ReadFailingOnceIsRetried",
     .stores = {kGood},
     .failReads = 1,
     .credits = 4321,
     .savedCredits = 4321},
    {.name = "ReadFailingTwiceIsRetried",
     .stores = {kGood},
     .failReads = 2,
     .credits = 4321,
     .savedCredits = 4321},
    {.name = "ReadFailingForGoodLeavesTheFileAndPlaysInMemory",
     .stores = {kGood},
     .failReads = 1000,
     .savedCredits = std::nullopt,
     .more =
         [](Launch& l) {
             EXPECT_EQ(std::count(l.log.begin(), l.log.end(), "restoreUsersData"), 0);
             EXPECT_TRUE(l.app.loadsave.isHeld("gamestore.json"));
             l.app.storeTable.setCredits(5);
             l.app.saveStore();  // a spin's save later in the run
             EXPECT_EQ(read(l.rt.files().documentsDir() / "gamestore.json"), kGood);
         }},
    {.name = "StoreThatIsAFolderIsLeftAlone",
     .stores = {},
     .prepare = [](const fs::path& d) { fs::create_directories(d / "gamestore.json"); },
     .savedCredits = std::nullopt,
     .more =
         [](Launch& l) { EXPECT_TRUE(fs::is_directory(l.rt.files().documentsDir() / "gamestore.json")); }},
    // Undecodable records: each kept under a name of its own.
    {.name = "TwoCorruptStoresAreBothKept",
     .stores = {R"({"credits": 11, )", R"({"credits": 22, )"},
     .firstRun = true,
     .keptAside = {{"gamestore.json.bad", R"({"credits": 11, )"},
                   {"gamestore.json.bad.1", R"({"credits": 22, )"}}},
    {.name = "KeptAsideNameHeldByAFolderIsPassedOver",
     .stores = {R"({"credits": 11, )"},
     .prepare = [](const fs::path& d) { fs::create_directories(d / "gamestore.json.bad"); },
     .firstRun = true,
     .keptAside = {{"gamestore.json.bad.1", R"({"credits": 11, )"}},
     .more =
         [](Launch& l) {
             EXPECT_TRUE(fs::is_directory(l.rt.files().documentsDir() / "gamestore.json.bad"));
         }},
    {.name = "CorruptStoreThatCannotBeKeptAsideIsNotWrittenOver",
     .stores = {R"({"credits": 11, )"},
     .failKeepAside = true,
     .firstRun = true,
     .savedCredits = std::nullopt},
    {.name = "ListInsteadOfARecordIsKeptAside",
     .stores = {"[1, 2]"},
     .firstRun = true,
     .keptAside = {{"gamestore.json.bad", "[1, 2]"}}},
    // Fields of the wrong type: a decimal text is read as its number; anything else takes its default
    // in memory and the record as it was is kept before the first save.
    {.name = "CreditsAsDecimalTextAreKept",
     .stores = {R"({"credits": "2500", "level": 3})"},
     .credits = 2500,
     .savedCredits = 2500,
     .more = [](Launch& l) { EXPECT_TRUE(l.saved()["credits"].is_number()); }},
    {.name = "NestedDecimalTextsAreKept",
     .stores = {R"({"credits": "2500.0", "stats": {"spins": "40"}, "diamonds": {"totalDiamonds": "007"}})"},
     .credits = 2500,
     .savedCredits = 2500,
     .more =
         [](Launch& l) {
             EXPECT_EQ(l.saved()["stats"]["spins"], 40);
             EXPECT_EQ(l.saved()["diamonds"]["totalDiamonds"], 7);
             EXPECT_EQ(l.app.sessionStartSpins, 40);
         }},
    {.name = "CreditsAsOtherTextAreKeptAside",
     .stores = {R"({"credits": "1e3", "level": 3})"},
     .keptAside = {{"gamestore.json.bad", R"({"credits": "1e3", "level": 3})"}},
     .more = [](Launch& l) { EXPECT_EQ(l.saved()["level"], 3); }},
    {.name = "EveryKindOfUnusableFieldIsKeptAside",
     .stores = {R"({"credits": 4321, "soundeffects": "no", "stats": 7, "bonusTimer": null, "username": 5,
                    "deviceID": 9, "diamonds": {"doubleTime": [1]}, "betAmount": " 10"})"},
     .credits = 4321,
     .savedCredits = 4321,
     .keptAside = {{"gamestore.json.bad",
                    R"({"credits": 4321, "soundeffects": "no", "stats": 7, "bonusTimer": null, "username": 5,
                    "deviceID": 9, "diamonds": {"doubleTime": [1]}, "betAmount": " 10"})"}},
     .more =
         [](Launch& l) {
             const Json s = l.saved();
             EXPECT_EQ(s["soundeffects"], true);
             EXPECT_EQ(s["stats"]["spins"], 0);
             EXPECT_EQ(s["betAmount"], 5);
             EXPECT_EQ(s["deviceID"], "device-A");
             EXPECT_EQ(s["bonusTimer"], 1767225600 + 10800);
         }},
    {.name = "UnusableFieldKeptAsideBesideAnEarlierOne",
     .stores = {R"({"credits": true})"},
     .prepare = [](const fs::path& d) { std::ofstream(d / "gamestore.json.bad") << "earlier"; },
     .keptAside = {{"gamestore.json.bad", "earlier"}, {"gamestore.json.bad.1", R"({"credits": true})"}}},
    {.name = "UnusableFieldThatCannotBeKeptAsideIsNotWrittenOver",
     .stores = {R"({"credits": "lots", "level": 3})"},
     .failKeepAside = true,
     .savedCredits = std::nullopt},
    // Numbers the record cannot hold: brought into range in memory, the record as it was kept aside
    // as for a wrong type (a decimal text is read first, then checked).
    {.name = "NumbersOutOfRangeAreCorrectedAndKeptAside",
     .stores = {R"({"credits": "-12.5", "level": -1, "betAmount": 0, "doubleCredits": 1e308,
                    "diamonds": {"totalDiamonds": 1e308}})"},
     .credits = 0,
     .savedCredits = 0,
     .keptAside = {{"gamestore.json.bad",
                    R"({"credits": "-12.5", "level": -1, "betAmount": 0, "doubleCredits": 1e308,
                    "diamonds": {"totalDiamonds": 1e308}})"}},
     .more =
         [](Launch& l) {
             const Json s = l.saved();
             EXPECT_EQ(s["level"], 1);
             EXPECT_EQ(s["betAmount"], 5);
             EXPECT_EQ(s["doubleCredits"], -1);
             EXPECT_EQ(s["diamonds"]["totalDiamonds"], store::kMaxCount);
             EXPECT_NE(
                 std::find(
                     l.app.log.lines().begin(), l.app.log.lines().end(),
                     "gamestore.json: out of range credits, betAmount, level, doubleCredits, "
                     "diamonds.totalDiamonds were corrected; the record was kept as gamestore.json.bad"),
                 l.app.log.lines().end());
         }},
    {.name = "NumbersNotWholeAreFlooredAndKeptAside",
     .stores = {R"({"credits": 2500.75, "level": 3.5, "betAmount": 2.5})"},
     .credits = 2500,
     .savedCredits = 2500,
     .keptAside = {{"gamestore.json.bad", R"({"credits": 2500.75, "level": 3.5, "betAmount": 2.5})"}},
     .more =
         [](Launch& l) {
             EXPECT_EQ(l.saved()["level"], 3);
             EXPECT_EQ(l.saved()["betAmount"], 5);
         }},
    {.name = "OutOfRangeAndUnusableAreKeptAsideOnce",
     .stores = {R"({"credits": 4321, "level": 0, "soundeffects": "no"})"},
     .credits = 4321,
     .savedCredits = 4321,
     .keptAside = {{"gamestore.json.bad", R"({"credits": 4321, "level": 0, "soundeffects": "no"})"}}},
    {.name = "OutOfRangeThatCannotBeKeptAsideIsNotWrittenOver",
     .stores = {R"({"credits": 4321, "level": 0})"},
     .failKeepAside = true,
     .credits = 4321,
     .savedCredits = std::nullopt},
    // Large records load whole, in order, and save the same.
    {.name = "HundredThousandUnknownKeysKeepTheirOrder",
     .stores = {manyKeys(100000)},
     .credits = 4321,
     .savedCredits = 4321,
     .more =
         [](Launch& l) {
             const Json s = l.saved();
             const Json in = *parseJson(manyKeys(100000));  // ordered_json's own parser takes seconds
             ASSERT_GE(s.size(), in.size());
             auto it = s.begin();
             for (auto want = in.begin(); want != in.end(); ++want, ++it) {
                 ASSERT_EQ(it.key(), want.key());
                 ASSERT_EQ(it.value(), want.value());
             }
         }},
    {.name = "RepeatedKeyKeepsItsLastValue",
     .stores = {R"({"credits": 1, "level": 2, "credits": 4321})"},
     .credits = 4321,
     .savedCredits = 4321,
     .more = [](Launch& l) { EXPECT_EQ(l.saved().begin().key(), "credits"); }},
};

class StoreFile : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreFile, StartUpKeepsThePlayersRecord) {
    const StoreCase& c = GetParam();
    TempDocs docs;
    c.prepare(docs.dir);
    std::unique_ptr<Launch> l;
    for (const std::string& text : c.stores) {
        std::ofstream(docs.dir / "gamestore.json", std::ios::binary | std::ios::trunc) << text;
        l = std::make_unique<Launch>(docs.dir, Launch::deviceValues(),
                                     std::make_unique<FaultyFiles>(docs.dir, c.failReads, c.failKeepAside));
        l->start();
    }
    if (c.stores.empty()) {
        l = std::make_unique<Launch>(docs.dir, Launch::deviceValues(),
                                     std::make_unique<FaultyFiles>(docs.dir, c.failReads, c.failKeepAside));
        l->start();
    }
    const std::string last = c.stores.empty() ? "" : c.stores.back();

    EXPECT_EQ(l->rt.scenes().getVariable("isFirstRun") == true, c.firstRun);
    EXPECT_EQ(std::count(l->log.begin(), l->log.end(), "restoreUsersData"), c.firstRun ? 1 : 0);
    EXPECT_EQ(l->app.storeTable.credits(), c.credits);
    if (c.savedCredits) {
        EXPECT_EQ(l->saved()["credits"], *c.savedCredits);
    } else if (!c.stores.empty()) {
        EXPECT_EQ(read(docs.dir / "gamestore.json"), last);  // byte for byte as it was
    }
    std::map<std::string, std::string> kept;
    for (const auto& e : fs::directory_iterator(docs.dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("gamestore.json.bad", 0) == 0 && e.is_regular_file()) kept[name] = read(e.path());
    }
    EXPECT_EQ(kept, c.keptAside);
    c.more(*l);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The saves a frame asks for are one write of the record as it stands at the frame's end; what input
// asked for between frames is written before the next frame's work; suspend, exit and the app's end
// write at once, and a hold (the console's reset) writes what was asked before it and nothing after.
TEST(StoreSaves, AFramesSavesAreOneWriteOfItsLastState) {
    TempDocs docs;
    Launch l(docs.dir);
    l.start();
    LoadSave& saves = l.app.loadsave;
    const uint64_t before = saves.storeWrites();
    l.rt.advance(1000);
    EXPECT_EQ(saves.storeWrites(), before);  // nothing asked, nothing written
    for (double credits : {1.0, 2.0, 3.0}) {
        l.app.storeTable.setCredits(credits);
        l.app.saveStore();
    }
    EXPECT_EQ(l.saved()["credits"], 1000);  // not yet: the frame's work is not done
    l.rt.stepFrame();
    EXPECT_EQ(saves.storeWrites(), before + 1);
    EXPECT_EQ(l.saved()["credits"], 3);
    EXPECT_FALSE(saves.hasPending());
    auto sub = l.rt.frames().add([&](const engine::FrameEvent&) {
        l.app.storeTable.setCredits(l.app.storeTable.credits() + 1);
        l.app.saveStore();
        l.app.saveStore();
    });
    l.rt.stepFrame();
    EXPECT_EQ(saves.storeWrites(), before + 2);
    EXPECT_EQ(l.saved()["credits"], 4);  // before the next frame begins
    sub.reset();

    struct Leave {
        const char* name;
        std::function<void(Launch&)> act;
    };
    const Leave leaves[] = {{"suspend", [](Launch& x) { x.rt.suspend(); }},
                            {"exit", [](Launch& x) { x.rt.exit(); }}};
    for (const Leave& leave : leaves) {
        TempDocs d;
        Launch m(d.dir);
        m.start();
        m.app.storeTable.setCredits(77);
        m.app.saveStore();
        leave.act(m);
        EXPECT_EQ(m.saved()["credits"], 77) << leave.name;
    }
    {
        TempDocs d;
        {
            Launch m(d.dir);
            m.start();
            m.app.storeTable.setCredits(88);
            m.app.saveStore();
        }  // the app ends between frames
        EXPECT_EQ(Launch(d.dir).saved()["credits"], 88);
    }
    // A hold writes what was asked before it, and no later save, however pending, undoes it.
    l.app.storeTable.replace(Json::object());
    l.app.saveStore();
    l.app.loadsave.holdFile("gamestore.json");
    EXPECT_EQ(l.rt.files().readDocument("gamestore.json"), std::optional<std::string>("{}"));
    l.app.storeTable.setCredits(5);
    l.app.saveStore();
    l.rt.stepFrame();
    l.rt.exit();
    EXPECT_EQ(l.rt.files().readDocument("gamestore.json"), std::optional<std::string>("{}"));
}
