/*
 * Checks how a slot machine's JSON becomes a typed description. describeMachine takes three JSON
 * values and reads them member by member, using a default where one is missing or has the wrong
 * type. describeTextFields and describeButtons turn lists of placed records into items, and their
 * complete flag tells whether the list was read to its end.
 */
#include <gtest/gtest.h>

#include "machine/MachineDescription.h"

using slots::Json;

namespace {

TEST(MachineDescription, MissingOrWrongTypedMembersReadAsTheirDefaults) {
    const slots::MachineDescription defaults;
    // Null, an empty object and an object full of wrong types must all give the same result. Types
    // are not converted: the number 1 is not true for allowInstantStop, and a list holding 3 is
    // not the number 3.
    for (const Json& machine :
         {Json(), Json::object(), Json::parse(R"({"reels": {"spinLength": "fast", "scatterIconsNeeded": [3],
                                    "allowInstantStop": 1}, "payoutMode": 2, "diamonds": [], "betAmounts": [5, 10],
                                    "minigames": "wheel", "other": {"paylineStrokeWidth": null}})")}) {
        // The other two inputs are wrong in every round: a text for reelHeight leaves 420, and a
        // text where the colour list belongs leaves no colours.
        const auto d = slots::describeMachine(machine, Json::parse(R"({"data": {"reelHeight": "tall"}})"),
                                              Json::parse(R"({"paylineColors": "red"})"));
        EXPECT_EQ(d.reels.spinLength, defaults.reels.spinLength) << machine;
        // Spelled out as a number, so changing this default in the struct makes the test fail.
        EXPECT_EQ(d.reels.lengthBetweenReelsStop, 250);
        EXPECT_EQ(d.reels.scatterIconsNeeded, 0);
        EXPECT_EQ(d.reels.freeSpinsFromScatters, 10);
        EXPECT_FALSE(d.reels.allowInstantStop);
        EXPECT_EQ(d.payoutMode, "count");
        EXPECT_FALSE(d.diamondsEnabled);
        EXPECT_TRUE(d.betAmounts.values.empty());
        EXPECT_TRUE(d.minigames.empty());
        EXPECT_EQ(d.paylineStrokeWidth, 5);
        EXPECT_EQ(d.window.reelHeight, 420);
        EXPECT_EQ(d.window.reelWidth, 132);
        EXPECT_TRUE(d.paylineColors.empty());
        EXPECT_EQ(d.reelX(1), 0);  // no columns: every x is 0, never out of bounds
    }
}

TEST(MachineDescription, ReadsWhatTheFilesSayKeepingTheLadderAndColoursInPlace) {
    // An unreadable list entry keeps its slot, so the entries after it keep their index. "ten"
    // leaves an empty value between 5 and 25, the minigame 7 becomes an empty string, and the
    // unknown colour and the 3 become empty colours.
    const auto d = slots::describeMachine(
        Json::parse(R"({"reels": {"spinLength": 900, "scatterIconsNeeded": 3, "throbWinningPayline": true},
                        "payoutMode": "show", "diamonds": {"enabled": true},
                        "betAmounts": {"values": [5, "ten", 25], "levelsNeededToNextBet": 4},
                        "minigames": ["wheel", 7]})"),
        Json::parse(R"({"data": {"reelHeight": 450, "speed": 50}, "reelData": [{"reelXPosition": 96}, {}]})"),
        Json::parse(R"({"paylineColors": ["red", "no such colour", 3]})"));
    EXPECT_EQ(d.reels.spinLength, 900);
    EXPECT_EQ(d.reels.scatterIconsNeeded, 3);
    EXPECT_TRUE(d.reels.throbWinningPayline);
    EXPECT_EQ(d.payoutMode, "show");
    EXPECT_TRUE(d.diamondsEnabled);
    ASSERT_EQ(d.betAmounts.values.size(), 3u);
    EXPECT_EQ(d.betAmounts.values[0], 5);
    EXPECT_FALSE(d.betAmounts.values[1]);  // kept in its place, never picked
    EXPECT_EQ(d.betAmounts.levelsNeededToNextBet, 4);
    EXPECT_EQ(d.minigames, (std::vector<std::string>{"wheel", ""}));
    EXPECT_EQ(d.window.reelHeight, 450);
    EXPECT_EQ(d.window.speed, 50);
    // Columns count from 1. The second one is there but has no reelXPosition, so it reads as 0,
    // just like a missing column.
    EXPECT_EQ(d.reelX(1), 96);
    EXPECT_EQ(d.reelX(2), 0);
    ASSERT_EQ(d.paylineColors.size(), 3u);
    EXPECT_TRUE(d.paylineColors[0]);
    EXPECT_FALSE(d.paylineColors[1]);
    EXPECT_FALSE(d.paylineColors[2]);
}

TEST(MachineDescription, PlacedRecordsSkipDisabledOnesAndStopAtTheFirstWithoutItsNumbers) {
    // Only the first record becomes a text field. The disabled one is passed over even though it
    // has no numbers; the third has a text for x, which ends the reading, so the good record after
    // it is never reached.
    const std::vector<Json> records = {
        Json::parse(
            R"({"enabled": true, "id": "creditsText", "x": 10, "y": 20, "size": 30, "color": [255, 0, 0]})"),
        Json::parse(R"({"enabled": false, "id": "off"})"),
        Json::parse(R"({"enabled": true, "id": "broken", "x": "left", "y": 1, "size": 1})"),
        Json::parse(R"({"enabled": true, "id": "after", "x": 1, "y": 1, "size": 1})")};
    const auto fields = slots::describeTextFields(records, true, "Bebas Neue");
    ASSERT_EQ(fields.items.size(), 1u);
    EXPECT_FALSE(fields.complete);
    EXPECT_EQ(fields.items[0].id, "creditsText");
    // The record names no font, so it gets the one passed in.
    EXPECT_EQ(fields.items[0].font, "Bebas Neue");
    // Colour parts stay in the file's 0 to 255 range and are not scaled to 0 to 1.
    EXPECT_EQ(fields.items[0].color, (std::array<float, 3>{255, 0, 0}));
    // Without the broken record the list is read to its end. Skipping a disabled record does not
    // make it incomplete.
    const auto buttons = slots::describeButtons({records[0], records[1], records[3]}, true);
    EXPECT_EQ(buttons.items.size(), 2u);
    EXPECT_TRUE(buttons.complete);
}

}  // namespace
