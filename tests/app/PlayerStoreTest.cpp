/*
 * Checks PlayerStore, the JSON record of the player's progress, with no app or disk around it.
 * Cases start from a parsed or empty record, change it through set, erase or fillDefaults, and
 * compare typed reads or the dumped text. Two checks stay apart: set refuses values that could not
 * be written and read back, while fillDefaults brings loaded values into the ranges of
 * store::rangeOf and lists what it changed in a FillReport. A dotted key means a field inside a
 * sub-record, except in the whole-name calls.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "app/PlayerStore.h"
#include "utilities/JsonFiles.h"

using namespace slots;

// Readers return nothing for a value of the wrong type, and fillDefaults then replaces it. Here
// stats is the number 7, so stats.spins cannot be found until the fill puts a record there.
TEST(PlayerStore, WrongTypesReadAsAbsentAndTakeDefaults) {
    PlayerStore s(Json::parse(R"({"credits": "lots", "soundeffects": "no", "stats": 7, "level": 3,
                                  "diamonds": {"totalDiamonds": "x"}, "custom": [1, 2]})"));
    EXPECT_FALSE(s.number("credits"));
    EXPECT_FALSE(s.boolean("soundeffects"));
    EXPECT_FALSE(s.number("stats.spins"));
    EXPECT_EQ(s.level(), 3);
    engine::Random r(1);
    // The first argument is the current time in seconds, from which the end times are filled in;
    // the seeded generator makes the run repeatable.
    s.fillDefaults(100, r);
    EXPECT_EQ(s.credits(), 1000);
    EXPECT_TRUE(s.soundEffects());
    EXPECT_EQ(s.number("stats.spins"), 0);
    EXPECT_EQ(s.number("diamonds.totalDiamonds"), 0);
    EXPECT_EQ(s.level(), 3);                      // usable values stay
    EXPECT_EQ(s.json()["custom"], Json({1, 2}));  // fields we do not know survive
    // A document that is not an object, such as a list, gives an empty record, so later sets have
    // an object to write into.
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

TEST(PlayerStore, FillReportsDecimalTextsReadAndUnusableFields) {
    PlayerStore s(
        Json::parse(R"({"credits": "2500", "level": "x", "stats": {"spins": "3.5"}, "soundeffects": 1})"));
    engine::Random r(1);
    const FillReport report = s.fillDefaults(100, r);
    EXPECT_EQ(report.converted, (std::vector<std::string>{"credits", "stats.spins"}));
    // The report follows the fill's own order of fields, not the record's: level comes before
    // soundeffects in the text above. The number 1 is not taken as true.
    EXPECT_EQ(report.unusable, (std::vector<std::string>{"soundeffects", "level"}));
    EXPECT_EQ(s.credits(), 2500);
    EXPECT_EQ(s.number("stats.spins"), 3.5);
    EXPECT_EQ(s.level(), 1);
    PlayerStore fresh;
    EXPECT_TRUE(fresh.fillDefaults(100, r).unusable.empty());  // absent is not unusable
}

// What each ranged field can hold, and what the load makes of a value outside: the nearest value for
// counts, the initial value for the bet and the boosts' end times.
struct RangeCase {
    const char* name;
    const char* key;
    double value;
    bool holds;
    double corrected;
};
// Counts lose their fraction downwards, so 2500.75 credits become 2500 and level 3.5 becomes 3. A
// bet of 2.5 goes to 5 rather than 2, since the initial bet replaces it. Volumes keep fractions:
// 0.5 stands, and 5 is cut to 1. For doubleCredits, -1 is itself in range and is also what an
// endless time becomes.
const RangeCase kRangeCases[] = {
    {"CreditsNegative", "credits", -5000, false, 0},
    {"CreditsNotWhole", "credits", 2500.75, false, 2500},
    {"CreditsEndless", "credits", 1e308, false, store::kMaxCount},
    {"CreditsNone", "credits", 0, true, 0},
    {"CreditsMost", "credits", store::kMaxCount, true, store::kMaxCount},
    {"LevelZero", "level", 0, false, 1},
    {"LevelNotWhole", "level", 3.5, false, 3},
    {"LevelNegative", "level", -5, false, 1},
    {"LevelEndless", "level", 1e308, false, store::kMaxLevel},
    {"LevelHighest", "level", store::kMaxLevel, true, store::kMaxLevel},
    {"BetHalf", "betAmount", 0.5, false, 5},
    {"BetZero", "betAmount", 0, false, 5},
    {"BetNotWhole", "betAmount", 2.5, false, 5},
    {"BetOffTheLadder", "betAmount", 7, true, 7},
    {"DoubleCreditsEndless", "doubleCredits", 1e308, false, -1},
    {"DoubleCreditsOff", "doubleCredits", -1, true, -1},
    {"DoubleCreditsAtTheLargestTime", "doubleCredits", store::kMaxTime, true, store::kMaxTime},
    {"DoubleDiamondsEndless", "diamonds.doubleTime", 1e300, false, 0},
    {"DiamondsEndless", "diamonds.totalDiamonds", 1e308, false, store::kMaxCount},
    {"DiamondsNegative", "diamonds.totalDiamonds", -40, false, 0},
    {"FreeSpinsNotWhole", "freeSpins", 2.5, false, 2},
    {"MusicLouderThanFull", "musicVolume", 5, false, 1},
    {"MusicBelowSilence", "musicVolume", -0.5, false, 0},
    {"MusicHalf", "musicVolume", 0.5, true, 0.5},
    {"EffectsEndless", "effectsVolume", 1e308, false, 1},
};
class StoreRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(StoreRanges, HoldWhatTheRecordCanAndCorrectTheRest) {
    const RangeCase& c = GetParam();
    const NumberRange* r = store::rangeOf(c.key);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->holds(c.value), c.holds);
    EXPECT_EQ(r->corrected(c.value), c.corrected);
    // A corrected value must itself be in range, or the next launch would find the field out of
    // range again.
    EXPECT_TRUE(r->holds(r->corrected(c.value)));
}

INSTANTIATE_TEST_SUITE_P(Fields, StoreRanges, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerStore, FillCorrectsNumbersOutOfRangeAndReportsThem) {
    EXPECT_EQ(store::rangeOf("username"), nullptr);
    EXPECT_EQ(store::rangeOf("stats.spins"), nullptr);  // any finite count
    PlayerStore s(Json::parse(R"({"credits": "-12.5", "betAmount": 2.5, "level": -1, "timesplayed": 3,
                                  "diamonds": {"totalDiamonds": 1e308}, "doubleCredits": 1767225690})"));
    engine::Random r(1);
    const FillReport report = s.fillDefaults(100, r);
    // The text is read first and the range checked afterwards: "-12.5" becomes -12.5, then 0, so
    // credits appears in both lists.
    EXPECT_EQ(report.converted, (std::vector<std::string>{"credits"}));
    EXPECT_EQ(report.corrected,
              (std::vector<std::string>{"credits", "betAmount", "level", "diamonds.totalDiamonds"}));
    EXPECT_TRUE(report.unusable.empty());
    EXPECT_EQ(s.credits(), 0);
    EXPECT_EQ(s.betAmount(), 5);
    EXPECT_EQ(s.level(), 1);
    EXPECT_EQ(s.get(store::totalDiamonds), store::kMaxCount);
    EXPECT_EQ(s.get(store::doubleCredits), 1767225690);                 // in range: as it was
    EXPECT_TRUE(PlayerStore().fillDefaults(100, r).corrected.empty());  // the defaults are in range
}

// Names from outside are taken whole: a package id is one name, at the top or in a sub-record.
TEST(PlayerStore, WholeNamesKeepTheirDots) {
    PlayerStore s(Json::parse(R"({"promotedApps": {}, "com": {"a.b": "nested"}})"));
    EXPECT_TRUE(s.setWhole("", "com.a.b", "top"));
    EXPECT_TRUE(s.setWhole("promotedApps", "com.a.b", "installed"));
    EXPECT_TRUE(s.setWhole("a.b", "c.d", 1));
    EXPECT_EQ(*s.findWhole("", "com.a.b"), "top");
    EXPECT_EQ(*s.findWhole("com", "a.b"), "nested");  // the dotted key's reading is another field
    // A dotted key is split at its first dot: com names the record and a.b the field in it, so the
    // top-level com.a.b is not what this reads.
    EXPECT_EQ(s.text("com.a.b"), "nested");
    EXPECT_EQ(s.text("promotedApps.com.a.b"), "installed");
    EXPECT_EQ(
        s.json().dump(),
        R"({"promotedApps":{"com.a.b":"installed"},"com":{"a.b":"nested"},"com.a.b":"top","a.b":{"c.d":1}})");
    EXPECT_EQ(s.findWhole("", "a.b.c"), nullptr);
    EXPECT_FALSE(s.setWhole("", "x.y", std::numeric_limits<double>::infinity()));  // still only storable
}

// Nothing the store holds is ever a number JSON cannot write, nor nested deeper than a record may be.
struct SetCase {
    const char* name;
    const char* key;
    Json value;
    bool stored;
};
// Depth 1 is an empty list and each pass wraps one more around it, so depth 3 gives [[[]]].
// Json::array is spelled out because plain braces around a single Json may be taken as a copy.
Json nestedLists(int depth) {
    Json j = Json::array();
    for (int i = 1; i < depth; ++i) j = Json::array({std::move(j)});
    return j;
}
// Ten times this passes the largest double, about 1.8e308, and becomes infinity.
const double kHuge = 1e308;
// The depth bound counts the record itself as the first level. A list at the top may therefore be
// kMaxJsonDepth - 1 deep, and one inside stats only kMaxJsonDepth - 2, because stats takes a level
// too.
const SetCase kSetCases[] = {
    {"Infinity", "credits", std::numeric_limits<double>::infinity(), false},
    {"MinusInfinity", "credits", -std::numeric_limits<double>::infinity(), false},
    {"NotANumber", "credits", std::numeric_limits<double>::quiet_NaN(), false},
    {"HugeWinTimesAMultiplier", "credits", kHuge * 10, false},
    {"LargestFinite", "credits", std::numeric_limits<double>::max(), true},
    {"NestedInfinity", "stats.spins", std::numeric_limits<double>::infinity(), false},
    {"InfinityInsideARecord", "machineConfig",
     Json({{"odds", {1.0, std::numeric_limits<double>::infinity()}}}), false},
    {"ListsToTheBound", "deep", nestedLists(kMaxJsonDepth - 1), true},
    {"ListsPastTheBound", "deep", nestedLists(kMaxJsonDepth), false},
    {"NestedListsToTheBound", "stats.deep", nestedLists(kMaxJsonDepth - 2), true},
    {"NestedListsPastTheBound", "stats.deep", nestedLists(kMaxJsonDepth - 1), false},
};
class StoreSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(StoreSet, OnlyStorableValuesAreStored) {
    const SetCase& c = GetParam();
    // Each key in the table except stats.deep has a value here, so a refused set can be seen to
    // leave it alone; stats.deep shows that a refusal creates nothing.
    PlayerStore s(Json::parse(R"({"credits": 1000, "stats": {"spins": 4}, "deep": 1, "machineConfig": {}})"));
    const std::optional<Json> before = s.has(c.key) ? std::optional<Json>(*s.find(c.key)) : std::nullopt;
    EXPECT_EQ(s.set(c.key, c.value), c.stored);
    const Json* now = s.find(c.key);
    if (c.stored) {
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(*now, c.value);
    } else if (before) {
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(*now, *before);  // the old value stays
    } else {
        EXPECT_EQ(now, nullptr);
    }
    // The JSON library dumps infinity and NaN as null, so the word's absence shows that no such
    // number got in.
    EXPECT_EQ(s.json().dump().find("null"), std::string::npos);  // what a save writes
    EXPECT_TRUE(parseJson(s.json().dump()).has_value());         // and what the next launch can read
}

INSTANTIATE_TEST_SUITE_P(Values, StoreSet, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 1e308 lies above store::kMaxCount yet is accepted, because setting checks only that a value can
// be stored; the range is applied when a record is filled. Ten times that is infinity, which is
// refused.
TEST(PlayerStore, SetCreditsOfAnInfiniteWinKeepsTheCredits) {
    PlayerStore s;
    s.setCredits(1e308);
    EXPECT_FALSE(s.setCredits(s.credits() * 10));
    EXPECT_EQ(s.credits(), 1e308);
    EXPECT_EQ(Json::parse(s.json().dump())["credits"], 1e308);
}

// Times filled in at start-up never wrap past the largest time there is.
struct NowCase {
    const char* name;
    int64_t now;
    double bonusTimer;
    double videoPopupTimer;
};
constexpr int64_t kMaxTime = std::numeric_limits<int64_t>::max();
// The bonus comes 10800 seconds after now and the video popup 60. With now at kMaxTime - 10800 the
// bonus lands exactly on the largest time and the popup on kMaxTime - 10740; at kMaxTime - 30 both
// stop at the largest time.
const NowCase kNowCases[] = {
    {"Today", 1767225600, 1767225600.0 + 10800, 1767225600.0 + 60},
    {"LargestTime", kMaxTime, static_cast<double>(kMaxTime), static_cast<double>(kMaxTime)},
    {"ThreeHoursShort", kMaxTime - 10800, static_cast<double>(kMaxTime),
     static_cast<double>(kMaxTime - 10740)},
    {"ThreeHoursAndOneShort", kMaxTime - 10801, static_cast<double>(kMaxTime - 1),
     static_cast<double>(kMaxTime - 10741)},
    {"MinuteShort", kMaxTime - 30, static_cast<double>(kMaxTime), static_cast<double>(kMaxTime)},
};
class FillTimes : public ::testing::TestWithParam<NowCase> {};

TEST_P(FillTimes, SaturateAtTheLargestTime) {
    PlayerStore s;
    engine::Random r(1);
    s.fillDefaults(GetParam().now, r);
    EXPECT_EQ(s.get(store::bonusTimer), GetParam().bonusTimer);
    EXPECT_EQ(s.get(store::videoPopupTimer), GetParam().videoPopupTimer);
    // A sum that wrapped past the largest int64_t would come out negative.
    EXPECT_GT(s.get(store::bonusTimer), 0);
}

INSTANTIATE_TEST_SUITE_P(Now, FillTimes, ::testing::ValuesIn(kNowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The store's key indexes against the plain ordered object they stand for: any mix of sets, nested
// sets, removals and whole replacements leaves the same record, and every key found where it is.
TEST(PlayerStore, IndexedLookUpsAgreeWithThePlainRecord) {
    // Some keys name a record and others a path into it, such as stats and stats.spins or a and
    // a.y, so steps keep turning numbers into records and back.
    const std::vector<std::string> keys = {"a",           "b",       "c",   "d",   "stats",
                                           "stats.spins", "stats.x", "a.y", "d.z", "diamonds.totalDiamonds",
                                           "k1",          "k2",      "k3"};
    std::mt19937 rng(7);
    PlayerStore s;
    Json plain = Json::object();
    auto split = [](const std::string& k) {
        auto dot = k.find('.');
        return dot == std::string::npos ? std::pair{k, std::string()}
                                        : std::pair{k.substr(0, dot), k.substr(dot + 1)};
    };
    for (int step = 0; step < 5000; ++step) {
        const std::string& key = keys[rng() % keys.size()];
        auto [head, rest] = split(key);
        switch (rng() % 8) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const Json v = (rng() % 3 == 0) ? Json::object() : Json(static_cast<int>(rng() % 100));
                s.set(key, v);
                if (rest.empty()) {
                    plain[head] = v;
                } else {
                    // A nested set over a number or a missing field starts a new record there and
                    // drops the old value.
                    if (!plain[head].is_object()) plain[head] = Json::object();
                    plain[head][rest] = v;
                }
                break;
            }
            case 4:
            case 5:
                s.erase(key);
                // Erasing a nested key leaves its record in place even when empty, and does
                // nothing when the head is not a record.
                if (rest.empty())
                    plain.erase(head);
                else if (plain.contains(head) && plain[head].is_object())
                    plain[head].erase(rest);
                break;
            case 6:
                if (rng() % 50 == 0) {
                    // The content is the same as before, so this tries whether the keys are still
                    // found after a wholesale replacement, about a dozen times in the run.
                    s.replace(plain);
                }
                break;
            default: {
                // The copy is gone at the end of this block, so an index still tied to it could
                // show in the look-ups below.
                PlayerStore copy = s;  // copies carry their index
                s = copy;
            }
        }
        ASSERT_EQ(s.json(), plain) << "step " << step;
        ASSERT_EQ(s.json().dump(), plain.dump()) << "step " << step;  // order too
        // All the keys are looked up after each step, not just the changed one, since removing one
        // field can move the others that an index points to.
        for (const std::string& k : keys) {
            auto [h, r] = split(k);
            const Json* want = nullptr;
            if (plain.contains(h)) {
                const Json& top = plain[h];
                if (r.empty())
                    want = &top;
                else if (top.is_object() && top.contains(r))
                    want = &top[r];
            }
            const Json* got = s.find(k);
            ASSERT_EQ(got != nullptr, want != nullptr) << k << " at step " << step;
            if (got) {
                ASSERT_EQ(*got, *want) << k << " at step " << step;
            }
        }
    }
}
