// The player screens played through taps, drags and typing over a whole game: the menu, settings,
// the profile, the splash and welcome, and the pay table and payline screens. Unless a test says
// otherwise the game is a second launch (a record on disk), so no welcome stands in the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Events.h"
#include "app/Screens.h"
#include "engine/display/Slider.h"
#include "engine/display/Switch.h"
#include "engine/display/TextField.h"
#include "engine/render/SdlRenderer.h"
#include "scenes/Menu.h"
#include "scenes/MyProfile.h"
#include "scenes/PayScreens.h"
#include "scenes/PlayerScreens.h"
#include "scenes/Popups.h"
#include "utilities/ScreenArt.h"
#include "tests/scenario/ScenarioGame.h"

namespace {

using scenario::Game;
using scenario::MachineSetup;

// The game-server client as far as these screens call it.
struct RecordingCalls final : slots::NetworkCalls {
    // Tests compare this whole list, so the order and number of calls matter as well as their
    // kind. The two methods with empty bodies leave no entry and cannot disturb such a comparison.
    std::vector<std::string> calls;
    void submitUsersData(bool show, bool verbose) override {
        // The two digits are `show` and then `verbose`: a call with both true is kept as "submit
        // 11".
        calls.push_back(std::string("submit ") + (show ? "1" : "0") + (verbose ? "1" : "0"));
    }
    void restoreUsersData() override { calls.push_back("restore"); }
    void getMachineConfigs() override {}
    void currentRank(double) override {}
    void showSupportOverlay() override { calls.push_back("support"); }
};

// Stands in for the promotion service: `package` is what it offers the menu, and `opened` keeps
// the packages whose store page was asked for.
struct RecordingPromote final : slots::Promote {
    std::string package;
    std::vector<std::string> opened;
    std::optional<std::string> getHouseAdPackageNamePopup() const override { return std::nullopt; }
    std::optional<std::string> getHouseAdPackageNameMenuItem() const override {
        // An empty `package` means there is nothing to promote, and the menu then has no item for
        // it.
        return package.empty() ? std::nullopt : std::optional(package);
    }
    void openStore(const std::string& p) override { opened.push_back(p); }
    void scheduleReward(const std::string&) override {}
};

// The defaults describe a second launch seen after its splash: a record with a name, and a start
// at 3100 ms, just past the splash's three seconds. A test sets only the fields it is about.
struct Launch {
    bool firstRun = false;
    std::string store = R"({"username": "Lucky Star"})";
    MachineSetup machine = {};
    double startMs = 3100;
    // Runs last in the setup, after the overlays are registered and the record is written, so it
    // can replace either.
    std::function<void(Game&)> before = {};
};

// A game with every overlay of the build registered, and the game-server client recorded.
struct Screens {
    std::unique_ptr<Game> game;
    // Borrowed: the app owns the recorder once the constructor has handed it over, so this pointer
    // is good only as long as `game` is.
    RecordingCalls* net = nullptr;
    explicit Screens(const Launch& l = {}) {
        // The setup lambda holds `l` by reference, and `l` is often a temporary made in the test's
        // declaration, so the lambda must not be run after that declaration has finished.
        game = std::make_unique<Game>(
            [&l](Game& g) {
                slots::registerPopups(g.rt.scenes(), g.app);
                slots::registerPlayerScreens(g.rt.scenes(), g.app);
                if (!l.firstRun) {
                    // This ASSERT returns from the lambda only, so `before` is skipped on failure
                    // while the constructor carries on.
                    ASSERT_TRUE(g.rt.files().writeDocumentAtomic("gamestore.json", l.store));
                }
                if (l.before) l.before(g);
            },
            l.machine, l.startMs);
        // The recorder goes in once the game is built, so `calls` starts empty and holds nothing
        // from the launch itself.
        auto calls = std::make_unique<RecordingCalls>();
        net = calls.get();
        game->app.networkcalls = std::move(calls);
    }
    Game& g() { return *game; }
    std::string overlay() { return game->rt.scenes().overlayName(); }
    template <class T>
    T* screen() {
        // Null both when no overlay is up and when the one that is up has another type, so a
        // non-null result also proves which screen is showing.
        return dynamic_cast<T*>(game->rt.scenes().overlay());
    }
    slots::Json saved() {
        // Reads the file rather than the store in memory, so it shows what has really been saved.
        // Without a file the result is a null Json.
        auto text = game->rt.files().readDocument("gamestore.json");
        return text ? slots::Json::parse(*text) : slots::Json();
    }
};

// Position of a child with `id` in its group (the one drawn last is on top).
int stackIndex(engine::Group& g, const std::string& id) {
    // Children are drawn in index order, so a greater index is nearer the player. A missing id
    // gives -1, which is below every real place.
    for (size_t i = 0; i < g.numChildren(); ++i)
        if (g.child(i).id == id) return static_cast<int>(i);
    return -1;
}

// ---- The menu ----

slots::Menu* openMenu(Screens& s) {
    // 500 ms outlasts the slide-in, which is over by 460 ms, so the caller gets a panel at rest.
    // The result is null if the tap did not bring up the menu.
    s.g().tapId("menuButton");
    s.g().rt.advance(500);
    return s.screen<slots::Menu>();
}

std::vector<std::string> labels(const slots::Menu& m) {
    std::vector<std::string> out;
    for (const auto& i : m.items()) out.push_back(i.label);
    return out;
}

TEST(Menu, ItemsWithoutAPackageWithOneAndWithTheDebugFlag) {
    Screens plain;
    slots::Menu* m = openMenu(plain);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(labels(*m),
              (std::vector<std::string>{"Power Ups", "View Leaderboards", "View Paylines", "Settings", "Game History"}));
    EXPECT_EQ(plain.g().text("menuLabel1"), "Power Ups");
    EXPECT_EQ(plain.g().find("menu_showDebug"), nullptr);

    Screens promoted;
    auto promote = std::make_unique<RecordingPromote>();
    promote->package = "com.example.newest";
    RecordingPromote* p = promote.get();
    promoted.g().app.promote = std::move(promote);
    m = openMenu(promoted);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items().size(), 6u);
    const std::string bucket = promoted.g().app.abBucket->bucket();
    EXPECT_EQ(m->items()[0].label, bucket == "B" ? "Get 10,000 free credits!\nTap and install out latest app"
                                                 : "Download our latest app!\nGet 10,000 free credits");
    EXPECT_EQ(m->items()[0].icon, "coins.png");
    promoted.g().tapId("menu_newestApp");
    EXPECT_EQ(p->opened, std::vector<std::string>{"com.example.newest"});
    EXPECT_EQ(promoted.overlay(), "");
    const auto& log = promoted.g().app.log.lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "design event House Ad:Menu:Installed"), log.end());

    Screens debug;
    debug.g().app.isDebug = true;
    m = openMenu(debug);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items().size(), 6u);
    EXPECT_EQ(m->items().back().label, "Debugger");
    debug.g().tapId("menu_showDebug");  // the console is not in this build: the menu goes all the same
    EXPECT_EQ(debug.overlay(), "");
}

TEST(Menu, SlidesInAndEachItemOpensItsScreen) {
    Screens s;
    s.g().tapId("menuButton");
    auto* m = s.screen<slots::Menu>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->panelX(), slots::Menu::kClosedX);
    s.g().rt.advance(460);
    EXPECT_DOUBLE_EQ(m->panelX(), slots::Menu::kOpenX);
    EXPECT_DOUBLE_EQ(slots::Menu::kOpenX, 292);
    EXPECT_DOUBLE_EQ(slots::Menu::kPanelWidth, 432);
    s.g().rt.tap(100, 600);
    s.g().rt.advance(300);
    struct Case {
        const char* item;
        std::string overlay;
    };
    for (const Case& c : {Case{"menu_launchPowerups", slots::screens::kPowerups},
                          Case{"menu_showPaylines", slots::screens::kPayInfo},
                          Case{"menu_showSettings", slots::screens::kSettings},
                          Case{"menu_showHistory", slots::screens::kHistory},
                          Case{"menuHeader", slots::screens::kMyProfile}}) {
        ASSERT_NE(openMenu(s), nullptr) << c.item << " over '" << s.overlay() << "'";
        s.g().tapId(c.item);
        s.g().rt.advance(600);
        EXPECT_EQ(s.overlay(), c.overlay) << c.item;
        s.g().rt.scenes().hideOverlay(false);
        s.g().rt.advance(600);
    }
    ASSERT_NE(openMenu(s), nullptr);
    s.g().tapId("menu_launchLeaderboards");
    EXPECT_EQ(s.overlay(), "");
    EXPECT_EQ(s.net->calls, std::vector<std::string>{"submit 11"});
}

TEST(Menu, DragsFollowTheFingerAndCloseOnlyPastTheThreshold) {
    Screens s;
    // This pointer is used through all the drags below, which is sound because the menu stays up
    // until the last one. It must not be touched after that.
    slots::Menu* m = openMenu(s);
    ASSERT_NE(m, nullptr);
    engine::Runtime& rt = s.g().rt;
    // 60 to the right: springs back in 225 ms.
    rt.drag(500, 600, 560, 600, 200);
    EXPECT_EQ(s.overlay(), slots::screens::kMenu);
    rt.advance(240);
    EXPECT_DOUBLE_EQ(m->panelX(), slots::Menu::kOpenX);
    // To the left, however far: never past the open place.
    rt.touch(engine::TouchPhase::Began, 600, 600);
    // Moved in steps of 10 and checked at each one, 50 in all, because a panel that overshot and
    // came back before the finger lifted would pass a check made only at the end.
    for (int x = 590; x >= 100; x -= 10) {
        rt.touch(engine::TouchPhase::Moved, x, 600);
        ASSERT_GE(m->panelX(), slots::Menu::kOpenX) << x;
    }
    rt.touch(engine::TouchPhase::Ended, 100, 600);
    rt.advance(240);
    EXPECT_DOUBLE_EQ(m->panelX(), slots::Menu::kOpenX);
    // 73 exactly still springs back; 80 closes in 200 ms.
    rt.drag(400, 600, 473, 600, 200);
    rt.advance(240);
    EXPECT_EQ(s.overlay(), slots::screens::kMenu);
    EXPECT_DOUBLE_EQ(m->panelX(), slots::Menu::kOpenX);
    // 80 units is past the threshold of 73, but the panel still has to slide out: the overlay is
    // there right after the drag and gone 210 ms later.
    rt.drag(400, 600, 480, 600, 200);
    EXPECT_EQ(s.overlay(), slots::screens::kMenu);
    rt.advance(210);
    EXPECT_EQ(s.overlay(), "");
}

TEST(Menu, ATapBesideThePanelClosesItAndTheTextsRestore) {
    Screens s;
    ASSERT_NE(openMenu(s), nullptr);
    s.g().rt.tap(100, 600);
    EXPECT_EQ(s.overlay(), slots::screens::kMenu);  // sliding out
    s.g().rt.advance(210);
    EXPECT_EQ(s.overlay(), "");
    // Each text closes the menu at once, without the slide, so the menu is opened afresh for the
    // second one. Both ask for a restore, hence two entries.
    for (const char* id : {"menuVersion", "menuDeviceId"}) {
        ASSERT_NE(openMenu(s), nullptr);
        s.g().tapId(id);
        EXPECT_EQ(s.overlay(), "") << id;
    }
    EXPECT_EQ(s.net->calls, (std::vector<std::string>{"restore", "restore"}));
}

TEST(Menu, AnEmptyNameShowsNoNameAndTheStoredAvatar) {
    Screens s({.store = R"({"username": "", "avatar": "12"})"});
    ASSERT_NE(openMenu(s), nullptr);
    EXPECT_EQ(s.g().text("menuName"), "No Name");
    auto* avatar = dynamic_cast<engine::Image*>(s.g().find("menuAvatar"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->path, "images/myprofile/avatars/12.png");
    // The drawn width is the picture's own width times its scale, and it must leave at least 10
    // units of the header's height free.
    EXPECT_LE(avatar->width() * avatar->xScale, slots::Menu::kHeaderHeight - 10);
}

// ---- Settings ----

void openSettings(Screens& s) {
    // An ASSERT in a helper ends the helper only. After a failure here the test goes on, so later
    // lookups may come back null.
    ASSERT_NE(openMenu(s), nullptr);
    s.g().tapId("menu_showSettings");
    s.g().rt.advance(100);
    ASSERT_EQ(s.overlay(), slots::screens::kSettings);
}

// Null when nothing has that name or when what has it is not a switch, which is how a row without
// one is recognised.
engine::Switch* switchFor(Screens& s, const std::string& name) {
    return dynamic_cast<engine::Switch*>(s.g().find(name));
}

TEST(Settings, AnEmptyListAndARowWithoutASwitch) {
    Screens empty;
    // The rows come from the machine's data, so it has to be edited before the screen is opened.
    empty.g().editMachine([](slots::Json& d) { d["settings"] = slots::Json::array(); });
    openSettings(empty);
    EXPECT_EQ(empty.g().find("settingsRow1"), nullptr);
    empty.g().tapId("settingsClose");
    EXPECT_EQ(empty.overlay(), "");

    Screens plain;
    plain.g().editMachine([](slots::Json& d) {
        d["settings"] =
            slots::Json::parse(R"([{"name": "about", "title": "Made with care", "boolean": false}])");
    });
    openSettings(plain);
    EXPECT_EQ(plain.g().text("settingsTitle1"), "Made with care");
    // The row's "boolean" is false, so it shows its title and nothing to flip.
    EXPECT_EQ(switchFor(plain, "about"), nullptr);
}

TEST(Settings, SoundsOffMutesSavesAndShowsTheMuteFace) {
    Screens s;
    openSettings(s);
    // Both faces of the sound button are in this group at once. Which one the player sees depends
    // on their order, so the test compares places instead of visibility.
    engine::Group& buttons = *s.g().core->groups.buttonGroup;
    ASSERT_GT(stackIndex(buttons, "soundButton"), stackIndex(buttons, "soundButtonMute"));
    engine::Switch* sounds = switchFor(s, "sounds");
    ASSERT_NE(sounds, nullptr);
    EXPECT_TRUE(sounds->isOn());
    s.g().tapId("sounds");
    EXPECT_FALSE(sounds->isOn());
    EXPECT_EQ(sounds->face().frame(), 2);
    EXPECT_EQ(s.g().audio->masterVolume(), 0);
    // Read from disk while the screen is still open: the switch saves at once and does not wait
    // for the close.
    EXPECT_EQ(s.saved()["soundeffects"], false);
    EXPECT_LT(stackIndex(buttons, "soundButton"), stackIndex(buttons, "soundButtonMute"));  // mute face shows
    s.g().tapId("sounds");
    EXPECT_EQ(s.g().audio->masterVolume(), 1);
    EXPECT_EQ(s.saved()["soundeffects"], true);
    EXPECT_GT(stackIndex(buttons, "soundButton"), stackIndex(buttons, "soundButtonMute"));
}

TEST(Settings, NotificationsOffIsSavedAndShownOnReopening) {
    Screens s;  // the record has no "notifications": the switch shows on
    openSettings(s);
    // Looked up again after each opening, because the switch belongs to a screen that the close
    // takes down.
    ASSERT_NE(switchFor(s, "notifications"), nullptr);
    EXPECT_TRUE(switchFor(s, "notifications")->isOn());
    s.g().tapId("notifications");
    EXPECT_EQ(s.saved()["notifications"], false);
    s.g().tapId("settingsClose");
    openSettings(s);
    EXPECT_FALSE(switchFor(s, "notifications")->isOn());
    EXPECT_TRUE(switchFor(s, "sounds")->isOn());
}

TEST(Settings, AnUnknownSwitchChangesNothingButReappliesTheMuteAndSaves) {
    Screens s({.store = R"({"username": "Lucky Star", "soundeffects": false})"});
    s.g().editMachine([](slots::Json& d) {
        d["settings"] = slots::Json::parse(R"([{"name": "vibrate", "title": "Vibrate", "boolean": true}])");
    });
    openSettings(s);
    s.g().audio->setMasterVolume(1);  // someone turned the sound up behind the store's back
    // The record on disk is emptied first, so whatever is found in it after the tap must have been
    // written by that tap.
    ASSERT_TRUE(s.g().rt.files().writeDocumentAtomic("gamestore.json", "{}"));
    s.g().tapId("vibrate");
    // The store says sound off, so the volume goes from 1 back to 0 even though the switch that
    // was tapped has nothing to do with sound.
    EXPECT_EQ(s.g().audio->masterVolume(), 0);
    const slots::Json saved = s.saved();
    EXPECT_EQ(saved["soundeffects"], false);
    EXPECT_EQ(saved["username"], "Lucky Star");
    EXPECT_FALSE(saved.contains("vibrate"));
}

TEST(Settings, TheLevelsSetMusicAndEffectsApartAndAreSavedWhenTheFingerLifts) {
    // The shipped machine offers the levels and quick spin.
    Screens s({.store = R"({"username": "Lucky Star", "musicVolume": 0.5})", .machine = MachineSetup{"tarkel"}});
    openSettings(s);
    auto* music = dynamic_cast<engine::Slider*>(s.g().find("musicVolume"));
    auto* effects = dynamic_cast<engine::Slider*>(s.g().find("effectsVolume"));
    ASSERT_NE(music, nullptr);
    ASSERT_NE(effects, nullptr);
    EXPECT_DOUBLE_EQ(music->value(), 0.5);
    EXPECT_EQ(s.g().text("musicVolumePercent"), "50%");
    EXPECT_EQ(s.g().text("effectsVolumePercent"), "100%");
    ASSERT_NE(s.g().app.sounds, nullptr);
    EXPECT_FLOAT_EQ(s.g().app.sounds->musicVolume(), 0.5f) << "the stored level is heard from the start";

    // The free spins' music plays while the effects slider goes to a quarter.
    s.g().app.sounds->playSound("freespins", 0);
    const engine::Bounds track = effects->contentBounds();
    const double left = effects->contentTransform().apply({0, 0}).x, y = (track.yMin + track.yMax) / 2;
    const double quarter = left + effects->trackWidth() * effects->contentTransform().a / 4;
    s.g().rt.touch(engine::TouchPhase::Began, left + 5, y);
    s.g().rt.touch(engine::TouchPhase::Moved, quarter, y);
    EXPECT_NEAR(effects->value(), 0.25, 0.01);
    EXPECT_EQ(s.g().text("effectsVolumePercent"), "25%");
    EXPECT_NEAR(s.g().app.sounds->effectsVolume(), 0.25, 0.01) << "heard while the finger is down";
    EXPECT_FALSE(s.saved().contains("effectsVolume")) << "a drag is saved once, when it ends";
    s.g().rt.touch(engine::TouchPhase::Ended, quarter, y);
    EXPECT_EQ(s.saved()["effectsVolume"], 0.25);
    EXPECT_EQ(s.saved()["musicVolume"], 0.5);
    EXPECT_FLOAT_EQ(s.g().audio->playing(2)->volume, 0.5f) << "the music keeps its own level";
    s.g().app.sounds->playSound("tap", 1);
    EXPECT_NEAR(s.g().audio->playing(6)->volume, 0.25, 0.01);
    EXPECT_EQ(s.overlay(), slots::screens::kSettings) << "the drag tapped nothing beneath";

    // The sounds switch still mutes both, and the levels come back with it.
    s.g().tapId("sounds");
    EXPECT_EQ(s.g().audio->masterVolume(), 0);
    s.g().tapId("sounds");
    EXPECT_EQ(s.g().audio->masterVolume(), 1);
    EXPECT_NEAR(s.g().app.sounds->effectsVolume(), 0.25, 0.01);
    s.g().tapId("settingsClose");
    openSettings(s);
    EXPECT_NEAR(dynamic_cast<engine::Slider*>(s.g().find("effectsVolume"))->value(), 0.25, 1e-9);
}

TEST(Settings, QuickSpinAndReducedMotionAreSwitchedSavedAndShownOnReopening) {
    for (const slots::FlagField* field : {&slots::store::quickSpin, &slots::store::reducedMotion}) {
        const std::string name = field->key;
        Screens s({.machine = MachineSetup{"tarkel"}});
        openSettings(s);
        ASSERT_NE(switchFor(s, name), nullptr) << name;
        EXPECT_FALSE(switchFor(s, name)->isOn()) << name;
        s.g().tapId(name);
        EXPECT_EQ(s.saved()[name], true) << name;
        EXPECT_TRUE(s.g().app.storeTable.get(*field)) << name;
        s.g().tapId("settingsClose");
        openSettings(s);
        EXPECT_TRUE(switchFor(s, name)->isOn()) << name;
    }
}

// ---- The profile ----

slots::MyProfile* openProfile(Screens& s) {
    // The profile is opened from the avatar in the top bar. The result is null if another overlay
    // is up.
    s.g().tapId("userAvatar");
    s.g().rt.advance(100);
    return s.screen<slots::MyProfile>();
}

// The avatar the profile closed with: in the store, in the saved record and in the top bar.
void expectAvatarKept(Screens& s, const std::string& id) {
    EXPECT_EQ(s.g().app.storeTable.avatar(), id);
    EXPECT_EQ(s.saved()["avatar"], id);
    auto* top = dynamic_cast<engine::Image*>(s.g().find("userAvatar"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->path, "images/myprofile/avatars/" + id + ".png");
}

std::vector<int> avatarsShown(Screens& s) {
    std::vector<int> out;
    // Tries each of the 106 avatars and keeps those found and visible, so the result is the
    // current page in rising order, however the other pages are kept.
    for (int n = 1; n <= 106; ++n)
        if (auto* o = s.g().find("avatar" + std::to_string(n)); o && o->visibleOnCanvas()) out.push_back(n);
    return out;
}

TEST(Profile, PagesOneAndNineAndTheirArrows) {
    Screens s;
    slots::MyProfile* p = openProfile(s);
    ASSERT_NE(p, nullptr);
    std::vector<int> first(12);
    for (int i = 0; i < 12; ++i) first[i] = i + 1;
    EXPECT_EQ(avatarsShown(s), first);
    EXPECT_EQ(s.g().find("avatarsBack"), nullptr);
    ASSERT_NE(s.g().find("avatarsNext"), nullptr);
    // Eight taps lead from page 1 to page 9. With 12 avatars a page, the ninth starts at 8 x 12 +
    // 1 = 97 and holds the ten that are left, up to 106.
    for (int page = 2; page <= 9; ++page) s.g().tapId("avatarsNext");
    EXPECT_EQ(p->page(), 9);
    std::vector<int> last;
    for (int n = 97; n <= 106; ++n) last.push_back(n);
    EXPECT_EQ(avatarsShown(s), last);
    EXPECT_EQ(s.g().find("avatarsNext"), nullptr);
    ASSERT_NE(s.g().find("avatarsBack"), nullptr);
    s.g().tapId("avatarsBack");
    EXPECT_EQ(p->page(), 8);
    // Every avatar fills its 150-unit cell, never blurred past its own size.
    auto* pic = dynamic_cast<engine::Image*>(s.g().find("avatar90"));
    ASSERT_NE(pic, nullptr);
    EXPECT_DOUBLE_EQ(pic->width() * pic->xScale, 150);
}

TEST(Profile, TheSixteenthByteIsCutNeverHalfACharacter) {
    struct Case {
        std::string typed, kept;
    };
    // The limit is 15 bytes, not characters. Seven "é" take 14 bytes and an eighth would make 16,
    // so it is dropped whole. In the last name "Zoë the " takes 9 bytes, the fox 4, the space 1
    // and the "f" 1, which makes exactly 15.
    for (const Case& c : {Case{"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO"}, Case{"ééééééééé", "ééééééé"},
                          Case{"Zoë the 🦊 fox", "Zoë the 🦊 f"}}) {
        Screens s({.store = R"({"username": ""})"});
        ASSERT_NE(openProfile(s), nullptr);
        s.g().tapId("nameField");
        // Typed a character at a time, as a keyboard does.
        for (size_t i = 0; i < c.typed.size();) {
            // Finds the length of one UTF-8 character: bytes of the form 10xxxxxx continue the one
            // before. For "é", bytes C3 A9, `n` goes from 1 to 2; a plain letter stays at 1.
            // Sending single bytes would type broken text.
            size_t n = 1;
            while (i + n < c.typed.size() && (static_cast<unsigned char>(c.typed[i + n]) & 0xC0) == 0x80) ++n;
            // Expected to be true for each character, including those that no longer fit and are
            // cut.
            ASSERT_TRUE(s.g().rt.typeText(c.typed.substr(i, n)));
            i += n;
        }
        EXPECT_EQ(s.screen<slots::MyProfile>()->nameField()->text(), c.kept) << c.typed;
        s.g().tapId("profileClose");
        EXPECT_EQ(s.g().app.storeTable.username(), c.kept);
        EXPECT_LE(c.kept.size(), 15u);
    }
}

TEST(Profile, Avatar12IsStoredAndShownInTheTopBar) {
    Screens s;
    ASSERT_NE(openProfile(s), nullptr);
    s.g().tapId("avatar12");
    auto* thumb = dynamic_cast<engine::Image*>(s.g().find("avatarThumbnail"));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->path, "images/myprofile/avatars/12.png");
    EXPECT_EQ(s.g().app.storeTable.avatar(), "0");  // nothing stored before the close
    s.g().tapId("profileClose");
    EXPECT_EQ(s.overlay(), "");
    expectAvatarKept(s, "12");
}

TEST(Profile, ClosingUntouchedSavesTheSameAndAnEmptiedNameIsNoName) {
    Screens s({.store = R"({"username": "Lucky Star", "avatar": "0"})"});
    ASSERT_NE(openProfile(s), nullptr);
    // With an empty record on disk, the values read back can only come from the save made on
    // closing.
    ASSERT_TRUE(s.g().rt.files().writeDocumentAtomic("gamestore.json", "{}"));
    s.g().tapId("profileClose");
    EXPECT_EQ(s.saved()["username"], "Lucky Star");
    EXPECT_EQ(s.saved()["avatar"], "0");  // the default the grid does not offer stays

    ASSERT_NE(openProfile(s), nullptr);
    s.g().tapId("nameField");
    // Twenty presses are more than the ten characters of "Lucky Star", so the last ten fall on an
    // empty field and must do no harm.
    for (int i = 0; i < 20; ++i) s.g().rt.key("backspace");
    s.g().tapId("profileClose");
    EXPECT_EQ(s.g().app.storeTable.username(), "");
    // The top bar shows an empty name as it is; only the menu puts "No Name" in its place.
    EXPECT_EQ(s.g().text("userName"), "");
    ASSERT_NE(openMenu(s), nullptr);
    EXPECT_EQ(s.g().text("menuName"), "No Name");
    EXPECT_FALSE(s.g().rt.textInputActive());  // the keyboard went with the profile
}

// ---- Splash and welcome ----

TEST(Splash, ASecondLaunchShowsItForThreeSecondsAndNoWelcome) {
    // Starting at 0 instead of the default 3100 puts the test at the very beginning of the splash.
    Screens s({.startMs = 0});
    engine::Runtime& rt = s.g().rt;
    EXPECT_EQ(s.overlay(), slots::screens::kSplash);
    // Taps beside the support button do nothing, and do not shorten it.
    for (double y : {100.0, 640.0, 1150.0}) rt.tap(360, y);
    rt.tap(590, 1150);  // where the spin button lies under it
    // The count of spins shows that the tap did not pass through the splash to the button beneath.
    EXPECT_EQ(s.g().app.storeTable.get(slots::store::spins), 0);
    // The two checks close in on three seconds from both sides: still up at 2980 ms, gone at 3020.
    // The 2000 ms after that leave time for a welcome that must not come.
    rt.advance(2980);
    EXPECT_EQ(s.overlay(), slots::screens::kSplash);
    rt.advance(40);
    EXPECT_EQ(s.overlay(), "");
    rt.advance(2000);
    EXPECT_EQ(s.overlay(), "");
    EXPECT_TRUE(s.net->calls.empty());
}

TEST(Splash, AGiftDueAtLaunchWaitsForItAndIsNotLost) {
    // Notifications off, the gift due an hour ago: it opens once the splash has gone.
    Screens s({.store = R"({"username": "Lucky Star", "notifications": false, "bonusTimer": 1767222000})",
               .startMs = 0});
    // The gift opens somewhere between 2.9 and 4.1 seconds, so the timer is checked against 3.5
    // with a tolerance of 1. The base, 1767225600, is 3600 more than the stored timer, the hour by
    // which the gift is late, and 10800 is three hours in seconds.
    s.g().rt.advance(2900);
    EXPECT_EQ(s.overlay(), slots::screens::kSplash);
    s.g().rt.advance(1200);
    EXPECT_EQ(s.overlay(), slots::screens::kGiftPopup);
    // The next gift is three hours from when this one opened, after the splash.
    EXPECT_NEAR(s.g().app.storeTable.get(slots::store::bonusTimer), 1767225600 + 3.5 + 10800, 1);
}

TEST(Splash, TheSupportPageOpensFromItAndStaysAfterIt) {
    // The real client, pointed at a server that is not there: the page still opens (and would say so).
    Game g(
        [](Game& game) {
            // Built directly rather than through `Screens`, which would put the recorder in place
            // of the client under test.
            slots::registerPlayerScreens(game.rt.scenes(), game.app);
            game.app.settings.gameServerUrl = "http://127.0.0.1:9";
            ASSERT_TRUE(game.rt.files().writeDocumentAtomic("gamestore.json", "{}"));
        },
        {}, 500);
    g.tapId("supportButton");
    EXPECT_TRUE(g.rt.webView().isOpen());
    // Started at 500 ms, so 3000 more pass the splash's end. The page belongs to the runtime's web
    // view and not to the overlay, so it outlives it.
    g.rt.advance(3000);
    EXPECT_EQ(g.rt.scenes().overlayName(), "");
    EXPECT_TRUE(g.rt.webView().isOpen());
}

TEST(Welcome, AFirstRunIsWelcomedUntilThePictureIsTappedAndPaidOnce) {
    Screens s({.firstRun = true});
    engine::Runtime& rt = s.g().rt;
    rt.advance(600);
    EXPECT_EQ(s.overlay(), slots::screens::kWelcome);
    const double before = s.g().credits();
    EXPECT_EQ(before, 1000);
    rt.tap(20, 640);  // beside the picture
    rt.tap(360, 1250);
    rt.advance(10000);
    EXPECT_EQ(s.overlay(), slots::screens::kWelcome);
    s.g().tapId("welcomePicture");
    s.g().tapId("welcomePicture");  // a second tap while it fades pays nothing more
    rt.advance(600);
    EXPECT_EQ(s.overlay(), "");
    EXPECT_TRUE(s.g().core->isLocked());  // no spin while the bonus is counted in
    rt.advance(30000);
    EXPECT_EQ(s.g().credits(), before + 1000);
    EXPECT_FALSE(s.g().core->isLocked());
    EXPECT_EQ(s.saved()["credits"], before + 1000);
}

// ---- The pay table and the payline screen ----

// The pay lines the table shows for an icon, as "label|amount", in order.
std::vector<std::string> payLinesOf(Screens& s, int icon) {
    // Empty when the pay table is not up or has no content yet, so a caller's comparison fails
    // instead of reading through null.
    auto* table = s.screen<slots::PayInfo>();
    std::vector<std::string> out;
    if (!table || !table->content()) return out;
    engine::Group& g = *table->content();
    // The content is a flat list: an icon's picture, then the texts that belong to it. `in` holds
    // while the walk is between the wanted picture and the next one.
    bool in = false;
    std::string label;
    for (size_t i = 0; i < g.numChildren(); ++i) {
        const engine::DisplayObject& o = g.child(i);
        // Each picture sets the flag anew, so the one after the wanted icon turns it off again.
        if (o.kind() == engine::DisplayKind::Image) in = o.id == "payIcon" + std::to_string(icon);
        if (!in || o.kind() != engine::DisplayKind::Text) continue;
        const auto& t = static_cast<const engine::Text&>(o);
        // A label comes before its amount, so it is kept until the amount arrives and the two are
        // joined, as in "x5 -        |1000".
        if (t.id == "payLabel") label = t.text();
        if (t.id == "payAmount") out.push_back(label + "|" + t.text());
    }
    return out;
}

// The scenario machine with known pays for its first icon, and a scatter rule whose placeholders
// the pay table has to fill in.
MachineSetup withPays() {
    return {"scenario", [](const scenario::fs::path& dir) {
                scenario::editJson(dir / "winningcombos.json", [](slots::Json& w) {
                    // One amount for each count from 1 to 5. The zeros for one and two in a row
                    // must not appear as lines.
                    w["winAmounts"][0] = slots::Json::parse("[0, 0, 10, 50, 200]");
                });
                scenario::editJson(dir / "reeldata.json", [](slots::Json& r) {
                    // Whether "special" is an object is asked first, because value() can only be
                    // called on one. Icons without the scatter flag keep the text they had.
                    for (auto& icon : r["reelIcons"])
                        if (icon["special"].is_object() && icon["special"].value("scatter", false))
                            icon["special"]["text"] =
                                "SCATTER_ICONS_NEEDED stars give SCATTER_FREE_SPINS free spins";
                });
                scenario::editJson(dir / "machinedata.json", [](slots::Json& m) {
                    // These two numbers replace the capitals in the rule above, giving "3 stars
                    // give 10 free spins".
                    m["reels"]["scatterIconsNeeded"] = 3;
                    m["reels"]["freeSpinsFromScatters"] = 10;
                });
            }};
}

TEST(PayTable, LinesFromTheHighestCountAtTheBetAndTheRulesFilledIn) {
    Screens s({.machine = withPays()});
    s.g().tapId("paylineButton");
    ASSERT_EQ(s.overlay(), slots::screens::kPayInfo);
    EXPECT_EQ(payLinesOf(s, 1),
              (std::vector<std::string>{"x5 -        |1,000", "x4 -        |250", "x3 -        |50"}));
    EXPECT_EQ(s.g().text("payRules4"), "3 stars give 10 free spins");
    // Plain icons in three columns; the special ones stacked above them.
    auto* first = s.g().find("payIcon1");
    auto* fourth = s.g().find("payIcon7");
    auto* special = s.g().find("payIcon3");
    ASSERT_TRUE(first && fourth && special);
    EXPECT_DOUBLE_EQ(fourth->x, first->x);
    EXPECT_DOUBLE_EQ(fourth->y - first->y, 2 * 110);
    EXPECT_LT(special->y, first->y);
}

TEST(PayTable, TheBannerHidesWhileEitherScreenIsUpAndTheArrowsLeadBetweenThem) {
    Screens s({.machine = {"tarkel"}});
    std::vector<std::string> banner;
    auto listening =
        s.g().rt.events().on<slots::AdListenerEvent>(slots::kAdListener, [&banner](const auto& e) {
            if (e.adType == "banner") banner.push_back(e.intent);
        });
    banner.clear();
    s.g().tapId("paylineButton");
    s.g().tapId("payNext");
    EXPECT_EQ(s.overlay(), slots::screens::kPaylines);
    s.g().tapId("payBack");
    EXPECT_EQ(s.overlay(), slots::screens::kPayInfo);
    s.g().tapId("payNext");
    // One "hide" for each of the four openings so far, and no "show" between them: moving from one
    // screen to the other must not flash the banner.
    EXPECT_EQ(banner, (std::vector<std::string>{"hide", "hide", "hide", "hide"}));
    s.g().tapId("payClose");
    EXPECT_EQ(s.overlay(), "");
    EXPECT_EQ(banner.back(), "show");
}

// A scenario machine with `count` generated lines over `reels` columns. It can only take reels
// away, so `reels` may be at most 5.
MachineSetup paylines(int count, int reels) {
    return {"scenario", [count, reels](const scenario::fs::path& dir) {
                scenario::editJson(dir / "winningcombos.json", [count, reels](slots::Json& w) {
                    w["paylines"] = slots::Json::array();
                    w["paylineColors"] = slots::Json::array();
                    for (int n = 0; n < count; ++n) {
                        slots::Json line = slots::Json::array();
                        for (int r = 1; r <= reels; ++r) line.push_back(((n + r) % 3) * reels + r);
                        w["paylines"].push_back(line);
                        w["paylineColors"].push_back(n % 2 ? "red" : "gold");
                    }
                });
                if (reels != 5)
                    scenario::editJson(dir / "reeldata.json", [reels](slots::Json& r) {
                        // Keeps the first `reels` columns, so the machine has as many reels as the
                        // lines have cells.
                        r["reelData"].erase(r["reelData"].begin() + reels, r["reelData"].end());
                    });
            }};
}

TEST(Paylines, DiagramsOfTwoLinesInRowsOfThreeAndCellsFromTheReels) {
    struct Case {
        int lines, reels;
        int diagrams;
        double cell;
    };
    // Two lines share a diagram, so 25 lines need 13, 20 need 10 and 7 need 4. The cell is 140
    // divided by the reels and rounded down: 28 for five, 46 for three.
    for (const Case& c : {Case{25, 5, 13, 28}, Case{20, 5, 10, 28}, Case{7, 3, 4, 46}}) {
        Screens s({.machine = paylines(c.lines, c.reels)});
        s.g().rt.scenes().showOverlay(slots::screens::kPaylines, {.isModal = true});
        s.g().rt.settle();
        auto* p = s.screen<slots::Paylines>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->diagrams(), c.diagrams) << c.lines;
        EXPECT_EQ(p->cellSize(), c.cell) << c.reels;
        EXPECT_NE(s.g().find("payline" + std::to_string(c.lines)), nullptr);
        EXPECT_EQ(s.g().find("payline" + std::to_string(c.lines + 1)), nullptr);
        // The last diagram: its row and column, and the lines it holds.
        auto* last = dynamic_cast<engine::Group*>(s.g().find("paylineDiagram" + std::to_string(c.diagrams)));
        auto* firstDiagram = dynamic_cast<engine::Group*>(s.g().find("paylineDiagram1"));
        ASSERT_TRUE(last && firstDiagram);
        // The first child of a diagram is its top left cell, so the distance between two of them
        // is the distance between the diagrams.
        const engine::Bounds a = firstDiagram->child(0).contentBounds(), b = last->child(0).contentBounds();
        // Counted from 0 for the grid arithmetic. For 13 diagrams the index is 12: column 0, row
        // 4, which lies 4 x (28 x 3 + 50) = 536 below the first.
        const int index = c.diagrams - 1;
        EXPECT_NEAR(b.xMin - a.xMin, (index % 3) * (140 + 48), 1e-6);
        EXPECT_NEAR(b.yMin - a.yMin, (index / 3) * (c.cell * 3 + 50), 1e-6);
        // With an even count the last diagram holds the last two lines. With an odd one the final
        // line is alone, and the line before it belongs to the previous diagram.
        EXPECT_EQ(last->findById("payline" + std::to_string(c.lines - 1)) != nullptr, c.lines % 2 == 0);
        // Cells are S x S, one unit apart.
        EXPECT_DOUBLE_EQ(a.width(), c.cell);
        EXPECT_DOUBLE_EQ(firstDiagram->child(1).contentBounds().xMin - a.xMin, c.cell + 1);
    }
}

TEST(Paylines, TheNumberSitsAtTheFirstCellInTheLinesColour) {
    // Two lines over five reels are enough: both fall in the first diagram, and the cell is 28
    // units wide.
    Screens s({.machine = paylines(2, 5)});
    s.g().rt.scenes().showOverlay(slots::screens::kPaylines, {.isModal = true});
    s.g().rt.settle();
    auto* number = dynamic_cast<engine::Text*>(s.g().find("paylineNumber1"));
    auto* line = dynamic_cast<engine::Line*>(s.g().find("payline1"));
    ASSERT_TRUE(number && line);
    EXPECT_EQ(number->text(), "1");
    EXPECT_EQ(number->size(), 19);
    EXPECT_EQ(line->strokeWidth, 4);
    // One point for each reel.
    EXPECT_EQ(line->points.size(), 5u);
    const auto gold = slots::newColor("gold");
    EXPECT_NEAR(line->strokeColor.r, (*gold)[0], 1e-6);
    // The line's own origin, carried into canvas coordinates, is taken as the place where it
    // starts.
    const engine::Point start = line->contentTransform().apply({0, 0});
    // Half a cell is 14, so the number's right edge is 12 units left of the line's start and
    // reaches 2 units into the first cell.
    EXPECT_NEAR(number->contentBounds().xMax, start.x - 28.0 / 2 + 2, 1e-6);
}

// ---- The back key ----

// Back closes every screen reached from the menu, and the menu itself, exactly as its X (or the tap
// beside the menu) does; once the screen has gone nobody listens, so a second back goes unheard.
TEST(BackKey, ClosesTheMenuAndEachScreenAsItsXDoes) {
    Screens s({.machine = {"tarkel"}});
    std::vector<std::string> ads;
    auto listening = s.g().rt.events().on<slots::AdListenerEvent>(
        slots::kAdListener, [&ads](const auto& e) { ads.push_back(e.adType + " " + e.intent); });
    EXPECT_FALSE(s.g().rt.key("back"));  // the machine alone does not take it
    struct Case {
        const char* item;   // the menu item that opens the screen; "" for the menu itself
        std::string overlay;
        double closingMs;   // how long the screen takes to go once closed
    };
    for (const Case& c : {Case{"", slots::screens::kMenu, 210}, Case{"menu_showSettings", slots::screens::kSettings, 0},
                          Case{"menu_launchPowerups", slots::screens::kPowerups, 0},
                          Case{"menu_showPaylines", slots::screens::kPayInfo, 0},
                          Case{"menuHeader", slots::screens::kMyProfile, 0}}) {
        ASSERT_NE(openMenu(s), nullptr) << c.item;
        if (*c.item) {
            s.g().tapId(c.item);
            s.g().rt.advance(600);
        }
        ASSERT_EQ(s.overlay(), c.overlay) << c.item;
        ads.clear();
        EXPECT_TRUE(s.g().rt.key("back")) << c.overlay;
        s.g().rt.advance(c.closingMs);
        EXPECT_EQ(s.overlay(), "") << c.overlay;
        EXPECT_FALSE(s.g().rt.key("back")) << c.overlay;
        // The shop's X grants nothing and shows no advert; the pay table's brings the banner back.
        const std::vector<std::string> expected =
            c.overlay == slots::screens::kPayInfo ? std::vector<std::string>{"banner show"}
                                                  : std::vector<std::string>{};
        EXPECT_EQ(ads, expected) << c.overlay;
    }
    EXPECT_EQ(s.g().app.storeTable.freeSpins(), 0);
    s.g().rt.advance(2000);
    EXPECT_FALSE(s.g().core->isDoubleCredits());
}

TEST(BackKey, ThePaylineScreenClosesAndTheProfileSavesAsTheirXDoes) {
    Screens s({.machine = {"tarkel"}});
    s.g().tapId("paylineButton");
    s.g().tapId("payNext");
    ASSERT_EQ(s.overlay(), slots::screens::kPaylines);
    EXPECT_TRUE(s.g().rt.key("back"));
    EXPECT_EQ(s.overlay(), "");
    EXPECT_FALSE(s.g().rt.key("back"));

    ASSERT_NE(openProfile(s), nullptr);
    s.g().tapId("avatar12");
    EXPECT_TRUE(s.g().rt.key("back"));
    EXPECT_EQ(s.overlay(), "");
    expectAvatarKept(s, "12");
}

TEST(Paylines, NumbersOfLinesStartingInTheSameCellArePartedNotOverdrawn) {
    // The shipped machine's lines 9 and 10 both start in the middle row's first cell.
    Screens s({.machine = {"tarkel"}});
    s.g().rt.scenes().showOverlay(slots::screens::kPaylines, {.isModal = true});
    s.g().rt.settle();
    auto* p = s.screen<slots::Paylines>();
    ASSERT_NE(p, nullptr);
    ASSERT_GE(p->diagrams(), 5);
    for (int d = 0; d < p->diagrams(); ++d) {
        auto* a = s.g().find("paylineNumber" + std::to_string(2 * d + 1));
        auto* b = s.g().find("paylineNumber" + std::to_string(2 * d + 2));
        if (!a || !b) continue;
        EXPECT_FALSE(a->contentBounds().intersects(b->contentBounds())) << "diagram " << d + 1;
    }
    // Parted by no more than their own height: both stay at the height of the cell they share,
    // one above its middle, one below.
    auto* nine = s.g().find("paylineNumber9");
    auto* ten = s.g().find("paylineNumber10");
    auto* line = dynamic_cast<engine::Line*>(s.g().find("payline9"));
    ASSERT_TRUE(nine && ten && line);
    const double cellY = line->contentTransform().apply(line->points[0]).y;
    for (auto* n : {nine, ten}) {
        const engine::Bounds b = n->contentBounds();
        EXPECT_LE(b.yMin, cellY) << n->id;
        EXPECT_GE(b.yMax, cellY) << n->id;
        EXPECT_LE(std::abs((b.yMin + b.yMax) / 2 - cellY), 28.0 / 2) << n->id;
    }
    // Line 9 heads up from there (to the top row), so its number is the upper one.
    EXPECT_LT(nine->contentBounds().yMin, ten->contentBounds().yMin);
}

// ---- What the screens' art adds: titles, captions, page counts, badges ----

engine::Bounds boundsOf(Screens& s, const std::string& id) {
    engine::DisplayObject* o = s.g().find(id);
    EXPECT_NE(o, nullptr) << id;
    return o ? o->contentBounds() : engine::Bounds{};
}

// Every pair of the named objects lies apart.
void expectApart(Screens& s, const std::vector<std::string>& ids) {
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_FALSE(boundsOf(s, ids[i]).intersects(boundsOf(s, ids[j]))) << ids[i] << " / " << ids[j];
}

// The shop and the settings: the title plaque above the list, the close button off the top bar's
// menu button (on the list's corner it lay over it) and off the first row's switch.
TEST(ScreenArt, TitlesAndCloseButtonsKeepClearOfTheTopBarAndTheList) {
    Screens settings;
    openSettings(settings);
    expectApart(settings, {"menuButton", "settingsClose", "settingsPlaque"});
    expectApart(settings, {"menuButton", "settingsPlaque", "settingsList"});
    expectApart(settings, {"settingsClose", "sounds"});
    expectApart(settings, {"settingsEmblem", "settingsRow2", "settingsClose"});
    EXPECT_EQ(settings.g().text("settingsPlaqueText"), "SETTINGS");

    Screens shop;
    shop.g().tapId("powerupsButton");
    shop.g().rt.advance(800);
    ASSERT_EQ(shop.overlay(), slots::screens::kPowerups);
    expectApart(shop, {"menuButton", "powerupsClose", "powerupsPlaque"});
    expectApart(shop, {"menuButton", "powerupsPlaque", "powerupsList"});
    EXPECT_EQ(shop.g().text("powerupsPlaqueText"), "POWER UPS");
    // The close button still sits on the list's top edge.
    const engine::Bounds x = boundsOf(shop, "powerupsClose"), list = boundsOf(shop, "powerupsList");
    EXPECT_DOUBLE_EQ((x.yMin + x.yMax) / 2, list.yMin);
}

// Every row of the shipped shop costs a video, so every one carries the badge: after its title's
// words, inside its band, clear of the icon, the title, the description and the close button.
// Laid out with the renderer's font metrics, where the words' widths are the real ones.
TEST(ScreenArt, EveryShopRowHasItsVideoBadgeClearOfItsTexts) {
    Screens s;
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::offscreen(s.g().rt.assets());
    ASSERT_NE(renderer, nullptr);
    s.g().rt.stage().setTextMeasurer(&renderer->textMeasurer());
    s.g().tapId("powerupsButton");
    s.g().rt.advance(800);
    const size_t rows = s.g().core->description().powerUps.size();
    ASSERT_GE(rows, 6u);
    for (size_t k = 1; k <= rows; ++k) {
        const std::string n = std::to_string(k);
        auto* title = dynamic_cast<engine::Text*>(s.g().find("powerupTitle" + n));
        ASSERT_NE(title, nullptr);
        // The title's words, not its wrap box.
        engine::Bounds words = title->contentBounds();
        words.xMax = words.xMin + renderer->textMeasurer().measure(title->text(), title->font(), title->size(), 0).width;
        const engine::Bounds badge = boundsOf(s, "powerupVideo" + n), band = boundsOf(s, "powerupRow" + n);
        EXPECT_FALSE(badge.intersects(words)) << n;
        EXPECT_FALSE(badge.intersects(boundsOf(s, "powerupDescription" + n))) << n;
        EXPECT_TRUE(band.contains(badge.xMin, badge.yMin) && band.contains(badge.xMax, badge.yMax)) << n;
        EXPECT_LT(badge.xMin - words.xMax, 20) << n;  // right after the words, where it reads with them
        EXPECT_LE(title->wrapWidth(), 450) << n;
    }
    EXPECT_FALSE(boundsOf(s, "powerupVideo1").intersects(boundsOf(s, "powerupsClose")));
    s.g().rt.stage().setTextMeasurer(nullptr);
}

// The profile: its title, the name's caption and the page count overlap nothing; the count reads
// the page shown on the first page, in the middle, on the last and after paging back.
TEST(ScreenArt, TheProfilesTitleCaptionAndPageCount) {
    Screens s;
    ASSERT_NE(openProfile(s), nullptr);
    expectApart(s, {"profilePlaque", "avatarFrame", "nameField", "profileClose", "nameCaption"});
    EXPECT_FALSE(boundsOf(s, "profilePlaque").intersects(boundsOf(s, "profilePanel")));
    EXPECT_FALSE(boundsOf(s, "profilePlaque").intersects(boundsOf(s, "userAvatar")));
    EXPECT_EQ(s.g().text("nameCaption"), "YOUR NAME");
    auto expectPage = [&s](const std::string& count, int first, int last) {
        EXPECT_EQ(s.g().text("avatarsPage"), count);
        std::vector<std::string> ids = {"avatarsPage", "avatar" + std::to_string(first), "avatar" + std::to_string(last)};
        for (const char* arrow : {"avatarsBack", "avatarsNext"})
            if (s.g().find(arrow)) ids.push_back(arrow);
        expectApart(s, ids);
    };
    expectPage("1 / 9", 1, 12);
    for (int i = 0; i < 4; ++i) s.g().tapId("avatarsNext");
    expectPage("5 / 9", 49, 60);
    for (int i = 0; i < 4; ++i) s.g().tapId("avatarsNext");
    expectPage("9 / 9", 97, 106);
    s.g().tapId("avatarsBack");
    expectPage("8 / 9", 85, 96);
    EXPECT_EQ(slots::screenart::pageCountText(3, 9), "3 / 9");
}

}  // namespace
