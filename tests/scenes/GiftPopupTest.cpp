// The gift popup over a stand-in machine: the prize draws, the two taps, and the hand-back of each
// kind of prize.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/Screens.h"
#include "scenes/GiftPopup.h"
#include "tests/scenes/PopupTestSupport.h"

namespace {

using namespace popuptest;
using slots::GiftPopup;

struct PrizeCase {
    const char* name;
    double bet;
    std::set<double> credits;  // every credits prize the bet can draw
};

class GiftPrizes : public ::testing::TestWithParam<PrizeCase> {};

// Each kind comes about one time in three; credits are the bet times 3 to 7, raised to 100; free
// spins are 5, 10, 15 or 20.
TEST_P(GiftPrizes, DrawEveryPrizeTheBetAllows) {
    const PrizeCase c = GetParam();
    engine::Random random(99);
    using Kind = GiftPopup::Prize::Kind;
    const std::map<int, std::string> spinTexts{
        {5, "5 FREE SPINS"}, {10, "10 FREE SPINS"}, {15, "15 FREE SPINS"}, {20, "20 FREE SPINS"}};
    std::set<double> credits;
    std::map<int, std::string> spins;
    int minigames = 0;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i) {
        const GiftPopup::Prize p = GiftPopup::getGiftPrize(random, c.bet);
        if (p.kind == Kind::Credits) {
            credits.insert(p.credits);
            EXPECT_EQ(p.image, "coins.png");
        } else if (p.kind == Kind::Minigame) {
            ++minigames;
            EXPECT_EQ(p.text, "FREE MINIGAME");
        } else {
            ASSERT_EQ(p.kind, Kind::FreeSpins);
            spins[p.freeSpins] = p.text;
        }
    }
    EXPECT_EQ(credits, c.credits);
    EXPECT_EQ(spins, spinTexts);
    EXPECT_NEAR(minigames, draws / 3, draws / 20);
}

INSTANTIATE_TEST_SUITE_P(Bets, GiftPrizes,
                         ::testing::Values(PrizeCase{"Five", 5, {100}},
                                           PrizeCase{"Twenty", 20, {100, 120, 140}},
                                           PrizeCase{"ThreeHundred", 300, {900, 1200, 1500, 1800, 2100}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GiftPrizes, CreditsReadWithSeparators) {
    engine::Random random(1);
    for (int i = 0; i < 200; ++i) {
        const GiftPopup::Prize p = GiftPopup::getGiftPrize(random, 300);
        if (p.kind == GiftPopup::Prize::Kind::Credits && p.credits == 1500) {
            EXPECT_EQ(p.text, "1,500 CREDITS");
            return;
        }
    }
    FAIL() << "no prize of 1500 in 200 draws";
}

struct Gift : PopupFixture {
    FakeMachine& machine() { return *dynamic_cast<FakeMachine*>(rt.scenes().currentScene()); }
    void openGift() {
        engine::OverlayOptions o{.isModal = true, .fade = true};
        ASSERT_TRUE(rt.scenes().showOverlay(slots::screens::kGiftPopup, std::move(o)));
        rt.advance(1000);
    }
};

// Taps on the dark layer do nothing and the closed gift cannot be closed; the first tap opens it,
// the second collects, and each kind of prize reaches the machine as the chain expects.
TEST_F(Gift, OpensOnTheFirstTapAndHandsThePrizeBackOnTheSecond) {
    using Kind = GiftPopup::Prize::Kind;
    std::set<Kind> kinds;
    for (uint64_t seed = 1; kinds.size() < 3 && seed < 60; ++seed) {
        rt.random().seed(seed);
        calls.clear();
        machine().state_ = {};
        openGift();
        rt.tap(20, 20);  // the dark layer
        rt.settle();
        EXPECT_TRUE(rt.scenes().overlayShown());
        EXPECT_TRUE(calls.empty()) << calls.front();  // nothing under it heard the tap
        tap("giftClosed");
        EXPECT_EQ(overlayView().findById("giftClosed"), nullptr);
        auto* popup = dynamic_cast<GiftPopup*>(rt.scenes().overlay());
        ASSERT_NE(popup, nullptr);
        const GiftPopup::Prize prize = popup->prize();
        kinds.insert(prize.kind);
        auto* text = dynamic_cast<engine::Text*>(overlayView().findById("giftPrizeText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), prize.text);
        // The picture 20 inside the gift's left edge, 170 wide; the text 75 past its own width.
        auto* pic = overlayView().findById("giftPrizeImage");
        EXPECT_NEAR(pic->contentBounds().xMin, 360 - 310 + 20, 1e-9);
        EXPECT_NEAR(pic->contentBounds().xMax - pic->contentBounds().xMin, 170, 1e-9);
        EXPECT_NEAR(text->contentBounds().xMin, 70 + 170 + 75, 1e-9);
        tap("giftPrizeText");
        rt.settle();
        EXPECT_TRUE(overlayGone());
        const auto& st = machine().state_;
        if (prize.kind == Kind::Credits) {
            EXPECT_EQ(calls, (Calls{"runPayout(" + std::to_string(static_cast<int>(prize.credits)) + ")"}));
        } else {
            EXPECT_EQ(calls, (Calls{"runPayout(0)"}));
            EXPECT_EQ(st.owed.owes(slots::OwedSteps::Step::Minigame), prize.kind == Kind::Minigame);
            EXPECT_EQ(st.owed.freeSpinsCount(), prize.kind == Kind::FreeSpins ? prize.freeSpins : 0);
            if (prize.kind == Kind::FreeSpins) {
                EXPECT_GT(prize.freeSpins, 0);
            }
        }
    }
    EXPECT_EQ(kinds.size(), 3u);
}

}  // namespace
