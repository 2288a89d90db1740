/*
 * Exercises the file layer on real temporary folders: which relative paths it accepts, how it
 * reads, writes, renames and removes documents, and what is left on disk when an operation fails.
 * Each test makes its own scratch folder, which is deleted with its object, so tests share no
 * files. Results are checked twice, through the return value and by listing the folder, because a
 * failed write must also leave no temporary file. The last test runs the changing operations
 * through a subclass that can refuse changes and counts those made.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>

#include "engine/platform/Files.h"

namespace {

namespace fs = std::filesystem;
using engine::ScratchFiles;

// Files left in the documents folder other than the named ones, e.g. stray temp files.
std::vector<std::string> listing(const fs::path& dir) {
    // Paths come back relative to the folder and sorted, since directory iteration has no fixed
    // order. Folders are left out, so an empty result can still mean that empty folders exist.
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CheckedRelativePath, AcceptsPlainRelativePathsOnly) {
    struct Case {
        const char* rel;
        bool ok;
    };
    const Case cases[] = {
        {"gamestore.json", true},
        {"machines/tarkel/odds.json", true},
        {"./images/../images/x.png", false},  // any ".." is refused, even one that stays inside
        {"../gamestore.json", false},
        {"a/../../etc/passwd", false},
        {"/etc/passwd", false},
        {"", false},
        {".", false},
        {"dir/", false},
        {"..", false},
        {"sounds/tap.ogg", true},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::checkedRelativePath(c.rel).has_value(), c.ok) << c.rel;
    // The explicit length keeps the zero byte inside the view. In the table above, a C string
    // would end at "a" and pass as a plain name.
    EXPECT_FALSE(engine::checkedRelativePath(std::string_view("a\0b", 3)));
}

TEST(Files, ReadsResourcesAndDocumentsAndRefusesEscapes) {
    ScratchFiles res;  // its documents folder doubles as a resources folder here
    std::ofstream(res.documentsDir() / "settings.json") << "{\"a\":1}";
    // Uses the first scratch folder as the resources root, while its own documents folder is a
    // separate, empty one.
    ScratchFiles files(res.documentsDir());

    EXPECT_TRUE(files.resourceExists("settings.json"));
    EXPECT_EQ(files.readResource("settings.json"), "{\"a\":1}");
    EXPECT_FALSE(files.resourceExists("missing.json"));
    EXPECT_FALSE(files.readResource("missing.json"));
    EXPECT_FALSE(files.readResource("."));  // a folder is not a file

    // When both scratch folders share a parent, this path leads to a file that exists, so the
    // refusal comes from the path check and not from a missing file.
    const std::string escape = "../" + res.documentsDir().filename().string() + "/settings.json";
    EXPECT_FALSE(files.readDocument(escape));
    EXPECT_FALSE(files.writeDocumentAtomic(escape, "x"));
    // An absolute path is refused even though it points into a folder that exists and can be
    // written.
    EXPECT_FALSE(files.writeDocumentAtomic((res.documentsDir() / "abs.json").string(), "x"));
    EXPECT_FALSE(files.documentPath("/etc/passwd"));
    EXPECT_EQ(files.readResource("settings.json"), "{\"a\":1}");
    EXPECT_TRUE(listing(files.documentsDir()).empty());
}

TEST(Files, WriteReadRenameRemove) {
    ScratchFiles files;
    EXPECT_FALSE(files.readDocument("gamestore.json"));
    ASSERT_TRUE(files.writeDocumentAtomic("gamestore.json", "{\"credits\":1000}"));
    ASSERT_TRUE(files.writeDocumentAtomic("gamestore.json", "{\"credits\":5}"));
    EXPECT_EQ(files.readDocument("gamestore.json"), "{\"credits\":5}");
    // The length is given because the data holds a zero byte, which would otherwise end the string
    // after four bytes. Nothing has made the "ads" folder yet, so the write has to create it.
    ASSERT_TRUE(files.writeDocumentAtomic("ads/house.png", std::string("\x89PNG\0\1", 6)));
    EXPECT_EQ(files.readDocument("ads/house.png")->size(), 6u);
    EXPECT_TRUE(files.writeDocumentAtomic("empty.txt", ""));
    // An empty document reads as an empty string, which is different from the empty optional that
    // a missing document gives.
    EXPECT_EQ(files.readDocument("empty.txt"), "");

    EXPECT_TRUE(files.renameDocument("gamestore.json", "backup.json"));
    EXPECT_FALSE(files.documentExists("gamestore.json"));
    EXPECT_EQ(files.readDocument("backup.json"), "{\"credits\":5}");
    // The earlier rename moved the file away, so there is no source any more.
    EXPECT_FALSE(files.renameDocument("gamestore.json", "other.json"));
    EXPECT_FALSE(files.renameDocument("backup.json", "../outside.json"));

    EXPECT_TRUE(files.removeDocument("backup.json"));
    EXPECT_FALSE(files.removeDocument("backup.json"));
    EXPECT_FALSE(files.removeDocument("ads"));  // folders are not documents
    EXPECT_EQ(listing(files.documentsDir()), (std::vector<std::string>{"ads/house.png", "empty.txt"}));
}

TEST(Files, AFailedWriteLeavesTheOldFileWholeAndNoTempBehind) {
    ScratchFiles files;
    const std::string old(4000, 'o');
    ASSERT_TRUE(files.writeDocumentAtomic("gamestore.json", old));

    // The kernel refuses to grow any file past 1 KB: the new text fails part-way through.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again afterwards. With SIGXFSZ ignored, a write past 1024 bytes returns an error instead of
    // ending the process.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, because the limit holds for the whole process and has
    // to be lifted before anything else writes a file.
    const bool wrote = files.writeDocumentAtomic("gamestore.json", std::string(8000, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(wrote);
    // The old text is 4000 bytes and the new one 8000. Finding all 4000 old bytes shows that the
    // failed write never touched the document itself.
    EXPECT_EQ(files.readDocument("gamestore.json"), old);
    EXPECT_EQ(listing(files.documentsDir()), (std::vector<std::string>{"gamestore.json"}));
}

TEST(Files, WriteOverAFolderFailsCleanly) {
    ScratchFiles files;
    fs::create_directories(files.documentsDir() / "gamestore.json");
    EXPECT_FALSE(files.writeDocumentAtomic("gamestore.json", "{}"));
    EXPECT_FALSE(files.readDocument("gamestore.json"));
    // The folder in the way is not listed, so an empty listing means that the failed write left no
    // temporary file.
    EXPECT_TRUE(listing(files.documentsDir()).empty());
}

// A read tells "nothing there" (a first run) from "there, but unreadable" (never a first run).
TEST(Files, ReadStatusTellsMissingFromFailed) {
    ScratchFiles files;
    const fs::path docs = files.documentsDir();
    ASSERT_TRUE(files.writeDocumentAtomic("gamestore.json", "{}"));
    fs::create_directories(docs / "folder.json");
    ASSERT_EQ(::mkfifo((docs / "pipe.json").c_str(), 0644), 0);
    // The link itself exists but its target does not, so following it finds nothing.
    fs::create_symlink(docs / "nowhere.json", docs / "dangling.json");
    struct Case {
        const char* rel;
        engine::ReadStatus status;
    };
    const Case cases[] = {
        {"gamestore.json", engine::ReadStatus::Read},
        {"missing.json", engine::ReadStatus::Missing},
        {"gamestore.json/inside.json", engine::ReadStatus::Missing},  // a file where a folder would be
        {"dangling.json", engine::ReadStatus::Missing},
        {"../escape.json", engine::ReadStatus::Missing},
        {"folder.json", engine::ReadStatus::Failed},
        {"pipe.json", engine::ReadStatus::Failed},  // and it does not wait for a writer
    };
    for (const auto& c : cases) EXPECT_EQ(files.readDocumentStatus(c.rel).status, c.status) << c.rel;
    EXPECT_EQ(files.readDocumentStatus("gamestore.json").text, "{}");
    // The plain read returns an empty optional for a failure as well as for a missing file; only
    // the status form tells them apart.
    EXPECT_FALSE(files.readDocument("folder.json"));
    if (::geteuid() != 0) {  // the superuser reads whatever the mode says
        ASSERT_TRUE(files.writeDocumentAtomic("locked.json", "{}"));
        fs::permissions(docs / "locked.json", fs::perms::none);
        EXPECT_EQ(files.readDocumentStatus("locked.json").status, engine::ReadStatus::Failed);
    }
    EXPECT_TRUE(files.documentNameTaken("folder.json"));
    // This asks about the name and not about what can be read there: the dangling link reads as
    // Missing above, yet its name is taken.
    EXPECT_TRUE(files.documentNameTaken("dangling.json"));
    EXPECT_FALSE(files.documentNameTaken("missing.json"));
}

// Where the plain write replaces an existing document, these forms fail if the target name is held
// by a file or a folder, and both sides keep their contents.
TEST(Files, NoReplaceFormsNeverLandOnAnything) {
    ScratchFiles files;
    const fs::path docs = files.documentsDir();
    ASSERT_TRUE(files.writeDocumentAtomic("a.json", "a"));
    ASSERT_TRUE(files.writeDocumentAtomic("b.json", "b"));
    fs::create_directories(docs / "dir.json");
    EXPECT_FALSE(files.renameDocumentNoReplace("a.json", "b.json"));
    EXPECT_FALSE(files.renameDocumentNoReplace("a.json", "dir.json"));
    EXPECT_FALSE(files.renameDocumentNoReplace("missing.json", "c.json"));
    EXPECT_EQ(files.readDocument("a.json"), "a");
    EXPECT_EQ(files.readDocument("b.json"), "b");
    EXPECT_TRUE(files.renameDocumentNoReplace("a.json", "c.json"));
    EXPECT_FALSE(files.documentExists("a.json"));
    EXPECT_EQ(files.readDocument("c.json"), "a");

    EXPECT_FALSE(files.writeDocumentNoReplace("b.json", "new"));
    EXPECT_FALSE(files.writeDocumentNoReplace("dir.json", "new"));
    EXPECT_EQ(files.readDocument("b.json"), "b");
    EXPECT_TRUE(files.writeDocumentNoReplace("d.json", "d"));
    EXPECT_EQ(files.readDocument("d.json"), "d");
    // "a.json" is gone because it became "c.json", and "dir.json" is absent because folders are
    // not listed.
    EXPECT_EQ(listing(docs), (std::vector<std::string>{"b.json", "c.json", "d.json"}));  // no temp left
}

TEST(Files, ScratchFolderGoesAwayWithIt) {
    fs::path dir;
    {
        // The inner block ends the object's life before the last check, and the folder goes with
        // it even though it holds a subfolder and a file.
        ScratchFiles files;
        dir = files.documentsDir();
        files.writeDocumentAtomic("a/b.json", "{}");
        EXPECT_TRUE(fs::exists(dir / "a/b.json"));
    }
    EXPECT_FALSE(fs::exists(dir));
}

// A documents folder kept elsewhere too (the browser's, in IndexedDB) sees each change once it is
// made, and a folder that cannot keep changes fails them as a full disk would, changing nothing.
class KeptFiles final : public engine::Files {
  public:
    // Works on a folder that someone else owns and has no resources folder, so the owner of the
    // folder has to outlive this object.
    explicit KeptFiles(const fs::path& dir) : Files({}, dir) {}
    bool writable = true;
    int changes = 0;

  protected:
    // The base class asks this before changing the folder; a false answer makes the operation
    // fail.
    bool documentsWritable() const override { return writable; }
    void documentsChanged() override { ++changes; }
};

// Eight operations run twice, once allowed and once refused. The change hook has to fire exactly
// once for an operation that succeeds and not at all for one that fails.
TEST(Files, AFolderKeptElsewhereSeesEachChangeAndRefusesWhatItCannotKeep) {
    using Op = std::function<bool(engine::Files&)>;
    struct Case {
        const char* what;
        Op op;
        bool changes;  // whether the operation changes the folder when it is allowed
    };
    const Case cases[] = {
        {"write", [](engine::Files& f) { return f.writeDocumentAtomic("new.json", "{}"); }, true},
        {"write over", [](engine::Files& f) { return f.writeDocumentAtomic("old.json", "{\"b\":2}"); }, true},
        {"write no-replace", [](engine::Files& f) { return f.writeDocumentNoReplace("new.json", "{}"); }, true},
        {"write no-replace over", [](engine::Files& f) { return f.writeDocumentNoReplace("old.json", "x"); },
         false},
        {"rename", [](engine::Files& f) { return f.renameDocument("old.json", "moved.json"); }, true},
        {"rename no-replace", [](engine::Files& f) { return f.renameDocumentNoReplace("old.json", "m.json"); },
         true},
        {"remove", [](engine::Files& f) { return f.removeDocument("old.json"); }, true},
        {"remove missing", [](engine::Files& f) { return f.removeDocument("none.json"); }, false},
    };
    for (const auto& c : cases) {
        for (const bool writable : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (writable ? "" : ", refused"));
            // A new folder for each run, since operations such as rename and remove use up
            // "old.json". It is declared before the object that borrows its folder and so is
            // destroyed after it.
            ScratchFiles scratch;
            // Written through the scratch object, so the change count of the object under test
            // still starts at 0.
            ASSERT_TRUE(scratch.writeDocumentAtomic("old.json", "{\"a\":1}"));
            KeptFiles files(scratch.documentsDir());
            files.writable = writable;
            const bool done = c.op(files);
            // Success needs both permission and something to change: "remove missing" fails even
            // when writable, while "write" succeeds only then.
            EXPECT_EQ(done, writable && c.changes);
            EXPECT_EQ(files.changes, done ? 1 : 0);
            if (!done) {
                EXPECT_EQ(listing(scratch.documentsDir()), std::vector<std::string>{"old.json"});
                EXPECT_EQ(files.readDocument("old.json"), std::optional<std::string>("{\"a\":1}"));
            }
        }
    }
}

}  // namespace
