// The crash record as the next launch reads it: a whole record becomes the report it stands for,
// anything else is damaged; the file goes once a listener has handled the report, a damaged one at once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/platform/CrashGuard.h"

namespace {

using engine::parseCrashRecord;

TEST(CrashRecord, AWholeRecordBecomesTheReportOfThePreviousRun) {
    // The folders go, and a recursion's run of one frame is one line.
    const auto signal = parseCrashRecord(
        "slots crash record 1\nsignal 11 SIGSEGV\nafter 42\ntrace\n/opt/slots/slots(+0x1f00)[0x5555]\n"
        "/opt/slots/slots(+0x1e00)[0x5544]\n/opt/slots/slots(+0x1e00)[0x5544]\n/opt/slots/"
        "slots(+0x1e00)[0x5544]\n"
        "/lib/libc.so.6(__libc_start_main+0x80)[0x7f00]\n");
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->message, "fatal signal SIGSEGV (invalid memory access)");
    EXPECT_EQ(signal->stackTrace,
              "\nstack traceback (the previous run, ended after 42 s):\n\tslots(+0x1f00)[0x5555]"
              "\n\tslots(+0x1e00)[0x5544]\n\t(the frame above 2 more "
              "times)\n\tlibc.so.6(__libc_start_main+0x80)[0x7f00]");
    const auto error = parseCrashRecord("slots crash record 1\nerror\nafter 3\nmessage reel 9 of 5\ntrace\n");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "reel 9 of 5");
    EXPECT_EQ(error->stackTrace, "\nstack traceback (the previous run, ended by this error after 3 s):");
}

TEST(CrashRecord, ADamagedRecordIsNothing) {
    for (const char* text : {"", "slots crash record 2\nsignal 11 SIGSEGV\nafter 1\ntrace\n",
                             "slots crash record 1\n", "slots crash record 1\nsignal 11\nafter 1\ntrace\n",
                             "slots crash record 1\nsignal x SIGSEGV\nafter 1\ntrace\n",
                             "slots crash record 1\nsignal 11 sigsegv\nafter 1\ntrace\n",
                             "slots crash record 1\nsignal 11 SIGSEGV\nafter -1\ntrace\n",
                             "slots crash record 1\nsignal 11 SIGSEGV\nafter 1\n",
                             "slots crash record 1\nerror\nafter 1\ntrace\n",  // an error without its message
                             "slots crash record 1\nhang\nafter 1\ntrace\n", "\x89PNG\r\n\x1a\n"})
        EXPECT_FALSE(parseCrashRecord(text)) << text;
}

struct Fixture {
    engine::ScratchFiles files;
    engine::UnhandledErrors errors;
    std::vector<engine::UnhandledError> heard;
    bool handle = true;
    engine::Subscription sub = errors.addListener([this](const engine::UnhandledError& e) {
        heard.push_back(e);
        return handle;
    });
};

TEST(PreviousCrash, IsReportedOnceAndRemovedOnlyWhenHandled) {
    Fixture f;
    EXPECT_FALSE(engine::reportPreviousCrash(f.files, f.errors));  // no record: nothing heard
    EXPECT_TRUE(f.heard.empty());
    ASSERT_TRUE(f.files.writeDocumentAtomic(engine::kCrashFile,
                                            "slots crash record 1\nsignal 6 SIGABRT\nafter 0\ntrace\n"));
    f.handle = false;  // nobody sends it: kept for a later launch
    EXPECT_FALSE(engine::reportPreviousCrash(f.files, f.errors));
    EXPECT_TRUE(f.files.documentExists(engine::kCrashFile));
    f.handle = true;
    EXPECT_TRUE(engine::reportPreviousCrash(f.files, f.errors));
    EXPECT_FALSE(f.files.documentExists(engine::kCrashFile));
    EXPECT_FALSE(engine::reportPreviousCrash(f.files, f.errors));
    ASSERT_EQ(f.heard.size(), 2u);
    EXPECT_EQ(f.heard[1].message, "fatal signal SIGABRT (aborted)");
}

TEST(PreviousCrash, ADamagedOrHalfWrittenRecordIsRemovedUnheardAndAHugeOneReadOnlyInPart) {
    Fixture f;
    ASSERT_TRUE(f.files.writeDocumentAtomic(engine::kCrashFile, "slots crash record 1\nsignal"));
    ASSERT_TRUE(f.files.writeDocumentAtomic(std::string(engine::kCrashFile) + ".tmp", "slots crash"));
    EXPECT_FALSE(engine::reportPreviousCrash(f.files, f.errors));
    EXPECT_TRUE(f.heard.empty());
    EXPECT_FALSE(f.files.documentExists(engine::kCrashFile));
    EXPECT_FALSE(f.files.documentExists(std::string(engine::kCrashFile) + ".tmp"));
    // Frames past what a launch reads are left out; the record is still reported.
    std::string big = "slots crash record 1\nsignal 7 SIGBUS\nafter 9\ntrace\n";
    for (int n = 0; big.size() < 4 * engine::kCrashFileMaxBytes; ++n)
        big += "./slots(+0x" + std::to_string(n) + ")[0x5555]\n";
    ASSERT_TRUE(f.files.writeDocumentAtomic(engine::kCrashFile, big));
    EXPECT_TRUE(engine::reportPreviousCrash(f.files, f.errors));
    ASSERT_EQ(f.heard.size(), 1u);
    EXPECT_EQ(f.heard[0].message, "fatal signal SIGBUS (bus error)");
    EXPECT_LT(f.heard[0].stackTrace.size(), 2000u);  // a report small enough to go as a URL
}

}  // namespace
