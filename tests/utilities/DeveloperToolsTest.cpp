// The on-screen log, the memory meter and the console's lines from the machine files and the store.
#include <gtest/gtest.h>

#include <ctime>

#include "engine/display/Text.h"
#include "engine/runtime/Runtime.h"
#include "scenes/Debugger.h"
#include "utilities/MemoryMeter.h"
#include "utilities/OnScreenPrint.h"

namespace {

using slots::Json;

// The epoch second whose local time of day is hh:mm:ss on 2026-01-01, in whatever zone the test runs.
int64_t localMoment(int hh, int mm, int ss) {
    // tm counts years from 1900 and months from 0, so 126 and 0 mean January 2026. An isdst of -1
    // leaves the question of summer time to mktime, which keeps the result right in any zone.
    std::tm t{};
    t.tm_year = 126, t.tm_mon = 0, t.tm_mday = 1, t.tm_hour = hh, t.tm_min = mm, t.tm_sec = ss,
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

TEST(OnScreenPrint, StampsWithTheTwelveHourClockNewestFirstAndSkipsEmptyTexts) {
    // The log reads its clock through this reference, so assigning `now` later in the test changes
    // the stamps of later lines. Here 14:05:09 must come out as 02:05:09.
    int64_t now = localMoment(14, 5, 9);
    slots::OnScreenPrint log([&now] { return now; });
    log.add("spin");
    ASSERT_EQ(log.getPrintStatements().size(), 1u);
    EXPECT_EQ(log.getPrintStatements().front(), "02:05:09 : spin");
    // An empty string and no value at all are both dropped without a stamp, so the count stays at
    // one.
    log.add(std::string());
    log.add(std::nullopt);
    EXPECT_EQ(log.getPrintStatements().size(), 1u);
    struct Case {
        int hh;
        const char* stamp;
    };
    // These are the edges of the twelve-hour clock: hours 0 and 12 both read 12, hour 9 keeps its
    // leading zero, and 23 becomes 11.
    for (Case c : {Case{0, "12:00:00 : x"}, Case{12, "12:00:00 : x"}, Case{9, "09:00:00 : x"},
                   Case{23, "11:00:00 : x"}}) {
        now = localMoment(c.hh, 0, 0);
        log.add("x");
        EXPECT_EQ(log.getPrintStatements().front(), c.stamp) << c.hh;
    }
    // The first line has moved to the back with its old stamp, since a stamp is fixed when the
    // line is added and not worked out again from the clock.
    EXPECT_EQ(log.getPrintStatements().back(), "02:05:09 : spin");
}

TEST(OnScreenPrint, ALongRunKeepsOnlyTheNewestLines) {
    // The second argument caps the list at three lines, so the fourth add pushes out "a" and
    // leaves d, c, b. Only the line endings are compared, because the stamp of epoch second 0
    // depends on the local zone.
    slots::OnScreenPrint log([] { return int64_t{0}; }, 3);
    for (auto t : {"a", "b", "c", "d"}) log.add(t);
    ASSERT_EQ(log.getPrintStatements().size(), 3u);
    EXPECT_TRUE(log.getPrintStatements().front().ends_with(" : d"));
    EXPECT_TRUE(log.getPrintStatements().back().ends_with(" : b"));
}

TEST(MemoryMeter, ReadsZeroOfTenUntilTheFirstUpdateThenTheTextureMemory) {
    engine::Runtime rt;
    // The meter divides by a million, not by 1024 twice: 12345678 bytes must read as 12.345678 mb.
    rt.device().setTextureMemoryUsed(12345678);
    slots::MemoryMeter meter(rt);
    meter.startFPS(1000);
    ASSERT_NE(meter.text(), nullptr);
    EXPECT_EQ(meter.text()->text(), "0/10");
    // The interval is 1000 ms. At 990 no update is due and the placeholder stays; 20 ms more reach
    // 1010 and the first reading appears.
    rt.advance(990);
    EXPECT_EQ(meter.text()->text(), "0/10");
    rt.advance(20);
    EXPECT_EQ(meter.text()->text(), "Mem: 12.345678 mb");
    // Brought to the front of the screen at each update.
    engine::newGroup(rt.systemLayer());
    // The group just added lies above the meter. One more interval must bring an update that makes
    // the meter the last child, which is the one drawn on top.
    rt.advance(1000);
    EXPECT_EQ(&rt.systemLayer().child(rt.systemLayer().numChildren() - 1), meter.layer());
    EXPECT_EQ(slots::memoryText(0), "Mem: 0 mb");
}

TEST(DebuggerLines, PayoutsOddsAndCounts) {
    // The third icon is both bonus and scatter and counts under each heading, which gives 1 bonus
    // and 2 scatters from four icons.
    const Json reel = Json::parse(R"({"reelIcons": [
        {"odds": 500}, {"odds": 20, "isWild": true}, {"odds": 10, "isBonus": true, "isScatter": true},
        {"odds": 7, "isScatter": true}]})");
    // The rows mix plain numbers, a string and a nested array, as a hand-edited machine file
    // might: numbers get thousands separators, the string is printed as it is, and the nested
    // array is joined with spaces.
    Json combos = Json::parse(R"({"paylines": [[1], [2], [3]], "winAmounts": [
        [0, 1500, 2000000], [0, "x", [5, "y", 1000]], [1, 2], [3, 4]]})");
    // Eight more rows make twelve in all, more than the four icons. The payout lines follow the
    // rows, so they run from index 8 to index 19 and reach a two-digit reel number.
    for (int i = 0; i < 8; ++i) combos["winAmounts"].push_back(Json::array({0}));
    const Json machine = Json::parse(R"({"reels": {"scatterIconsNeeded": 3, "miniGameAfterXSpins": 100}})");
    const auto lines = slots::debugger::debugInfoLines(reel, machine, combos);
    std::vector<std::string> texts;
    for (const auto& l : lines) texts.push_back(l.text);
    ASSERT_GE(texts.size(), 20u);
    EXPECT_EQ(texts[0], "Total Paylines: 3");
    EXPECT_EQ(texts[1], "Total Reel Icons: 4");
    EXPECT_EQ(texts[2], "- Bonus Icons: 1");
    EXPECT_EQ(texts[3], "- Wild Icons: 1");
    EXPECT_EQ(texts[4], "- Scatter Icons: 2");
    EXPECT_EQ(texts[5], "Scatter Icons Needed for Respins: 3");
    EXPECT_EQ(texts[6], "Minigame After X Spins: 100");
    EXPECT_EQ(lines[6].color, slots::debugger::kWhite);
    EXPECT_EQ(texts[7], "Payouts: (tap on reel num to see it)");
    EXPECT_EQ(texts[8], "- Reel 01:  0, 1,500, 2,000,000");
    EXPECT_EQ(texts[9], "- Reel 02:  0,  x , 5 y 1,000 | ~~~WILD ICON~~~");
    EXPECT_EQ(texts[10], "- Reel 03:  1, 2 | ~~~BONUS ICON~~~");  // bonus before scatter
    EXPECT_EQ(texts[11], "- Reel 04:  3, 4 | ~~~SCATTER ICON~~~");
    EXPECT_EQ(texts[19], "- Reel 12:  0");
    EXPECT_EQ(lines[8].color, slots::debugger::kWhite);
    // Line colours alternate, with the second reel grey here and again among the odds at index 22.
    // The icon field holds the reel number counted from 1, so index 9 carries 2.
    EXPECT_EQ(lines[9].color, slots::debugger::kGrey);
    EXPECT_EQ(lines[9].icon, 2);
    // The odds heading comes right after the payouts: eight lines before them plus twelve rows put
    // it at index 20.
    EXPECT_EQ(texts[20], "Reel Odds: (tap on reel num to see it)");
    EXPECT_EQ(texts[21], "- Reel 01 Odds:  500");
    EXPECT_EQ(lines[22].color, slots::debugger::kGrey);
    EXPECT_EQ(slots::debugger::twoDigitIndex(3), "03");
    EXPECT_EQ(slots::debugger::twoDigitIndex(12), "12");
    // Wrong types count as nothing, never a crash.
    EXPECT_EQ(slots::debugger::debugInfoLines(Json("x"), Json::array(), Json(3))[0].text,
              "Total Paylines: 0");
}

TEST(DebuggerLines, StoreRecordsTimersAndTrue) {
    // The timers below are offsets from this moment: 90 s ahead reads 1.50 minutes, 600 s behind
    // is held at 0, 10800 s ahead reads 3.00 hours and 1800 s ahead 0.50 hours.
    const int64_t now = 1767225600;
    const Json store = Json::parse(R"({"username": "Ann", "soundeffects": true, "doubleCredits": 1767225690,
        "vunglePopupTimer": 1767225000, "bonusTimer": 1767236400, "bonusWaitTime": 1767227400,
        "stats": {"spins": 4, "on": true}})");
    const auto lines = slots::debugger::storeLines(store, now);
    // Seven top-level entries give a line each, the nested record's being its heading, and its two
    // members add two more: nine.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].text, "username:  Ann");
    EXPECT_EQ(lines[1].text, "soundeffects:  true");
    EXPECT_EQ(lines[1].color, slots::debugger::kGreen);
    EXPECT_EQ(lines[2].text, "doubleCredits:  1767225690 (1.50 Minutes Remaining)");
    EXPECT_EQ(lines[3].text, "vunglePopupTimer:  1767225000 (0 Minutes Remaining)");
    EXPECT_EQ(lines[3].color, slots::debugger::kGrey);
    EXPECT_EQ(lines[4].text, "bonusTimer:  1767236400 (3.00 Hours)");
    EXPECT_EQ(lines[5].text, "bonusWaitTime:  1767227400 (0.50 Hours)");
    EXPECT_EQ(lines[6].text, "stats:");
    // "spins" comes before "on" because members keep the order they were written in; sorted keys
    // would swap these two lines.
    EXPECT_EQ(lines[7].text, "spins  :  4");
    EXPECT_TRUE(lines[7].indented);
    EXPECT_EQ(lines[8].color, slots::debugger::kGreen);
}

}  // namespace
