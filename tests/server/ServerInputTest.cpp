// The server's own parsing and checks, below HTTP.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ServerFixture.h"
#include "server/Input.h"
#include "server/MachineConfigs.h"
#include "server/Periods.h"

namespace {

using namespace slots_server;
using server_test::utc;
using std::chrono::sys_days;
using std::chrono::year;

TEST(ServerForm, TheGamesBodyWithItsLeadingAmpersandDecodesFieldByField) {
    // The input holds the awkward cases together: '+' becomes a space, %26 and %3D become '&' and
    // '=' without splitting the field, the doubled '&&' adds no entry, and a name gives an empty
    // value both with '=' and without it.
    const auto f =
        parseForm("&deviceID=abc&score=12&username=A+%26+B%3D1&&userData=%7B%22level%22%3A2%7D&empty=&bare");
    EXPECT_EQ(f, (std::map<std::string, std::string>{{"deviceID", "abc"},
                                                     {"score", "12"},
                                                     {"username", "A & B=1"},
                                                     {"userData", R"({"level":2})"},
                                                     {"empty", ""},
                                                     {"bare", ""}}));
    EXPECT_TRUE(parseForm("").empty());
    // Refused in turn: digits that are not hexadecimal, a '%' with nothing after it, and a
    // repeated name, where neither value is silently preferred.
    EXPECT_THROW(parseForm("&a=%zz"), Rejected);
    EXPECT_THROW(parseForm("&a=%"), Rejected);
    EXPECT_THROW(parseForm("&a=1&a=2"), Rejected);
}

TEST(ServerForm, UsernamesMustBeTextWithoutControlCharacters) {
    EXPECT_EQ(checkUsername("Zoë 🎰 & co"), "Zoë 🎰 & co");
    EXPECT_EQ(checkUsername(""), "");
    // In order: an overlong form of '/', a surrogate (U+D800), a code point past U+10FFFF, a
    // three-byte character cut after two bytes, a tab and DEL.
    for (const char* bad :
         {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "abc\xE2\x82", "tab\there", "\x7F"})
        EXPECT_THROW(checkUsername(bad), Rejected) << bad;
}

// Both times are seconds since 1970 in UTC; start is the expected beginning of the period that
// contains now.
struct PeriodCase {
    Board board;
    int64_t now, start;
};

TEST(ServerPeriods, EachDatedBoardStartsAtItsUtcBoundary) {
    const sys_days wed{year(2026) / 3 / 4}, mon{year(2026) / 3 / 2}, sun{year(2026) / 3 / 8};
    // A period includes its first second and runs through 23:59:59 of its last day. Weeks begin on
    // Monday, even across a year: Friday 2027-01-01 belongs to the week of 2026-12-28. The
    // all-time board starts at 0.
    const PeriodCase cases[] = {
        {Board::daily, utc(wed, 12), utc(wed)},
        {Board::daily, utc(wed, 23, 59, 59), utc(wed)},
        {Board::daily, utc(wed), utc(wed)},
        {Board::weekly, utc(wed, 12), utc(mon)},
        {Board::weekly, utc(mon), utc(mon)},
        {Board::weekly, utc(sun, 23, 59, 59), utc(mon)},
        {Board::weekly, utc(sys_days{year(2027) / 1 / 1}), utc(sys_days{year(2026) / 12 / 28})},
        {Board::monthly, utc(wed, 12), utc(sys_days{year(2026) / 3 / 1})},
        {Board::monthly, utc(sys_days{year(2028) / 2 / 29}, 23), utc(sys_days{year(2028) / 2 / 1})},
        {Board::monthly, utc(sys_days{year(2026) / 12 / 31}, 23, 59, 59), utc(sys_days{year(2026) / 12 / 1})},
        {Board::alltime, utc(wed, 12), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(periodStart(c.board, c.now), c.start) << boardName(c.board) << " " << c.now;
}

TEST(ServerLogs, DeviceIdsAreShortenedAndScoresAreNot) {
    // Four characters of the id stay, and the rest becomes "..."; a closing slash is kept, and its
    // absence makes no difference.
    EXPECT_EQ(redactedPath("/get/slots/restore/0123456789abcdef/"), "/get/slots/restore/0123.../");
    EXPECT_EQ(redactedPath("/get/slots/webviewsupport/0123456789abcdef"),
              "/get/slots/webviewsupport/0123...");
    // This number is as long as an id might be, so the route decides what is shortened, not the
    // length.
    EXPECT_EQ(redactedPath("/get/slots/currentrank/123456789/"), "/get/slots/currentrank/123456789/");
    EXPECT_EQ(redactedPath("/post/slots/score/"), "/post/slots/score/");
}

TEST(ServerMachineConfigs, MistakesTheGameWouldActOnStopTheServerAtStart) {
    // Each text is valid JSON, so the refusal comes from fromJson. A typing slip here would raise
    // the parser's own exception, which is not a std::runtime_error, and fail the test instead of
    // passing unnoticed.
    for (const char* bad :
         {R"([])", R"({"slots": []})", R"({"Slots App": {}})", R"({"slots": {"forceUpdate": 0}})",
          R"({"slots": {"forceUpdate": "no"}})", R"({"slots": {"promoteApps": "x"}})",
          R"({"slots": {"promoteApps": {"packageID": 5}}})", R"({"slots": {"ads": []}})",
          R"({"slots": {"ads": {"primaryAccount": {"banner": {"admob": 101}}}}})",
          R"({"slots": {"ads": {"primaryAccount": {"video": {"vungle": 12.5}}}}})"})
        EXPECT_THROW(MachineConfigs::fromJson(nlohmann::json::parse(bad)), std::runtime_error) << bad;
    // The accepted side of the same rules: null passes for forceUpdate where 0 does not, an
    // unknown key is tolerated, and 0 is allowed for admob where 101 is refused.
    EXPECT_NO_THROW(MachineConfigs::fromJson(nlohmann::json::parse(
        R"({"slots": {"forceUpdate": null, "extra": [1, 2], "ads": {"primaryAccount": {"banner": {"admob": 0}}}}})")));
}

TEST(ServerMachineConfigs, TheExampleFileLoads) {
    const auto m = MachineConfigs::fromFile(SLOTS_SOURCE_DIR "/server/machineconfigs.example.json");
    // An assertion that ends the test, since the next line dereferences the pointer.
    ASSERT_NE(m.configFor("slots"), nullptr);
    EXPECT_EQ((*m.configFor("slots"))["forceUpdate"], false);
    EXPECT_FALSE(m.knowsApp("other"));
    EXPECT_THROW(MachineConfigs::fromFile("/nonexistent/machineconfigs.json"), std::runtime_error);
}

}  // namespace
