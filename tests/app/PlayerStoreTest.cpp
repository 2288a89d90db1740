#include <gtest/gtest.h>

#include "app/PlayerStore.h"

using namespace slots;

TEST(PlayerStore, WrongTypesReadAsAbsentAndTakeDefaults) {
    PlayerStore s(Json::parse(R"({"credits": "lots", "soundeffects": "no", "stats": 7, "level": 3,
                                  "diamonds": {"totalDiamonds": "x"}, "custom": [1, 2]})"));
    EXPECT_FALSE(s.number("credits"));
    EXPECT_FALSE(s.boolean("soundeffects"));
    EXPECT_FALSE(s.number("stats.spins"));
    EXPECT_EQ(s.level(), 3);
    engine::Random r(1);
    s.fillDefaults(100, r);
    EXPECT_EQ(s.credits(), 1000);
    EXPECT_TRUE(s.soundEffects());
    EXPECT_EQ(s.number("stats.spins"), 0);
    EXPECT_EQ(s.number("diamonds.totalDiamonds"), 0);
    EXPECT_EQ(s.level(), 3);                      // usable values stay
    EXPECT_EQ(s.json()["custom"], Json({1, 2}));  // fields we do not know survive
    EXPECT_EQ(PlayerStore(Json::array()).json(), Json::object());
}

TEST(PlayerStore, WholeNumbersStayWholeAndNestedSetsCreateTheirRecord) {
    PlayerStore s;
    s.set("credits", 1500.0);
    s.set("stats.spins", 3.0);
    s.set("diamonds.doubleTime", 1.5);
    EXPECT_EQ(s.json().dump(), R"({"credits":1500,"stats":{"spins":3},"diamonds":{"doubleTime":1.5}})");
    s.erase("stats.spins");
    EXPECT_FALSE(s.has("stats.spins"));
}
