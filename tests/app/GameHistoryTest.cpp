// The game history's file: whatever the documents folder holds, start-up reads what it can, keeps a
// damaged file aside and starts a new one; rounds are kept newest first, a hundred at most, and
// written whole at the frame's end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/App.h"
#include "scenes/HistoryScreen.h"

namespace {

namespace fs = std::filesystem;
using slots::Json;

// A documents folder of the test's own. The process id keeps test processes running side by side
// apart, and the counter keeps apart the folders made within one process.
struct Docs {
    fs::path dir = fs::temp_directory_path() /
                   ("slots-history-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    Docs() {
        // A folder of the same name may be left from a run that ended before its destructor, as
        // process ids come round again; its files would pass for this test's.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Docs() { fs::remove_all(dir); }
    static int& counter() {
        static int n = 0;
        return n;
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller goes on.
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
    // Never throws on a bad file: a missing one reads as null, and one that does not parse as a
    // discarded value. Neither is an object, so callers test is_object() before they look inside.
    Json read(const std::string& name) const {
        std::ifstream in(dir / name);
        return in ? Json::parse(in, nullptr, false) : Json();
    }
};

struct FileCase {
    const char* name;
    const char* text;  // nullptr: no file
    size_t rounds;     // what start-up keeps
    bool keptAside;    // the file was moved to history.json.bad
};

class HistoryFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(HistoryFile, StartUpKeepsWhatItCanAndTheNextRoundIsSaved) {
    const FileCase& c = GetParam();
    // Declared first and so destroyed last: the folder outlives the objects that work on it.
    Docs docs;
    // A null text and an empty one are different cases: with null there is no file and nothing to
    // keep aside, while an empty file counts as damaged.
    if (c.text) docs.write("history.json", c.text);
    engine::Files files(SLOTS_RESOURCES_DIR, docs.dir);
    slots::LoadSave loadsave(files);
    slots::GameLog log;
    slots::GameHistory history;
    history.load(loadsave, files, log);
    EXPECT_EQ(history.rounds().size(), c.rounds);
    EXPECT_EQ(fs::exists(docs.dir / "history.json.bad"), c.keptAside);
    // Only an exception can fail here; the lines it returns are not looked at.
    for (const Json& r : history.rounds()) (void)slots::HistoryScreen::describe(r);  // no type stops it
    history.add(Json{{"id", 50}, {"bet", 5}, {"paid", 25}});
    // Until the flush the file is either absent or still the old one. With the stray entries the
    // old list has 5 items, not the 3 expected after the save.
    EXPECT_FALSE(docs.read("history.json").is_object() &&
                 docs.read("history.json")["rounds"].size() == c.rounds + 1)
        << "written before the frame's end";
    loadsave.flush();
    const Json saved = docs.read("history.json");
    ASSERT_TRUE(saved.is_object());
    // Entries dropped at loading do not come back: of the 5 stray ones 2 stay, and the new round
    // makes 3.
    ASSERT_EQ(saved["rounds"].size(), c.rounds + 1);
    EXPECT_EQ(saved["rounds"][0]["id"], 50);
}

const FileCase kFiles[] = {
    {"Missing", nullptr, 0, false},
    {"NotJson", "{\"rounds\": [", 0, true},
    {"NotARecord", "[1, 2, 3]", 0, true},
    {"RoundsNotAList", "{\"rounds\": 5}", 0, true},
    {"StrayEntriesLeftOut", "{\"rounds\": [1, \"x\", null, {\"id\": 3}, {\"id\": 2}]}", 2, false},
    {"WrongTypesInARound",
     "{\"rounds\": [{\"id\": \"x\", \"time\": [], \"bet\": {}, \"spins\": \"no\", \"minigames\": [true, 5],"
     " \"levelUps\": 7, \"paid\": \"lots\", \"recovered\": 1}]}",
     1, false},
    {"Empty", "", 0, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, HistoryFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(History, KeepsTheHundredNewestFirstBesideTheStore) {
    Docs docs;
    engine::Files files(SLOTS_RESOURCES_DIR, docs.dir);
    slots::LoadSave loadsave(files);
    slots::GameLog log;
    slots::GameHistory history;
    history.load(loadsave, files, log);
    slots::PlayerStore store;
    // 150 rounds against a limit of 100 push out ids 1 to 50, so the list runs from 150 down to
    // 51.
    for (int id = 1; id <= 150; ++id) {
        store.set("round", Json{{"id", id}});
        loadsave.saveTable(store, "gamestore.json");
        history.add(Json{{"id", id}});
        loadsave.saveTable(store, "gamestore.json");  // asked for again: still one write of the store
        loadsave.flush();
        ASSERT_EQ(docs.read("gamestore.json")["round"]["id"], id);
    }
    const Json saved = docs.read("history.json");
    ASSERT_EQ(saved["rounds"].size(), slots::GameHistory::kMaxRounds);
    EXPECT_EQ(saved["rounds"].front()["id"], 150);
    EXPECT_EQ(saved["rounds"].back()["id"], 51);
    EXPECT_EQ(history.newestId(), 150);
}

TEST(History, ARoundReadsAsThePlayerSeesIt) {
    const auto l = slots::HistoryScreen::describe(Json{{"id", 1234},
                                                       {"bet", 2500},
                                                       {"spins", {10, 0, 1250, 40}},
                                                       {"freeSpins", 3},
                                                       {"freeSpinTotal", 1290},
                                                       {"minigames", {5000}},
                                                       {"levelUps", {6, 7}},
                                                       {"paid", 7540},
                                                       {"recovered", true}});
    EXPECT_EQ(l.title, "Round 1,234");
    EXPECT_EQ(l.bet, "Bet 2,500  \u00b7  Spin paid 10");
    // The first of the spins is the paid one, shown in the bet line; the other three are the free
    // spins, and 0 + 1,250 + 40 makes the 1,290.
    EXPECT_EQ(l.spins, "3 free spins paid 1,290: 0, 1,250, 40");
    EXPECT_EQ(l.bonus, "Minigame 5,000  \u00b7  Level up: 6, 7");
    EXPECT_EQ(l.paid, "+7,540");
    EXPECT_TRUE(l.recovered);
}

}  // namespace
