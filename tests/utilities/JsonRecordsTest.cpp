// The record reader and the kept-aside names: the bounded one-pass parser against nlohmann's own on
// every text both accept, the nesting bound at its edge, and numbered names that never land on an
// earlier file (or a folder) in a real documents folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "utilities/JsonFiles.h"
#include "utilities/JsonKeyIndex.h"

using namespace slots;
namespace fs = std::filesystem;

namespace {

// One text for the parser and whether it should be accepted. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores, as GoogleTest requires.
struct ParseCase {
    const char* name;
    std::string text;
    bool decodes;
};
// The innermost empty list counts as a level: lists(3) is "[[[]]]".
std::string lists(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}
// Nests records around a plain 1, which adds no level of its own: records(2) is {"a":{"a":1}}.
std::string records(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"a\":";
    s += "1";
    return s + std::string(depth, '}');
}
// The bound is tried from both sides, for lists and records: kMaxJsonDepth levels pass and one
// more is refused. A repeated key keeps its first place and takes its last value, so a is 3 and
// still stands before b. The large integers are the limits of unsigned and signed 64 bits, while
// 1e999 is beyond a double, and the byte ff cannot occur in UTF-8.
const ParseCase kParseCases[] = {
    {"Record", R"({"credits": 1000, "stats": {"spins": 4}, "name": "Ann", "list": [1, 2.5, true, null]})",
     true},
    {"OrderKept", R"({"z": 1, "a": 2, "m": {"y": 1, "b": 2}})", true},
    {"RepeatedKeyFirstPlaceLastValue", R"({"a": 1, "b": 2, "a": 3, "c": {"x": 1, "x": {"y": 2}}})", true},
    {"Scalars", "42", true},
    {"BigUnsigned", R"({"u": 18446744073709551615, "f": 1e300, "n": -9223372036854775808})", true},
    {"Unicode", R"({"\u00e9t\u00e9": "caf\u00e9 \ud83d\ude00"})", true},
    {"ListsToTheBound", lists(kMaxJsonDepth), true},
    {"RecordsToTheBound", records(kMaxJsonDepth), true},
    {"ListsPastTheBound", lists(kMaxJsonDepth + 1), false},
    {"RecordsPastTheBound", records(kMaxJsonDepth + 1), false},
    {"FiftyThousandDeep", lists(50000), false},
    {"Torn", R"({"credits": 10)", false},
    {"TrailingText", R"({"a": 1} x)", false},
    {"Empty", "", false},
    {"NumberTooLarge", R"({"a": 1e999})", false},
    {"BrokenUtf8", "{\"a\": \"\xff\"}", false},
};
class ParseJson : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseJson, DecodesAsNlohmannDoesWithinTheBound) {
    const ParseCase& c = GetParam();
    const auto got = parseJson(c.text);
    ASSERT_EQ(got.has_value(), c.decodes);
    // A refused text ends here. The reference parser throws on malformed input, so it may be run
    // just on texts that were accepted.
    if (!got) return;
    const Json want = Json::parse(c.text);
    EXPECT_EQ(*got, want);
    EXPECT_EQ(got->dump(), want.dump());  // the same order, member by member
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseJson, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonKeyIndex, FindsEveryKeyAsTheObjectGrows) {
    Json j = Json::object();
    // Members are appended to the object inside the Json value, and the index is handed that same
    // object on every call.
    auto& object = j.get_ref<Json::object_t&>();
    JsonKeyIndex index;
    index.build(object);
    for (int i = 0; i < 5000; ++i) {
        appendMember(object, "key" + std::to_string(i), i);
        // The index does not see an append by itself: it must be told the new member's position,
        // here the last one, before the key is looked up.
        index.added(object, object.size() - 1);
    }
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(index.find(object, "key" + std::to_string(i)), static_cast<size_t>(i));
    EXPECT_FALSE(index.find(object, "key5000"));
    EXPECT_FALSE(index.find(object, ""));
    EXPECT_EQ(index.size(), 5000u);
}

// Reads the file's bytes as they are; binary mode prevents any change of line endings. A file that
// cannot be opened gives an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(KeepAside, EachRecordKeptUnderANameOfItsOwn) {
    engine::ScratchFiles files;
    const fs::path docs = files.documentsDir();
    // With .bad.1 taken by a folder, the names used must run .bad, .bad.2, .bad.3: a taken name is
    // skipped, whatever holds it.
    fs::create_directories(docs / "gamestore.json.bad.1");  // a folder holds one of the names
    for (const char* text : {"first", "second", "third"}) {
        // Written anew on each turn, because keepAside moves the file away and leaves its name
        // free.
        ASSERT_TRUE(files.writeDocumentAtomic("gamestore.json", text));
        EXPECT_TRUE(keepAside(files, "gamestore.json"));
    }
    EXPECT_FALSE(files.documentExists("gamestore.json"));
    EXPECT_EQ(read(docs / "gamestore.json.bad"), "first");
    EXPECT_TRUE(fs::is_directory(docs / "gamestore.json.bad.1"));
    EXPECT_EQ(read(docs / "gamestore.json.bad.2"), "second");
    EXPECT_EQ(read(docs / "gamestore.json.bad.3"), "third");
    EXPECT_FALSE(keepAside(files, "gamestore.json"));  // nothing left to keep

    ASSERT_TRUE(files.writeDocumentAtomic("gamestore.json", "fourth"));
    // The copy holds the text passed in, not what the file contains, and the call returns the name
    // it chose, here the next free number.
    EXPECT_EQ(keepCopyAside(files, "gamestore.json", "as it was"), "gamestore.json.bad.4");
    EXPECT_EQ(read(docs / "gamestore.json"), "fourth");  // a copy leaves the file in place
    EXPECT_EQ(read(docs / "gamestore.json.bad.4"), "as it was");
}

TEST(LoadTable, MissingUnreadableAndUndecodableAreToldApart) {
    engine::ScratchFiles files;
    EXPECT_EQ(loadTableChecked(files, "gamestore.json").kind, LoadedTable::Kind::Missing);
    // A folder under the record's name exists but cannot be read as a file. That is reported apart
    // from Missing, and nothing is moved aside.
    fs::create_directories(files.documentsDir() / "gamestore.json");  // there, but not readable as a file
    EXPECT_EQ(loadTableChecked(files, "gamestore.json").kind, LoadedTable::Kind::Unreadable);
    EXPECT_TRUE(fs::is_directory(files.documentsDir() / "gamestore.json"));  // left alone
    // The folder has to go first, as a file cannot be written over it.
    fs::remove(files.documentsDir() / "gamestore.json");
    // A hundred nested lists are well-formed JSON but deeper than the bound, so the file is
    // readable and still refused. It is then moved aside, and keptAs tells where.
    ASSERT_TRUE(files.writeDocumentAtomic("gamestore.json", lists(100)));
    const LoadedTable deep = loadTableChecked(files, "gamestore.json");
    EXPECT_EQ(deep.kind, LoadedTable::Kind::Undecodable);
    EXPECT_EQ(deep.keptAs, "gamestore.json.bad");
    ASSERT_TRUE(files.writeDocumentAtomic("gamestore.json", R"({"a": 1})"));
    const LoadedTable good = loadTableChecked(files, "gamestore.json");
    EXPECT_EQ(good.kind, LoadedTable::Kind::Decoded);
    // The raw text is returned along with the decoded result.
    EXPECT_EQ(good.text, R"({"a": 1})");
}

}  // namespace
