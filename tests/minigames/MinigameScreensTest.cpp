// The three minigames over a stand-in machine, on the virtual clock with the game's resources: the
// contract (sounds, the prize scale, the guard, one hand-back), each game's timing and taps, and
// games whose pictures are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "app/Events.h"
#include "app/Screens.h"
#include "engine/audio/RecordingAudio.h"
#include "minigames/Minigames.h"
#include "minigames/pharaoh_chest/PharaohChest.h"
#include "minigames/select_card/SelectCard.h"
#include "minigames/wheel/Wheel.h"
#include "tests/scenes/PopupTestSupport.h"
#include "utilities/Format.h"

namespace {

namespace fs = std::filesystem;
using namespace popuptest;
using engine::Runtime;
using slots::selectcard::Card;
constexpr double kFrame = Runtime::kFrameMs;

// The game's resources, with the named files left out (everything else links to the real bundle).
struct ResourcesWithout {
    fs::path dir = fs::temp_directory_path() /
                   ("slots-minigames-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    explicit ResourcesWithout(std::set<std::string> missing) {
        const fs::path real = SLOTS_RESOURCES_DIR;
        fs::remove_all(dir);
        copyOrLink(real, dir, "", missing);
    }
    ~ResourcesWithout() { fs::remove_all(dir); }
    // Links what holds nothing missing, and makes real folders down to each missing file.
    static void copyOrLink(const fs::path& from, const fs::path& to, const std::string& rel,
                           const std::set<std::string>& missing) {
        fs::create_directories(to);
        for (auto& e : fs::directory_iterator(from)) {
            const std::string name = rel + e.path().filename().string();
            if (missing.count(name)) continue;
            bool holds = false;
            for (auto& m : missing) holds = holds || m.rfind(name + "/", 0) == 0;
            if (holds)
                copyOrLink(e.path(), to / e.path().filename(), name + "/", missing);
            else
                fs::create_symlink(e.path(), to / e.path().filename());
        }
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// A headless game with the stand-in machine beneath and the minigames registered as the game does.
struct Minigames : ::testing::Test {
    std::unique_ptr<ResourcesWithout> res;
    engine::RecordingAudio* audio = nullptr;
    std::unique_ptr<Runtime> rtp;
    std::unique_ptr<slots::App> appp;
    Calls calls;
    std::vector<std::string> ads;
    engine::Subscription adSub;

    Minigames() { start(SLOTS_RESOURCES_DIR); }
    void start(const fs::path& resources) {
        engine::Backends b;
        b.files = std::make_unique<engine::ScratchFiles>(resources);
        auto a = std::make_unique<engine::RecordingAudio>(true);
        audio = a.get();
        b.audio = std::move(a);
        appp.reset();
        rtp = std::make_unique<Runtime>(Runtime::Mode::Virtual, 7, std::move(b));
        appp = std::make_unique<slots::App>(*rtp);
        app().makeSounds();
        rt().scenes().registerScene("core", [this] { return std::make_unique<FakeMachine>(calls); });
        slots::registerMinigames(rt().scenes(), app());
        rt().scenes().gotoScene("core");
        rt().settle();
        adSub = rt().events().on<slots::AdListenerEvent>(
            slots::kAdListener,
            [this](const slots::AdListenerEvent& e) { ads.push_back(e.adType + "/" + e.intent); });
    }
    void startWithout(std::set<std::string> missing) {
        res = std::make_unique<ResourcesWithout>(std::move(missing));
        start(res->dir);
    }
    Runtime& rt() { return *rtp; }
    slots::App& app() { return *appp; }
    FakeMachine& machine() { return *dynamic_cast<FakeMachine*>(rt().scenes().currentScene()); }

    // Opens a minigame as the machine does: the guard set, modal, with a fade; returns when shown.
    template <class Game>
    Game* open(const std::string& name) {
        machine().state_.boolean.isInMinigame = true;
        EXPECT_TRUE(
            rt().scenes().showOverlay(slots::screens::minigame(name), {.isModal = true, .fade = true}));
        rt().settle();
        rt().advance(500 + kFrame);
        EXPECT_TRUE(rt().scenes().overlayShown());
        return dynamic_cast<Game*>(rt().scenes().overlay());
    }
    // Up until fully hidden: an overlay fading out is no longer the scene manager's overlay, but its
    // view is still on screen and its prize not yet handed back.
    bool up() { return rt().overlayLayer().numChildren() > 0; }
    engine::DisplayObject* find(const std::string& id) { return rt().stage().root().findById(id); }
    void tapId(const std::string& id) {
        engine::DisplayObject* o = find(id);
        ASSERT_NE(o, nullptr) << id;
        const engine::Bounds b = o->contentBounds();
        rt().tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    std::string text(const std::string& id) {
        auto* t = dynamic_cast<engine::Text*>(find(id));
        return t ? t->text() : "<no " + id + ">";
    }
    int plays(const std::string& file) const {
        int n = 0;
        for (auto& e : audio->events())
            if (e.type == engine::AudioEvent::Type::Play && e.path.find(file) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> payouts() const {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c.rfind("runPayout", 0) == 0) out.push_back(c);
        return out;
    }
    // Runs frame by frame until `done` holds (false when it never did within maxMs).
    template <class F>
    bool until(F done, double maxMs = 60000) {
        for (double t = 0; t < maxMs; t += kFrame) {
            if (done()) return true;
            rt().stepFrame();
        }
        return done();
    }
    // After the game: hidden, the guard released, the prize handed back once, every sound removed.
    void expectHandedBack(double prize, const std::vector<std::string>& sounds) {
        EXPECT_FALSE(up());
        EXPECT_FALSE(machine().state_.boolean.isInMinigame);
        EXPECT_EQ(payouts(), (std::vector<std::string>{"runPayout(" + std::to_string(int(prize)) + ")"}));
        for (auto& id : sounds) EXPECT_FALSE(app().sounds->has(id)) << id;
        rt().advance(10000);
        EXPECT_EQ(payouts().size(), 1u);
    }
};

// --- The wheel -----------------------------------------------------------------------------------

TEST_F(Minigames, TheWheelSpinsByItselfAndPaysTheWedgeUnderThePointerTimesTheLevel) {
    app().storeTable.set(slots::store::level, 3);
    auto* wheel = open<slots::Wheel>("wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(app().sounds->channelOf("wheelspinning"), 1);
    EXPECT_EQ(app().sounds->channelOf("wheelstop"), 2);
    EXPECT_EQ(app().sounds->channelOf("cheering"), 3);
    EXPECT_EQ(app().sounds->fileType(), "ogg");
    // Wedge 9 at level 3 reads $3000, one character a line, each over its shadow.
    auto* label = dynamic_cast<engine::Group*>(find("wheelLabel9"));
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->numChildren(), 10u);
    EXPECT_EQ(dynamic_cast<engine::Text&>(label->child(9)).text(), "0");
    EXPECT_EQ(dynamic_cast<engine::Text&>(label->child(1)).text(), "$");
    EXPECT_EQ(dynamic_cast<engine::Text&>(label->child(1)).size(), 40);
    EXPECT_GE(wheel->startRotation(), 1);
    EXPECT_LE(wheel->startRotation(), 360);
    EXPECT_EQ(find("wheel")->rotation, wheel->startRotation());
    // The spin starts 750 ms after the overlay is fully shown.
    rt().advance(750 - 2 * kFrame);
    EXPECT_FALSE(wheel->spin());
    rt().advance(2 * kFrame);
    ASSERT_TRUE(wheel->spin());
    EXPECT_TRUE(wheel->isWheelSpinning());
    wheel->spinWheel(1000);                         // a second spin while one runs is ignored
    app().storeTable.set(slots::store::level, 10);  // a level-up mid-game changes nothing
    ASSERT_TRUE(until([&] { return wheel->spin()->phase() == slots::wheel::WheelSpin::Phase::Stopped; }));
    EXPECT_FALSE(wheel->isWheelSpinning());
    const int wedge = slots::wheel::pointerWedge(find("wheel")->rotation);
    const double prize = slots::wheel::kBaseValues[static_cast<size_t>(wedge - 1)] * 3;
    EXPECT_EQ(wheel->prize(), prize);
    EXPECT_EQ(plays("wheelstop"), 1);
    // The win screen 1500 ms after the stop, the hide 5500 ms after it (with the fade it opened with).
    rt().advance(1500 - kFrame);
    EXPECT_EQ(find("wheelPrize"), nullptr);
    rt().advance(2 * kFrame);
    EXPECT_EQ(text("wheelPrize"), "$" + slots::number_format(prize, 0));
    EXPECT_EQ(plays("cheering"), 1);
    rt().advance(4000 - 2 * kFrame);
    EXPECT_TRUE(up());
    EXPECT_TRUE(payouts().empty());
    rt().advance(2 * kFrame + 500);
    expectHandedBack(prize, {"wheelspinning", "wheelstop", "cheering"});
}

// Every label, shadow included, lies between the hub's gold rim (53 units from the centre in the
// artwork) and the inside of the outer rim (275): the longest labels of the highest level too.
TEST_F(Minigames, TheWheelLabelsStayBetweenTheHubAndTheRimAtEveryLevel) {
    constexpr double kHubRim = 53, kOuterRim = 275;
    for (double level : {1.0, 3.0, 30.0, 100.0}) {
        start(SLOTS_RESOURCES_DIR);
        app().storeTable.set(slots::store::level, level);
        ASSERT_NE(open<slots::Wheel>("wheel"), nullptr);
        for (int i = 1; i <= slots::wheel::kWedges; ++i) {
            auto* label = dynamic_cast<engine::Group*>(find("wheelLabel" + std::to_string(i)));
            ASSERT_NE(label, nullptr);
            const double from = std::hypot(label->x, label->y);
            for (size_t c = 0; c < label->numChildren(); ++c) {
                auto& ch = dynamic_cast<engine::Text&>(label->child(c));
                // A character's em square, along the radius: its "down" points at the hub.
                EXPECT_GE(from - (ch.y + ch.size() / 2), kHubRim) << level << " wedge " << i;
                EXPECT_LE(from - (ch.y - ch.size() / 2), kOuterRim) << level << " wedge " << i;
            }
        }
    }
}

// The wheel counts frames, not milliseconds: frames of 50 ms stop it on the same wedge as frames of
// 1000/60 ms, and a frame of a whole second does not carry it past its stop.
TEST_F(Minigames, LongFramesLandTheWheelOnTheSameWedge) {
    auto* wheel = open<slots::Wheel>("wheel");
    wheel->spinWheel(1234);
    slots::wheel::WheelSpin expected(wheel->startRotation(), 1234);
    while (!expected.step()) {
    }
    double t = rt().now();
    for (int i = 0; i < 400 && wheel->spin()->phase() != slots::wheel::WheelSpin::Phase::Stopped; ++i)
        rt().frameAt(t += i % 9 == 0 ? 1000 : 50);
    ASSERT_EQ(wheel->spin()->phase(), slots::wheel::WheelSpin::Phase::Stopped);
    EXPECT_EQ(find("wheel")->rotation, expected.rotation());
    EXPECT_EQ(wheel->spin()->steps(), expected.steps());
}

TEST_F(Minigames, AMissingWheelPictureSaysSoAndClosesWithNothingToPay) {
    startWithout({"minigames/wheel/images/wheel.png"});
    machine().state_.boolean.isInMinigame = true;
    ASSERT_TRUE(
        rt().scenes().showOverlay(slots::screens::minigame("wheel"), {.isModal = true, .fade = true}));
    rt().settle();
    rt().advance(100);
    auto& toasts = dynamic_cast<engine::RecordingToasts&>(rt().toasts());
    EXPECT_EQ(toasts.texts(), (std::vector<std::string>{"images/wheel.png missing"}));
    expectHandedBack(0, {"wheelspinning", "wheelstop", "cheering"});
}

// --- The select-card game ------------------------------------------------------------------------

struct SelectCardGame : Minigames {
    slots::SelectCard* game = nullptr;
    void openGame() {
        game = open<slots::SelectCard>("select_card");
        ASSERT_NE(game, nullptr);
    }
    int positionOf(Card kind, const std::set<int>& skip = {}) {
        for (int i = 1; i <= 6; ++i)
            if (game->deck()[static_cast<size_t>(i - 1)] == kind && !skip.count(i)) return i;
        return 0;
    }
    void tapCard(int position) {
        const double x = slots::SelectCard::kSlotX[static_cast<size_t>((position - 1) % 3)];
        rt().tap(x, position <= 3 ? slots::SelectCard::kUpperRowY : slots::SelectCard::kLowerRowY);
    }
    void dealt() {
        ASSERT_TRUE(until([&] { return !game->dealing(); }));
    }
};

// The deal: six swipes, the status line once a card lands, the last card at 2800 ms; taps before
// then turn nothing.
TEST_F(SelectCardGame, TheDealTakes2800MsAndTapsDuringItDoNothing) {
    const double opened = rt().now();
    openGame();
    EXPECT_EQ(ads, (std::vector<std::string>{"banner/hide"}));
    EXPECT_EQ(app().sounds->channelOf("bomb"), 1);
    for (const char* id : {"swipe", "flip", "winner", "shuffle", "multiplier"})
        EXPECT_EQ(app().sounds->channelOf(id), -1) << id;
    EXPECT_EQ(game->dealCount(), 1);
    EXPECT_FALSE(find("selectCardStatus")->isVisible);
    for (int i = 1; i <= 6; ++i) tapCard(i);
    rt().advance(2800 - (rt().now() - opened) - kFrame);
    EXPECT_TRUE(game->dealing());
    EXPECT_EQ(plays("swipe"), 6);
    EXPECT_TRUE(find("selectCardStatus")->isVisible);
    EXPECT_EQ(text("selectCardStatus"), "SELECT A CARD");
    tapCard(1);
    rt().advance(2 * kFrame);
    EXPECT_FALSE(game->dealing());
    rt().advance(500);
    EXPECT_EQ(plays("flip"), 0);
    EXPECT_EQ(find("cardFace1"), nullptr);
}

// A credits card adds base x (3..10) x 25; taps while it resolves and on the turned card do nothing;
// a multiplier then doubles or quadruples what was won.
TEST_F(SelectCardGame, CreditsAddAndMultipliersMultiplyInPickOrder) {
    app().storeTable.set(slots::store::level, 6);  // base 6
    openGame();
    dealt();
    const int credits = positionOf(Card::Credits), multiplier = positionOf(Card::Multiplier);
    ASSERT_GT(credits, 0);
    ASSERT_GT(multiplier, 0);
    tapCard(credits);
    rt().advance(100);
    tapCard(multiplier);  // being resolved: ignored
    rt().advance(400);
    const double first = game->runningWin();
    EXPECT_GE(first, 6 * 3 * 25);
    EXPECT_LE(first, 6 * 10 * 25);
    EXPECT_EQ(std::fmod(first, 150), 0);
    EXPECT_EQ(text("selectCardWin"), slots::number_format(first, 0));
    EXPECT_EQ(plays("flip"), 1);
    EXPECT_EQ(plays("winner"), 1);
    tapCard(credits);  // already turned
    rt().advance(500);
    EXPECT_EQ(game->runningWin(), first);
    EXPECT_EQ(plays("flip"), 1);
    tapCard(multiplier);
    rt().advance(500);
    EXPECT_TRUE(game->runningWin() == first * 2 || game->runningWin() == first * 4) << game->runningWin();
    EXPECT_EQ(plays("multiplier"), 1);
    EXPECT_TRUE(find("cardFace" + std::to_string(multiplier)) != nullptr);
}

// The flip: the back shrinks for 250 ms, the face widens for 150 ms; a multiplier first leaves 0.
TEST_F(SelectCardGame, TheFlipShrinksThenWidens) {
    openGame();
    dealt();
    const int m = positionOf(Card::Multiplier);
    const double width = find("card" + std::to_string(m))->width();
    tapCard(m);
    rt().advance(125);
    EXPECT_NEAR(find("card" + std::to_string(m))->width(), width / 2, width * 0.1);
    rt().advance(125 + kFrame);
    auto* face = find("cardFace" + std::to_string(m));
    ASSERT_NE(face, nullptr);
    EXPECT_LT(face->width(), width * 0.2);
    rt().advance(150);
    EXPECT_EQ(find("cardFace" + std::to_string(m))->width(), width);
    EXPECT_EQ(game->runningWin(), 0);
    EXPECT_EQ(text("selectCardWin"), "0");
}

// In deal 1 every card can be turned, the shuffle card last; its deal brings the first bomb.
TEST_F(SelectCardGame, AllSixTurnInTheFirstDealAndTheShuffleDealsAgainWithABomb) {
    openGame();
    dealt();
    const int shuffleAt = positionOf(Card::Shuffle);
    for (int i = 1; i <= 6; ++i) {
        if (i == shuffleAt) continue;
        tapCard(i);
        rt().advance(450);
    }
    EXPECT_EQ(game->dealCount(), 1);
    const double won = game->runningWin();
    EXPECT_GT(won, 0);
    tapCard(shuffleAt);
    rt().advance(450);
    EXPECT_TRUE(game->dealing());
    EXPECT_EQ(plays("shuffle"), 1);
    rt().advance(750);
    EXPECT_EQ(game->dealCount(), 2);
    EXPECT_EQ(slots::selectcard::count(game->deck(), Card::Bomb), 1);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(find("cardFace" + std::to_string(i)), nullptr) << i;
    dealt();
    EXPECT_EQ(game->runningWin(), won);
}

// A shuffle, then a bomb in deal 2: GAME OVER, the pulse, the hide 3000 ms after the bomb's face; 0 is
// handed back and the guard is released.
TEST_F(SelectCardGame, AShuffleThenABombPaysNothingAndReleasesTheGuard) {
    openGame();
    dealt();
    tapCard(positionOf(Card::Shuffle));
    rt().advance(250 + 150 + 750 + kFrame);
    ASSERT_EQ(game->dealCount(), 2);
    dealt();
    const int bomb = positionOf(Card::Bomb);
    tapCard(bomb);
    rt().advance(250 + kFrame);
    EXPECT_TRUE(game->gameOver());
    EXPECT_EQ(text("selectCardStatus"), "GAME OVER");
    const double bombAt = rt().now();
    rt().advance(750);
    EXPECT_GT(find("selectCardWinBg")->xScale, 2);  // the pulse at its height
    EXPECT_EQ(plays("bomb"), 1);
    for (int i = 1; i <= 6; ++i) tapCard(i);  // the game is over
    rt().advance(3000 - (rt().now() - bombAt) - 2 * kFrame);
    EXPECT_TRUE(up());
    EXPECT_EQ(plays("flip"), 2);
    rt().advance(3 * kFrame + 500);  // and its fade
    expectHandedBack(0, {"swipe", "flip", "winner", "shuffle", "multiplier", "bomb"});
}

TEST_F(SelectCardGame, AMissingCardPictureStillPlaysToTheEnd) {
    startWithout({"minigames/select_card/images/card.png", "minigames/select_card/images/bomb.png"});
    openGame();
    std::set<int> turned;
    for (int round = 0; round < 40 && up() && !game->gameOver(); ++round) {
        dealt();
        if (game->gameOver()) break;
        int pick = positionOf(Card::Bomb);
        if (!pick) pick = positionOf(Card::Credits, turned);
        if (!pick) pick = positionOf(Card::Multiplier, turned);
        if (!pick) pick = positionOf(Card::Shuffle);
        tapCard(pick);
        rt().advance(1300);
        turned.insert(pick);
        if (game->dealCount() > 1) turned.clear();
    }
    ASSERT_TRUE(game->gameOver());
    const double prize = game->prize();
    ASSERT_TRUE(until([&] { return !up(); }));
    expectHandedBack(prize, {"bomb"});
}

// --- The pharaoh-chest game ----------------------------------------------------------------------

TEST_F(Minigames, ThreeChestsTappedWithin375MsAllCountAndTheGameClosesOnce) {
    app().storeTable.set(slots::store::level, 8);
    auto* game = open<slots::PharaohChest>("pharaoh_chest");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(ads.empty());  // the chests leave the banner alone
    ASSERT_TRUE(audio->playing(1));
    EXPECT_EQ(audio->playing(1)->plays, 0);  // the music loops
    EXPECT_EQ(text("chestTotal"), "0");
    const double x1 = find("chest1")->x;
    tapId("chest1");
    rt().advance(100);
    tapId("chest1");  // shaking: nothing
    EXPECT_NE(find("chest1")->x, x1);
    tapId("chest5");
    rt().advance(100);
    tapId("chest9");
    const double thirdShown = rt().now() + 375;
    EXPECT_EQ(game->opened(), 3);
    EXPECT_EQ(plays("shake"), 3);
    rt().advance(375 - 200 - kFrame);
    EXPECT_EQ(find("chestOpen1"), nullptr);
    rt().advance(2 * kFrame);
    ASSERT_NE(find("chestOpen1"), nullptr);
    EXPECT_EQ(find("chestOpen1")->x, 150);
    EXPECT_EQ(find("chestOpen1")->xScale, 1.5);
    rt().advance(200);
    double sum = 0;
    for (const char* id : {"chestPrize1", "chestPrize5", "chestPrize9"}) {
        const double p = std::stod(slots::str_replace(",", "", text(id)));  // 1,200 and the like
        EXPECT_GE(p, 600);
        EXPECT_LE(p, 2000);
        EXPECT_EQ(std::fmod(p, 200), 0);
        sum += p;
    }
    EXPECT_EQ(text("chestTotal"), slots::number_format(sum, 0));
    EXPECT_EQ(game->total(), sum);
    tapId("chest2");  // past the third: stays closed
    rt().advance(500);
    EXPECT_NE(find("chest2"), nullptr);
    EXPECT_EQ(find("chestOpen2"), nullptr);
    EXPECT_EQ(game->total(), sum);
    EXPECT_EQ(plays("shake"), 3);
    // The hide comes 1500 ms after the third prize shows, with no fade.
    rt().advance(thirdShown + 1500 - kFrame - rt().now());
    EXPECT_TRUE(up());
    rt().advance(2 * kFrame);
    EXPECT_FALSE(audio->playing(1));
    expectHandedBack(sum, {"bg", "shake"});
}

TEST_F(Minigames, AMissingChestPictureStillPlaysToTheEnd) {
    startWithout(
        {"minigames/pharaoh_chest/images/chest.png", "minigames/pharaoh_chest/images/chest-open.png"});
    auto* game = open<slots::PharaohChest>("pharaoh_chest");
    ASSERT_NE(game, nullptr);
    for (int i = 1; i <= 3; ++i) {
        tapId("chest" + std::to_string(i));
        rt().advance(400);
    }
    EXPECT_EQ(game->shown(), 3);
    const double prize = game->total();
    rt().advance(1500);
    expectHandedBack(prize, {"bg", "shake"});
}

// A game replaced by another overlay still hands its prize back once.
TEST_F(Minigames, AReplacedGameStillHandsBackOnce) {
    open<slots::PharaohChest>("pharaoh_chest");
    tapId("chest4");
    rt().advance(400);
    const double prize = dynamic_cast<slots::PharaohChest*>(rt().scenes().overlay())->total();
    rt().scenes().showOverlay(slots::screens::minigame("wheel"), {.isModal = true});
    rt().settle();
    EXPECT_EQ(payouts(), (std::vector<std::string>{"runPayout(" + std::to_string(int(prize)) + ")"}));
    EXPECT_FALSE(app().sounds->has("bg"));
}

}  // namespace
