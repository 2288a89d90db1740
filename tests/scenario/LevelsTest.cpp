// Levels through play: diamonds fly from the spin button and from diamond icons into the bar, the
// bar levels the player up, the payout chain raises the level-up popup, and its credits come back
// through the chain. Also the top bar's avatar and name, and stores and machines out of range.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Events.h"
#include "app/Screens.h"
#include "machine/Levels.h"
#include "scenes/Popups.h"
#include "tests/scenario/ScenarioGame.h"
#include "utilities/Format.h"

namespace {

using scenario::Game;
using scenario::MachineSetup;
namespace fs = scenario::fs;
using slots::store::level;
using slots::store::totalDiamonds;

void withPopups(Game& g) {
    slots::registerPopups(g.rt.scenes(), g.app);
}

// A stored store before start-up: the fields given, the rest as start-up fills them.
std::function<void(Game&)> storing(slots::Json fields, bool popups = true) {
    return [fields, popups](Game& g) {
        g.rt.files().writeDocumentAtomic("gamestore.json", fields.dump());
        if (popups) withPopups(g);
    };
}

double barWidth(Game& g) {
    auto* bar = g.find("diamondBar");
    return bar ? bar->width() : -1;
}

// A screen that only notes it was opened, at what time, and closes at once paying nothing.
struct Noted : engine::Scene {
    std::vector<double>& opened;
    engine::Runtime& rt;
    Noted(std::vector<double>& o, engine::Runtime& r) : opened(o), rt(r) {}
    void create(const engine::SceneParams&) override { opened.push_back(rt.clock().nowMs()); }
    void show(engine::ScenePhase phase, const engine::SceneParams&) override {
        if (phase == engine::ScenePhase::Did) manager().hideOverlay(*this, false);
    }
    void hide(engine::ScenePhase phase) override {
        if (phase != engine::ScenePhase::Did) return;
        if (auto* m = dynamic_cast<slots::Machine*>(parentScene())) m->runPayout(0);
    }
};

TEST(Levels, TheNeedPerLevelFollowsItsFormula) {
    const std::pair<double, double> needs[] = {{1, 108},  {2, 384},  {3, 864},   {4, 1570},
                                               {5, 2520}, {9, 9000}, {10, 11330}};
    for (auto [l, need] : needs) EXPECT_EQ(slots::nextLevelDiamonds(l), need) << "level " << l;
    // The highest level still counts exactly.
    EXPECT_LT(slots::nextLevelDiamonds(slots::kMaxLevel), 9007199254740992.0);
}

// Level 1 at bet 5: one diamond a spin, 5 of 108 each; the 22nd paid spin levels up and the chain
// raises the popup, which waits for OK.
TEST(Levels, TheTwentySecondSpinAtBetFiveLevelsUpAndRaisesThePopup) {
    Game g(withPopups);
    ASSERT_TRUE(g.core->isBuilt());
    EXPECT_EQ(g.text("usersLevel"), "LEVEL 1");
    for (int spin = 1; spin <= 21; ++spin) {
        g.nextResult({1, 1, 1});  // no diamond icon anywhere
        g.tapId("spinButton");
        if (spin == 1) {
            g.rt.advance(100);
            EXPECT_EQ(g.core->topBar().diamondsInFlight(), 1);
            EXPECT_EQ(g.app.storeTable.get(totalDiamonds), 0);  // nothing counts mid-flight
        }
        g.playOut();
        ASSERT_FALSE(g.core->boolean.areReelsSpinning) << "spin " << spin;
    }
    EXPECT_EQ(g.app.storeTable.get(totalDiamonds), 105);
    EXPECT_NEAR(barWidth(g), 270.0 * 105 / 108, 1e-9);
    g.nextResult({1, 1, 1});
    g.tapId("spinButton");
    g.playOut(10000);
    EXPECT_EQ(g.app.storeTable.level(), 2);
    EXPECT_EQ(g.app.storeTable.get(totalDiamonds), 0);
    EXPECT_EQ(barWidth(g), 0);
    EXPECT_EQ(g.text("usersLevel"), "LEVEL 2");
    EXPECT_EQ(g.rt.scenes().overlayName(), slots::screens::kLevelUp);
    EXPECT_TRUE(g.core->boolean.areReelsSpinning);                             // held until the popup closes
    EXPECT_FALSE(g.core->state().owed.owes(slots::OwedSteps::Step::LevelUp));  // the chain has raised it
}

// 100 of 108 and a payment of 20: level 2, the 12 beyond the need lost, the popup owed.
TEST(Levels, APaymentPastTheNeedLevelsUpOnceAndLosesTheRest) {
    Game g(storing({{"diamonds", {{"totalDiamonds", 100}}}}));
    g.core->runDiamondPayout(360, 1100, 20);
    g.rt.advance(450);
    EXPECT_EQ(g.app.storeTable.level(), 1);  // the one picture is still in the air (500 to 1000 ms)
    g.rt.advance(600);
    EXPECT_EQ(g.app.storeTable.level(), 2);
    EXPECT_EQ(g.app.storeTable.get(totalDiamonds), 0);
    EXPECT_EQ(g.core->number.nextLevelDiamonds, 384);
    EXPECT_TRUE(g.core->state().owed.owes(slots::OwedSteps::Step::LevelUp));
    EXPECT_EQ(barWidth(g), 0);
    // Bet 1000 worth flies fifteen pictures, the most; an amount of 0 flies none.
    g.core->runDiamondPayout(360, 1100, 1000);
    g.core->runDiamondPayout(360, 1100, 0);
    EXPECT_EQ(g.core->topBar().diamondsInFlight(), 15);
}

TEST(Levels, DiamondsInFlightCountAtOnceWhenTheAppLeaves) {
    Game g(storing({{"diamonds", {{"totalDiamonds", 10}}}}));
    g.core->runDiamondPayout(360, 1100, 50);  // two pictures
    g.rt.advance(100);
    g.rt.suspend();
    EXPECT_EQ(g.app.storeTable.get(totalDiamonds), 60);
    auto saved = g.rt.files().readDocument("gamestore.json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(slots::Json::parse(*saved)["diamonds"]["totalDiamonds"], 60);
    g.rt.resume();
    g.rt.advance(2000);  // the pictures land later and add nothing more
    EXPECT_EQ(g.app.storeTable.get(totalDiamonds), 60);
}

struct StoredCase {
    const char* name;
    slots::Json level, diamonds;
    double wantLevel, wantDiamonds;
    bool keptAside;  // the record as it was, as gamestore.json.bad: what the load changed
};

class StoredLevels : public ::testing::TestWithParam<StoredCase> {};

// What the store holds is brought into range when the machine is made, before any spin.
TEST_P(StoredLevels, AreBroughtIntoRangeAtCreate) {
    const StoredCase c = GetParam();
    Game g(storing({{"level", c.level}, {"diamonds", {{"totalDiamonds", c.diamonds}}}}, false));
    ASSERT_TRUE(g.core->isBuilt());
    EXPECT_EQ(g.app.storeTable.level(), c.wantLevel);
    EXPECT_EQ(g.app.storeTable.get(totalDiamonds), c.wantDiamonds);
    EXPECT_EQ(g.core->number.nextLevelDiamonds, slots::nextLevelDiamonds(c.wantLevel));
    EXPECT_EQ(g.text("usersLevel"), "LEVEL " + slots::numberText(c.wantLevel));
    EXPECT_EQ(g.rt.files().documentExists("gamestore.json.bad"), c.keptAside);
    g.spin({1, 1, 1});  // and the machine plays
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
}

INSTANTIATE_TEST_SUITE_P(Store, StoredLevels,
                         // 500 at level 1 is a count the record can hold: the rule lowers it, no copy.
                         ::testing::Values(StoredCase{"FiveHundredAtLevelOne", 1, 500, 1, 58, false},
                                           StoredCase{"LevelZero", 0, 10, 1, 10, true},
                                           StoredCase{"LevelNegative", -4, 10, 1, 10, true},
                                           StoredCase{"LevelHuge", 1e300, 0, slots::kMaxLevel, 0, true},
                                           StoredCase{"LevelNotWhole", 2.5, 0, 2, 0, true},
                                           StoredCase{"DiamondsNegative", 3, -40, 3, 0, true},
                                           StoredCase{"DiamondsHuge", 3, 1e308, 3, 814, true},
                                           StoredCase{"DiamondsNotANumber", 3, "lots", 3, 0, true},
                                           StoredCase{"LevelNotANumber", "high", 0, 1, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// However the level changes (a restore, the console, a level-up), the bar's next update measures it
// against that level's need, not the one the scene was made with.
TEST(Levels, TheNeedFollowsALevelChangedInTheStore) {
    Game g(storing({{"level", 1}}));
    EXPECT_EQ(g.core->number.nextLevelDiamonds, 108);
    g.app.storeTable.set(level, 10);
    g.app.storeTable.set(totalDiamonds, 200);
    g.core->updateEverything();
    EXPECT_EQ(g.core->number.nextLevelDiamonds, 11330);
    EXPECT_EQ(g.app.storeTable.level(), 10);  // 200 of 11,330: no level-up
    EXPECT_FALSE(g.core->state().owed.owes(slots::OwedSteps::Step::LevelUp));
    EXPECT_NEAR(barWidth(g), 270.0 * 200 / 11330, 1e-9);
    EXPECT_EQ(g.text("usersLevel"), "LEVEL 10");
    g.app.storeTable.set(level, 2);  // lowered: 200 of 384
    g.core->updateEverything();
    EXPECT_EQ(g.core->number.nextLevelDiamonds, 384);
    EXPECT_EQ(g.app.storeTable.level(), 2);
}

struct IconCase {
    const char* name;
    const char* role;  // "diamonds" or "diamondChest"
    bool doubleDiamonds;
    double paid;  // by the icon
};

class DiamondIcons : public ::testing::TestWithParam<IconCase> {};

// Level 6, bet 10: the bet raised by a quarter for each three levels and rounded up to a multiple
// of 5 is 15; a chest doubles it, double-diamond mode doubles again. The number is shown on the icon
// and the diamonds count with the spin's own.
TEST_P(DiamondIcons, PayTheLevelBonusOnce) {
    const IconCase c = GetParam();
    MachineSetup setup{"scenario", [&](const fs::path& dir) {
                           scenario::editJson(dir / "reeldata.json", [&](slots::Json& r) {
                               r["reelIcons"][6]["special"] = {{c.role, true}};  // icon 7
                           });
                           scenario::editJson(dir / "odds.json", [](slots::Json& o) {
                               o["forcedCombos"].push_back({2, 1, 2, 1, 7});  // combination 13
                           });
                       }};
    slots::Json store = {{"level", 6}, {"betAmount", 10}};
    if (c.doubleDiamonds) store["diamonds"] = {{"doubleTime", 6}};
    Game g(storing(store, false), setup);
    ASSERT_TRUE(g.core->isBuilt());
    g.nextResult({1, 13, 1});
    g.tapId("spinButton");
    g.rt.advance(4000);
    bool shown = false;
    if (auto* layer = g.core->groups.bonusesGroup.get())
        for (auto& child : layer->children())
            if (auto* t = dynamic_cast<engine::Text*>(child.get());
                t && t->text() == slots::numberText(c.paid))
                shown = true;
    EXPECT_TRUE(shown);
    g.playOut();
    const double spinDiamonds = 10 * (c.doubleDiamonds ? 2 : 1);
    EXPECT_EQ(g.app.storeTable.get(totalDiamonds), spinDiamonds + c.paid);
}

INSTANTIATE_TEST_SUITE_P(Level6Bet10, DiamondIcons,
                         ::testing::Values(IconCase{"Diamond", "diamonds", false, 15},
                                           IconCase{"Chest", "diamondChest", false, 30},
                                           IconCase{"ChestDoubled", "diamondChest", true, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// The popup's credits reach the credits through the chain, once; with the minigame unlocked no
// interstitial is asked for and a minigame opens 250 ms after the popup has gone.
TEST(Levels, ThePopupsCreditsArePaidOnceAndAnUnlockedMinigameFollows) {
    std::vector<double> minigames;
    std::vector<std::string> ads;
    Game g([&](Game& game) {
        withPopups(game);
        for (const char* name : {"wheel", "select_card", "pharaoh_chest", "cut_rope"})
            game.rt.scenes().registerScene(slots::screens::minigame(name), [&minigames, &game] {
                return std::make_unique<Noted>(minigames, game.rt);
            });
        // Level 3 comes next: its reward changes nothing, so only the credits follow.
        game.rt.files().writeDocumentAtomic("gamestore.json",
                                            R"({"level": 2, "diamonds": {"totalDiamonds": 380}})");
    });
    auto sub =
        g.rt.events().on<slots::AdListenerEvent>(slots::kAdListener, [&](const slots::AdListenerEvent& e) {
            if (e.adType != "banner") ads.push_back(e.adType + "/" + e.intent);
        });
    g.nextResult({1, 1, 1});
    g.tapId("spinButton");
    g.playOut(8000);
    ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::kLevelUp);
    const double before = g.credits();
    g.tapId("levelUpMinigame");
    g.rt.advance(1000);
    g.tapId("levelUpOk");
    g.rt.settle();
    const double closedAt = g.rt.clock().nowMs();
    g.playOut();
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    ASSERT_EQ(minigames.size(), 1u);
    EXPECT_NEAR(minigames[0] - closedAt, 250, 20);
    EXPECT_EQ(ads, (std::vector<std::string>{"video/show"}));
    const double won = g.core->number.amountWon;
    EXPECT_TRUE(won == 100 || won == 150 || won == 200 || won == 250) << won;
    EXPECT_EQ(g.credits(), before + won);
    EXPECT_EQ(g.app.storeTable.get(level), 3);
}

// A "Free" "Gift" reward owes the gift popup: the chain raises it after the level-up popup, and the
// spin ends once the gift is collected.
TEST(Levels, AGiftRewardRaisesTheGiftPopupNext) {
    Game g(storing({{"diamonds", {{"totalDiamonds", 104}}}}));
    g.spin({1, 1, 1});  // level 2: a gift
    ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::kLevelUp);
    g.rt.advance(1000);
    g.tapId("levelUpOk");
    g.rt.advance(1000);
    ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::kGiftPopup);
    EXPECT_FALSE(g.core->state().owed.owes(slots::OwedSteps::Step::Gift));
    g.tapId("giftClosed");
    g.tapId("giftOpened");
    g.playOut();
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
}

TEST(TopBar, TheAvatarAndNameTakeTheirPlacesAndFollowTheStore) {
    Game g(storing({{"username", "Lucky Star"}, {"avatar", "0"}}, false));
    auto* avatar = g.find("userAvatar");
    auto* name = dynamic_cast<engine::Text*>(g.find("userName"));
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(name, nullptr);
    const engine::Bounds a = avatar->contentBounds();
    EXPECT_NEAR(a.xMin, 5, 1e-9);
    EXPECT_NEAR(a.yMax - a.yMin, 84 - 15, 1e-9);  // fitted into the bar, never enlarged
    EXPECT_NEAR(name->contentBounds().xMin, a.xMax + 5, 1e-9);
    EXPECT_EQ(name->text(), "Lucky Star");
    // A portrait fills its square: its name keeps clear of it too; updateEverything redraws from
    // the store.
    g.app.storeTable.set(slots::store::avatar, "12");
    g.app.storeTable.set(slots::store::username, "Moon");
    g.core->updateEverything();
    avatar = g.find("userAvatar");
    name = dynamic_cast<engine::Text*>(g.find("userName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Moon");
    EXPECT_NEAR(name->contentBounds().xMin, avatar->contentBounds().xMax + 5, 1e-9);
    EXPECT_GT(name->contentBounds().xMin, avatar->contentBounds().xMax);
    EXPECT_EQ(dynamic_cast<engine::Image*>(avatar)->path, "images/myprofile/avatars/12.png");
    // An avatar id that is not a plain name shows the default picture.
    for (const char* bad : {"../../gamestore", "/etc/passwd", "", "a b"})
        EXPECT_EQ(slots::TopBar::avatarPicture(bad), "images/myprofile/avatars/0.png") << bad;
}

// The level text keeps its white-to-light-blue gradient; over the light-blue bar a dark edge on
// both sides of the glyphs is what makes it readable.
TEST(TopBar, TheLevelTextHasADarkEdgeOverItsGradient) {
    Game g(storing({{"level", 7}}, false));
    auto* level = dynamic_cast<engine::Text*>(g.find("usersLevel"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->text(), "LEVEL 7");
    EXPECT_EQ(level->size(), 35);
    const engine::Paint gradient = engine::Paint::vertical({1, 1, 1, 1}, {0.74f, 0.86f, 1, 1});
    EXPECT_EQ(level->fill, gradient);
    EXPECT_TRUE(level->emboss);
    for (const engine::Color& edge : {level->embossHighlight, level->embossShadow}) {
        EXPECT_LT(edge.r + edge.g + edge.b, 1.0f);  // dark against the bar's light blue
        EXPECT_GE(edge.a, 0.9f);
    }
}

TEST(TopBar, TheMenuOpensEvenMidSpinButTheProfileOnlyBetweenSpins) {
    std::vector<double> menus, profiles;
    Game g([&](Game& game) {
        game.rt.scenes().registerScene(slots::screens::kMenu,
                                       [&] { return std::make_unique<Noted>(menus, game.rt); });
        game.rt.scenes().registerScene(slots::screens::kMyProfile,
                                       [&] { return std::make_unique<Noted>(profiles, game.rt); });
    });
    g.nextResult({1, 1, 1});
    g.tapId("spinButton");
    g.rt.advance(200);
    g.tapId("userAvatar");
    g.tapId("menuButton");
    g.rt.settle();
    EXPECT_EQ(profiles.size(), 0u);
    EXPECT_EQ(menus.size(), 1u);
    g.playOut();
    g.tapId("userAvatar");
    g.rt.settle();
    EXPECT_EQ(profiles.size(), 1u);
}

// Designers' files with the bar's numbers missing or the diamond picture gone: the machine plays,
// the bar takes its defaults, and nothing else changes.
TEST(TopBar, AMachineWithoutTheBarsNumbersOrItsDiamondPictureStillPlays) {
    MachineSetup setup{"scenario", [](const fs::path& dir) {
                           scenario::editJson(dir / "machinedata.json", [](slots::Json& m) {
                               m["diamonds"] = {{"enabled", true}};
                           });
                           // The machine's pictures without diamond.png.
                           const fs::path real = fs::read_symlink(dir / "images");
                           fs::remove(dir / "images");
                           fs::create_directory(dir / "images");
                           for (auto& f : fs::directory_iterator(real))
                               if (f.path().filename() != "diamond.png")
                                   fs::create_symlink(f.path(), dir / "images" / f.path().filename());
                       }};
    Game g(storing({{"diamonds", {{"totalDiamonds", 54}}}}, false), setup);
    ASSERT_TRUE(g.core->isBuilt());
    EXPECT_TRUE(g.toasts->texts().empty());
    EXPECT_NEAR(barWidth(g), 270.0 * 54 / 108, 1e-9);
    EXPECT_EQ(g.find("diamondBar")->height(), 26);
    g.spin({1, 1, 1});
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
    EXPECT_EQ(g.app.storeTable.get(totalDiamonds), 59);
}

TEST(TopBar, WithoutATopBarLevelsStillRise) {
    MachineSetup setup{"scenario", [](const fs::path& dir) {
                           scenario::editJson(dir / "machinedata.json",
                                              [](slots::Json& m) { m["topBar"]["enabled"] = false; });
                       }};
    Game g(storing({{"diamonds", {{"totalDiamonds", 104}}}}, false), setup);
    ASSERT_TRUE(g.core->isBuilt());
    EXPECT_EQ(g.find("userAvatar"), nullptr);
    EXPECT_EQ(g.find("menuButton"), nullptr);
    g.spin({1, 1, 1});
    EXPECT_EQ(g.app.storeTable.level(), 2);
    EXPECT_FALSE(g.core->boolean.areReelsSpinning);
}

}  // namespace

// "DOUBLE DIAMOND MODE" follows the boost itself: up the moment a level's double diamonds are given
// (while their popup is still up), gone at the next level-up, and a timed boost's caption goes the
// second its end time passes, with nothing else refreshing the bar.
TEST(Levels, DoubleDiamondModeShowsFromTheBoostsStartToItsEnd) {
    Game g(storing({{"level", 3}, {"diamonds", {{"totalDiamonds", 862}}}}));  // 864 to level 4
    auto caption = [&g] {
        engine::DisplayObject* o = g.find("doubleDiamondText");
        return o && o->isVisible;
    };
    g.core->number.nextLevelDiamonds = slots::nextLevelDiamonds(3);
    g.nextResult({1, 1, 1});
    g.tapId("spinButton");
    for (int t = 0; t < 100 && g.rt.scenes().overlayName() != slots::screens::kLevelUp; ++t)
        g.rt.advance(100);
    ASSERT_EQ(g.rt.scenes().overlayName(), slots::screens::kLevelUp);
    EXPECT_EQ(g.text("levelUpRewardLine2"), "DIAMONDS");
    EXPECT_TRUE(caption());
    g.rt.advance(1000);
    g.tapId("levelUpOk");
    g.playOut();
    EXPECT_TRUE(caption());
    // The next level-up ends them, as the diamonds land, before the spin is over.
    g.app.storeTable.set(totalDiamonds, slots::nextLevelDiamonds(4) - 1);
    g.nextResult({1, 1, 1});
    g.tapId("spinButton");
    for (int t = 0; t < 30 && g.app.storeTable.level() == 4; ++t) g.rt.advance(100);
    EXPECT_EQ(g.app.storeTable.level(), 5);
    EXPECT_TRUE(g.core->boolean.areReelsSpinning);
    EXPECT_FALSE(caption());
    for (int t = 0; t < 100 && g.rt.scenes().overlayName() != slots::screens::kLevelUp; ++t)
        g.rt.advance(100);
    g.rt.advance(1000);
    g.tapId("levelUpOk");
    g.playOut();
    // Ten minutes of them from a gift: shown at once, and gone with the last second.
    g.core->runPowerupItem(slots::PowerupKind::DoubleDiamonds, 600);
    EXPECT_TRUE(caption());
    g.rt.advance(599000);
    EXPECT_TRUE(caption());
    g.rt.advance(1500);
    EXPECT_FALSE(caption());
}
