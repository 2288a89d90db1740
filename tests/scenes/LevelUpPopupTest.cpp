// The level-up popup over a stand-in machine: the reward rules with their store changes, the OK
// button's one-second guard, the minigame button, the adverts asked for and the hand-back.
#include <gtest/gtest.h>

#include "app/Events.h"
#include "app/Screens.h"
#include "scenes/LevelUpPopup.h"
#include "app/ports/NetworkCalls.h"
#include "tests/scenes/PopupTestSupport.h"

namespace {

using namespace popuptest;
using slots::LevelUpPopup;

// Writes into a list owned by the fixture, held by reference, so a test can still read the calls
// after this object has been moved into the app.
struct RecordingNetworkCalls final : slots::NetworkCalls {
    std::vector<std::string>& calls;
    explicit RecordingNetworkCalls(std::vector<std::string>& c) : calls(c) {}
    void submitUsersData(bool toast, bool leaderboards) override {
        calls.push_back(std::string("submitUsersData(") + (toast ? "true" : "false") + ", " +
                        (leaderboards ? "true" : "false") + ")");
    }
    // These three leave no trace in the list, so an exact comparison of it speaks only of
    // submitUsersData.
    void restoreUsersData() override {}
    void getMachineConfigs() override {}
    void currentRank(double) override {}
};

struct LevelUp : PopupFixture {
    std::vector<std::string> ads;  // "adType/intent" of every advert request
    std::vector<std::string> online;
    // Declared after the list it fills, so the list is already built when the handler is
    // registered.
    engine::Subscription adSub = rt.events().on<slots::AdListenerEvent>(
        slots::kAdListener,
        [this](const slots::AdListenerEvent& e) { ads.push_back(e.adType + "/" + e.intent); });

    LevelUp() {
        app.makeSounds();
        app.networkcalls = std::make_unique<RecordingNetworkCalls>(online);
        // Five levels to the next bet, eight bets, diamonds on.
        FakeMachine& m = machine();
        // The 5 and the 8 match the arguments the reward test passes to chooseReward directly; the
        // direct call and the opened popup must agree on the rule.
        m.description_.betAmounts.levelsNeededToNextBet = 5;
        m.description_.betAmounts.values.assign(8, 5.0);
        m.description_.diamondsEnabled = true;
    }
    FakeMachine& machine() { return *dynamic_cast<FakeMachine*>(rt.scenes().currentScene()); }
    // Stores the level and passes the same one as the parameter, so the popup's two sources cannot
    // disagree.
    void openAt(double level) {
        app.storeTable.set(slots::store::level, level);
        open(slots::screens::kLevelUp, slots::LevelUpParams{level});
    }
    // Call only while the level-up popup is the overlay shown.
    LevelUpPopup& popup() { return *dynamic_cast<LevelUpPopup*>(rt.scenes().overlay()); }
    std::string text(const std::string& id) {
        auto* t = dynamic_cast<engine::Text*>(overlayView().findById(id));
        return t ? t->text() : "<none>";
    }
};

struct RewardCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    double level;
    bool diamonds;
    LevelUpPopup::Rule rule;
    const char *line1, *line2;
};

// Takes only the parameter interface, because LevelUp already brings in the test base class.
class LevelUpRewards : public LevelUp, public ::testing::WithParamInterface<RewardCase> {};

// The first rule that holds wins; its store change is made (and saved) as the popup is built.
TEST_P(LevelUpRewards, TheFirstRuleThatHoldsIsShownAndApplied) {
    const RewardCase c = GetParam();
    // Must come before the popup opens: it replaces the value the fixture's constructor set.
    machine().description_.diamondsEnabled = c.diamonds;
    const LevelUpPopup::Reward r = LevelUpPopup::chooseReward(c.level, c.level, 5, 8, c.diamonds);
    EXPECT_EQ(r.rule, c.rule);
    EXPECT_EQ(r.line1, c.line1);
    EXPECT_EQ(r.line2, c.line2);

    // Starting both at zero makes the later checks exact: a rule that grants nothing must leave 0.
    app.storeTable.set(slots::store::freeSpins, 0);
    app.storeTable.set(slots::store::doubleDiamondTime, 0);
    openAt(c.level);
    EXPECT_EQ(text("levelUpRewardLine1"), c.line1);
    EXPECT_EQ(text("levelUpRewardLine2"), c.line2);
    EXPECT_EQ(text("levelUpLevel"), std::to_string(static_cast<int>(c.level)));
    using Rule = LevelUpPopup::Rule;
    // Two rules share the same text and the same 10 spins; levels 7 and 30 reach them separately.
    const bool spins = c.rule == Rule::LadderFreeSpins || c.rule == Rule::FreeSpins;
    EXPECT_EQ(app.storeTable.freeSpins(), spins ? 10 : 0);
    // The stored value is the level itself: 4 at level 4, 12 at level 12, and 0 under any other
    // rule.
    EXPECT_EQ(app.storeTable.get(slots::store::doubleDiamondTime),
              c.rule == Rule::DoubleDiamonds ? c.level : 0);
    // A gift is owed through the machine's state, not kept in the store.
    EXPECT_EQ(machine().state_.owed.owes(slots::OwedSteps::Step::Gift), c.rule == Rule::FreeGift);
    // Read while the popup is still up and nothing has been tapped, so closing it cannot be what
    // saved the file.
    auto saved = rt.files().readDocument("gamestore.json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(slots::Json::parse(*saved)["freeSpins"], spins ? 10 : 0);
    EXPECT_EQ(online, (std::vector<std::string>{"submitUsersData(false, false)"}));
}

using R = LevelUpPopup::Rule;
// Level 12 is a multiple of both 3 and 4, and double diamonds wins. Level 30 is a multiple of 2
// and 3, yet the ladder's spins win over the gift and the diamond increase. Level 4 falls through
// to the gift once diamonds are off.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelUpRewards,
    ::testing::Values(RewardCase{"L2Gift", 2, true, R::FreeGift, "Free", "Gift"},
                      RewardCase{"L3DiamondIncrease", 3, true, R::DiamondIncrease, "DIAMOND", "INCREASE"},
                      RewardCase{"L4DoubleDiamonds", 4, true, R::DoubleDiamonds, "DOUBLE", "DIAMONDS"},
                      RewardCase{"L5MaxBet", 5, true, R::MaxBet, "MAX BET", "INCREASED"},
                      RewardCase{"L7FreeSpins", 7, true, R::FreeSpins, "10 Free", "Spins"},
                      RewardCase{"L12FourBeforeThree", 12, true, R::DoubleDiamonds, "DOUBLE", "DIAMONDS"},
                      RewardCase{"L30PastTheLadder", 30, true, R::LadderFreeSpins, "10 Free", "Spins"},
                      RewardCase{"L4WithoutDiamonds", 4, false, R::FreeGift, "Free", "Gift"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelUp, OkClosesOnlyFromTheNextClockSecondAndPaysTheCreditsOnce) {
    // A fixed clock puts the opening and the first tap in the same second.
    rt.wallClock().set(1767225600);
    openAt(2);
    const double credits = popup().creditReward();
    // Any of the four amounts will do; the one found is then followed through the label to the
    // payout.
    EXPECT_TRUE(credits == 100 || credits == 150 || credits == 200 || credits == 250) << credits;
    EXPECT_EQ(text("levelUpCredits"), std::to_string(static_cast<int>(credits)));
    tap("levelUpOk");  // the same second as it opened
    EXPECT_TRUE(rt.scenes().overlayShown());
    rt.advance(1000);
    tap("levelUpOk");
    rt.settle();
    EXPECT_TRUE(overlayGone());
    // Counts one entry instead of comparing the whole list, so other machine calls do not matter
    // but a second payout fails.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "runPayout(" + std::to_string(int(credits)) + ")"), 1);
    EXPECT_EQ(ads, (std::vector<std::string>{"inter/show"}));
    EXPECT_FALSE(app.sounds->has("levelup"));  // removed once fully hidden
}

TEST_F(LevelUp, TheMinigameButtonGrantsAtItsReleaseAndSkipsTheInterstitial) {
    openAt(3);
    EXPECT_TRUE(app.sounds->has("levelup"));
    tap("levelUpMinigame");
    // Owed straight after the tap, while the button is still on screen; it gives way to the
    // unlocked label between 100 and 200 ms later.
    EXPECT_TRUE(machine().state_.owed.owes(slots::OwedSteps::Step::Minigame));
    EXPECT_EQ(ads, (std::vector<std::string>{"video/show"}));
    rt.advance(100);
    EXPECT_NE(overlayView().findById("levelUpMinigame"), nullptr);
    rt.advance(100);
    EXPECT_EQ(overlayView().findById("levelUpMinigame"), nullptr);
    EXPECT_NE(overlayView().findById("levelUpMinigameUnlocked"), nullptr);
    // A full 1000 ms crosses into a new clock second wherever the clock started, so OK is
    // accepted.
    rt.advance(1000);
    tap("levelUpOk");
    rt.settle();
    EXPECT_TRUE(overlayGone());
    EXPECT_EQ(ads, (std::vector<std::string>{"video/show"}));  // no interstitial after a video
}

TEST_F(LevelUp, WithoutALevelToShowItShowsTheStoredLevel) {
    // Set without openAt, leaving the store as the only source of a level.
    app.storeTable.set(slots::store::level, 9);
    // Covers no parameter at all and a parameter holding NaN, which compares unequal even to
    // itself.
    for (std::any none : {std::any(), std::any(slots::LevelUpParams{std::nan("")})}) {
        open(slots::screens::kLevelUp, none);
        EXPECT_EQ(text("levelUpLevel"), "9");
        EXPECT_EQ(text("levelUpRewardLine1"), "DIAMOND");  // 9: a multiple of 3 with diamonds on
        // Hides the popup directly, so the OK button's guard plays no part; settling finishes this
        // before the next round opens another.
        rt.scenes().hideOverlay(*rt.scenes().overlay(), false);
        rt.settle();
    }
}

}  // namespace
