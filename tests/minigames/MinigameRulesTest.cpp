// The minigames' rules as tables: the wheel's pointer, stops and labels; the select-card deck per
// deal and its prizes; the chests' prizes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "minigames/pharaoh_chest/PharaohChest.h"
#include "minigames/select_card/Deck.h"
#include "minigames/wheel/WheelSpin.h"

namespace {

using namespace slots;

TEST(WheelRules, WedgeStartsAreTheFlooredFourteenths) {
    const std::vector<int> starts = {0, 25, 51, 77, 102, 128, 154, 180, 205, 231, 257, 282, 308, 334};
    for (int i = 1; i <= wheel::kWedges; ++i) EXPECT_EQ(wheel::wedgeStart(i), starts[i - 1]) << i;
}

TEST(WheelRules, ThePointerReadsTheWedgeAtTheTop) {
    struct Case {
        double rotation;
        int wedge;
    };
    for (const Case c : {Case{0, 11}, {25, 10}, {282, 14}, {308, 13}, {334, 12}, {-1, 11}, {180, 4}})
        EXPECT_EQ(wheel::pointerWedge(c.rotation), c.wedge) << c.rotation;
    // Whatever the rotation, a wedge: never 0 or 15 on a border.
    for (int r = -1; r < 360; ++r) {
        const int w = wheel::pointerWedge(r);
        EXPECT_GE(w, 1);
        EXPECT_LE(w, wheel::kWedges);
    }
}

TEST(WheelRules, LabelsCarryTheLevelsValueAtTheSizeItsLengthAllows) {
    struct Case {
        double level;
        int wedge;
        const char* text;
        double size;
    };
    for (const Case c : {Case{1, 1, "$150", 40},
                         {1, 2, "$75", 40},
                         {1, 9, "$1000", 40},
                         {1, 13, "$50", 40},
                         {1, 14, "$750", 40},
                         {3, 9, "$3000", 40},
                         {100, 9, "$100000", 28},
                         {100, 4, "$50000", 30},
                         {100, 13, "$5000", 40}}) {
        const wheel::Label l =
            wheel::wedgeLabel(wheel::kBaseValues[static_cast<size_t>(c.wedge - 1)] * c.level);
        EXPECT_EQ(l.text, c.text) << c.level << " " << c.wedge;
        EXPECT_EQ(l.size, c.size) << c.text;
    }
    const std::vector<std::string> levelOne = {"$150", "$75",   "$250", "$500", "$225", "$200", "$100",
                                               "$75",  "$1000", "$275", "$300", "$750", "$50",  "$750"};
    for (int i = 1; i <= wheel::kWedges; ++i)
        EXPECT_EQ(wheel::wedgeLabel(wheel::kBaseValues[static_cast<size_t>(i - 1)]).text, levelOne[i - 1]);
}

// Full speed (8.1) after 16 frames, held for the hold time, 355 frames of slowing down, then a creep
// of at most one wedge to a wedge start.
TEST(WheelRules, ASpinsPhasesTakeTheirFrames) {
    const std::set<int> starts = {0, 25, 51, 77, 102, 128, 154, 180, 205, 231, 257, 282, 308, 334};
    for (int hold : {1000, 1001, 1250, 1500}) {
        wheel::WheelSpin s(90, hold);
        int up = 0, full = 0, down = 0, creep = 0;
        while (s.phase() != wheel::WheelSpin::Phase::Stopped) {
            const double before = s.speed();
            s.step();
            if (s.speed() > before)
                ++up;
            else if (s.speed() < before)
                ++down;
            else if (s.speed() > 8)
                ++full;
            else
                ++creep;
            ASSERT_LT(s.steps(), 10000);
        }
        EXPECT_EQ(up, 16) << hold;
        EXPECT_EQ(down, 355) << hold;
        // The hold's timer fires between frames, in the first at or after the hold time; that frame
        // already slows down.
        EXPECT_EQ(full, (hold * 60 + 999) / 1000 - 1) << hold;
        EXPECT_LE(creep, 27) << hold;  // about 1 degree a frame, never past the next wedge start
        ASSERT_TRUE(s.target());
        EXPECT_EQ(s.rotation(), *s.target());
        EXPECT_TRUE(*s.target() == -1 || starts.count(*s.target())) << *s.target();
    }
}

// The same start and hold always land on the same wedge; every start angle and hold reaches a
// wedge start or -1, and the pointer then sits in the middle of a wedge.
TEST(WheelRules, EveryStartAndHoldStopsOnAWedgeStart) {
    std::set<int> wedges;
    for (int start = 1; start <= 360; start += 7)
        for (int hold = 1000; hold <= 1500; hold += 61) {
            wheel::WheelSpin a(start, hold), b(start, hold);
            while (a.phase() != wheel::WheelSpin::Phase::Stopped) a.step();
            while (!b.step()) {
            }
            EXPECT_EQ(a.rotation(), b.rotation());
            const int t = *a.target();
            const double middle = 270 - t;  // the pointer in the wheel's own frame
            const int w = wheel::pointerWedge(t);
            const double from = wheel::wedgeStart(w), to = w == 14 ? 360 : wheel::wedgeStart(w + 1);
            const double a360 = middle < 0 ? middle + 360 : middle;
            EXPECT_GT(a360 - from, 10) << start << " " << hold;
            EXPECT_GT(to - a360, 10) << start << " " << hold;
            wedges.insert(w);
        }
    EXPECT_EQ(wedges.size(), 14u);  // no wedge is out of reach
}

// Stopping at r = 340 finds no wedge start ahead: the wheel snaps to -1 and pays wedge 11. Before
// the last start it creeps on to that start.
TEST(WheelRules, StoppingPastTheLastWedgeStartSnapsToMinusOne) {
    using Phase = wheel::WheelSpin::Phase;
    struct Case {
        double rotation;  // before the frame's turn of 1 degree
        int target, frames, wedge;
    };
    for (const Case c : {Case{339, -1, 1, 11},
                         {359.5, -1, 1, 11},
                         {330, 334, 4, 12},
                         {332.5, 334, 2, 12},
                         {333.5, -1, 1, 11},
                         {20, 25, 5, 10}}) {
        wheel::WheelSpin s = wheel::WheelSpin::under(c.rotation, 1.0, Phase::Stopping);
        int frames = 1;
        while (!s.step()) ASSERT_LT(++frames, 100);
        EXPECT_EQ(s.target(), c.target) << c.rotation;
        EXPECT_EQ(s.rotation(), c.target) << c.rotation;
        EXPECT_EQ(frames, c.frames) << c.rotation;
        EXPECT_EQ(s.wedge(), c.wedge) << c.rotation;
    }
    // Slowing down through 1 degree a frame at 339 + 1: the same snap in the same frame.
    wheel::WheelSpin s = wheel::WheelSpin::under(338.98, 1.02, Phase::Decelerating);
    EXPECT_TRUE(s.step());
    EXPECT_EQ(s.wedge(), 11);
}

using selectcard::Card;

// One more bomb each deal; at deal 6 the shuffle card becomes credits and no bomb is added.
TEST(SelectCardRules, TheDeckPerDeal) {
    struct Row {
        int deal, bombs, shuffles, others;
    };
    const std::vector<Row> table = {{1, 0, 1, 5}, {2, 1, 1, 4}, {3, 2, 1, 3},
                                    {4, 3, 1, 2}, {5, 4, 1, 1}, {6, 4, 0, 2}};
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        engine::Random random(seed);
        selectcard::Deck deck = selectcard::startingDeck();
        for (const Row& r : table) {
            selectcard::shufflePrizes(deck, r.deal, random);
            ASSERT_EQ(deck.size(), 6u);
            EXPECT_EQ(selectcard::count(deck, Card::Bomb), r.bombs) << "deal " << r.deal;
            EXPECT_EQ(selectcard::count(deck, Card::Shuffle), r.shuffles) << "deal " << r.deal;
            EXPECT_EQ(6 - r.bombs - r.shuffles, r.others);
        }
        EXPECT_LE(selectcard::count(deck, Card::Multiplier), 1);
    }
}

// The first card that is neither bomb nor shuffle turns into the bomb, the multiplier included.
TEST(SelectCardRules, TheFirstPlainCardBecomesTheBomb) {
    engine::Random random(1);
    selectcard::Deck deck = {Card::Shuffle, Card::Multiplier, Card::Credits,
                             Card::Credits, Card::Credits,    Card::Credits};
    selectcard::shufflePrizes(deck, 2, random);
    const std::multiset<Card> got(deck.begin(), deck.end());
    EXPECT_EQ(got, (std::multiset<Card>{Card::Shuffle, Card::Bomb, Card::Credits, Card::Credits,
                                        Card::Credits, Card::Credits}));
}

TEST(SelectCardRules, CreditsCardsPayTheBaseTimesThreeToTenTimes25) {
    struct Case {
        double level, base;
    };
    for (const Case c : {Case{1, 3}, {5, 3}, {6, 6}, {10, 6}, {11, 9}}) {
        EXPECT_EQ(selectcard::base(c.level), c.base) << c.level;
        engine::Random random(static_cast<uint64_t>(c.level));
        std::set<double> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(selectcard::creditsPrize(c.base, random));
        std::set<double> want;
        for (int k = 3; k <= 10; ++k) want.insert(c.base * k * 25);
        EXPECT_EQ(seen, want) << c.level;
    }
    engine::Random random(5);
    std::set<double> factors;
    for (int i = 0; i < 200; ++i) factors.insert(selectcard::multiplierFactor(random));
    EXPECT_EQ(factors, (std::set<double>{2, 4}));
}

TEST(ChestRules, AChestPaysTheLevelTimesThreeToTenTimes25) {
    for (double level : {1.0, 8.0}) {
        engine::Random random(static_cast<uint64_t>(level));
        std::set<double> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(PharaohChest::chestPrize(level, random));
        EXPECT_EQ(seen.size(), 8u);
        EXPECT_EQ(*seen.begin(), level * 75);
        EXPECT_EQ(*seen.rbegin(), level * 250);
        for (double p : seen) EXPECT_EQ(std::fmod(p, level * 25), 0);
    }
}

}  // namespace
