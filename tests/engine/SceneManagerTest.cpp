/*
 * Checks the order in which screens are created, shown, hidden and destroyed as the scene manager
 * swaps scenes and overlays. Probe screens write each step into a shared log; a test asks for a
 * change, runs frames and compares the log. Fades are timed on the runtime's clock, so the length
 * of each advance() decides whether a check falls before, during or after one. Taps at two fixed
 * points tell whether the overlay's panel or the scene beneath receives touches. The later tests
 * use screens of their own for chained pop-ups and for timers tied to a screen's scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {
// A screen that writes each of its steps into a shared log.
class Probe : public Scene {
  public:
    // The log is kept by reference, so it has to live longer than the screen, whose destroy step
    // still writes to it.
    Probe(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    void create(const SceneParams& p) override {
        // A "level" parameter is added as JSON text, so 7 gives "create:7"; without it the entry
        // ends at "create".
        log_.push_back(tag_ + ".create" + (p.data.contains("level") ? ":" + p.data["level"].dump() : ""));
        // The panel is centred, covering x 160 to 560 and y 490 to 790. A tap at (360, 640) hits
        // it and one at (360, 1150) misses it.
        Rect& panel = newRect(view(), 360, 640, 400, 300);
        panel.onTap([this](const TapEvent&) { return log_.push_back(tag_ + ".tap"), true; });
    }
    void show(ScenePhase ph, const SceneParams&) override {
        log_.push_back(tag_ + (ph == ScenePhase::Will ? ".willShow" : ".didShow"));
    }
    void hide(ScenePhase ph) override {
        log_.push_back(tag_ + (ph == ScenePhase::Will ? ".willHide" : ".didHide"));
    }
    void destroy() override { log_.push_back(tag_ + ".destroy"); }

  private:
    std::vector<std::string>& log_;
    std::string tag_;
};

// Starts each test with the "core" scene up, a tappable button in it and an empty log.
struct Fixture {
    std::vector<std::string> log;  // outlives the runtime: screens log their destroy step
    Runtime rt;
    int machineTaps = 0;
    Fixture() {
        for (auto name : {"core", "scenes.levelup", "minigames.wheel.wheel"})
            rt.scenes().registerScene(name, [this, name] { return std::make_unique<Probe>(log, name); });
        rt.scenes().gotoScene("core");
        // 17 ms is just over one 16.67 ms frame, enough for the scene to be in place before its
        // view is used.
        rt.advance(17);
        // The button spans y 1050 to 1250, clear of any Probe panel, so only the modal setting can
        // keep a tap from it.
        Rect& spin = newRect(rt.scenes().currentScene()->view(), 360, 1150, 200, 200);
        spin.onTap([this](const TapEvent&) { return ++machineTaps, true; });
        // Drops the steps of "core" itself, so the expected lists below begin with what the test
        // does.
        log.clear();
    }
};
}  // namespace

TEST(SceneManager, ModalOverlayBlocksTheSceneAndFadesInThenOut) {
    Fixture f;
    OverlayOptions o;
    o.isModal = true, o.fade = true, o.time = 400;
    o.params.data["level"] = 7;
    ASSERT_TRUE(f.rt.scenes().showOverlay("scenes.levelup", o));
    f.rt.advance(17);
    EXPECT_EQ(f.log, (std::vector<std::string>{"scenes.levelup.create:7", "scenes.levelup.willShow"}));
    // Halfway through the 400 ms fade alpha is near 0.5. One frame changes it by about 0.04, which
    // the tolerance of 0.05 covers.
    f.rt.advance(200);
    EXPECT_NEAR(f.rt.scenes().overlay()->view().alpha, 0.5, 0.05);
    EXPECT_FALSE(f.rt.scenes().overlayShown());
    // In total 467 ms have passed, more than the fade needs; didShow and overlayShown() wait for
    // its end.
    f.rt.advance(250);
    EXPECT_TRUE(f.rt.scenes().overlayShown());
    EXPECT_EQ(f.log.back(), "scenes.levelup.didShow");
    EXPECT_EQ(f.rt.scenes().overlay()->parentScene(), f.rt.scenes().currentScene());

    f.rt.tap(360, 1150);  // the spin button lies under the modal overlay, outside its panel
    EXPECT_EQ(f.machineTaps, 0);
    f.rt.tap(360, 640);
    EXPECT_EQ(f.log.back(), "scenes.levelup.tap");

    f.log.clear();
    // Called without arguments, it still fades this overlay out: the first frame brings willHide
    // alone, and the other steps come once the 400 ms are over.
    f.rt.scenes().hideOverlay();
    f.rt.advance(17);
    EXPECT_EQ(f.log, (std::vector<std::string>{"scenes.levelup.willHide"}));
    f.rt.tap(360, 1150);  // still modal while it fades away
    EXPECT_EQ(f.machineTaps, 0);
    f.rt.advance(450);
    EXPECT_EQ(f.log, (std::vector<std::string>{"scenes.levelup.willHide", "scenes.levelup.didHide",
                                               "scenes.levelup.destroy"}));
    EXPECT_EQ(f.rt.scenes().overlay(), nullptr);
    // The view must leave the layer too, or it could go on blocking the taps tried next.
    EXPECT_EQ(f.rt.overlayLayer().numChildren(), 0u);
    f.rt.tap(360, 1150);
    EXPECT_EQ(f.machineTaps, 1);
}

TEST(SceneManager, ShowingAnOverlayReplacesTheOneUp) {
    Fixture f;
    f.rt.scenes().showOverlay("scenes.levelup", {.isModal = true});
    f.rt.advance(17);
    f.rt.scenes().showOverlay("minigames.wheel.wheel", {.isModal = true});
    f.rt.advance(17);
    // Without a fade the whole exchange fits into one frame. The old overlay goes through all its
    // hide steps and is destroyed before the new one is created, so two are never alive together.
    EXPECT_EQ(f.log, (std::vector<std::string>{
                         "scenes.levelup.create", "scenes.levelup.willShow", "scenes.levelup.didShow",
                         "scenes.levelup.willHide", "scenes.levelup.didHide", "scenes.levelup.destroy",
                         "minigames.wheel.wheel.create", "minigames.wheel.wheel.willShow",
                         "minigames.wheel.wheel.didShow"}));
    EXPECT_EQ(f.rt.scenes().overlayName(), "minigames.wheel.wheel");
    EXPECT_EQ(f.rt.overlayLayer().numChildren(), 1u);
}

TEST(SceneManager, MissingOverlayIsReportedAndVariablesAreShared) {
    Fixture f;
    // The missing name is reported through the return value at once, and the frame run afterwards
    // adds no step of any screen.
    EXPECT_FALSE(f.rt.scenes().showOverlay("scenes.nothere"));
    f.rt.advance(17);
    EXPECT_TRUE(f.log.empty());
    f.rt.scenes().setVariable("isFirstRun", true);
    EXPECT_EQ(f.rt.scenes().getVariable("isFirstRun"), true);
    // A name that was never set reads as null instead of failing.
    EXPECT_TRUE(f.rt.scenes().getVariable("swtichAccount").is_null());
}

TEST(SceneManager, HideStepMayOpenTheNextOverlay) {
    Fixture f;
    // The payout chain pattern: a popup's fully-hidden step asks for the next popup.
    struct Chain : Scene {
        std::vector<std::string>* log;
        void hide(ScenePhase ph) override {
            // The request is made from inside the manager's own hide step, so the manager must
            // cope with a new overlay being asked for while it is still closing the old one.
            if (ph == ScenePhase::Did) manager().showOverlay("scenes.levelup", {.isModal = true});
        }
    };
    f.rt.scenes().registerScene("scenes.fiveinrow", [&f] {
        auto c = std::make_unique<Chain>();
        c->log = &f.log;
        return c;
    });
    f.rt.scenes().showOverlay("scenes.fiveinrow", {.isModal = true, .fade = true, .time = 100});
    f.rt.advance(150);
    f.rt.scenes().hideOverlay();
    // The fade takes 100 of these 150 ms. The remaining 50 ms are about three frames, in which the
    // next overlay, having no fade, comes up fully.
    f.rt.advance(150);
    EXPECT_EQ(f.rt.scenes().overlayName(), "scenes.levelup");
    EXPECT_TRUE(f.rt.scenes().overlayShown());
}

TEST(SceneManager, AScreenClosingItselfNeverClosesTheOneThatReplacedIt) {
    Fixture f;
    f.rt.scenes().showOverlay("scenes.levelup", {.isModal = true});
    f.rt.advance(17);
    // This pointer may be used only until a frame carries out the replacement, which destroys the
    // screen; that is why no advance() stands between the next two calls.
    engine::Scene* first = f.rt.scenes().overlay();
    // In one step: another overlay replaces it, then the first asks to close itself.
    f.rt.scenes().showOverlay("minigames.wheel.wheel", {.isModal = true});
    // Passing the screen limits the request to that screen. The wait of 200 ms outlasts the 100 ms
    // fade, so a request that hit the new overlay by mistake would show.
    f.rt.scenes().hideOverlay(*first, true, 100);
    f.rt.advance(200);
    EXPECT_EQ(f.rt.scenes().overlayName(), "minigames.wheel.wheel");
    EXPECT_TRUE(f.rt.scenes().overlayShown());
    // The same call does close the overlay when the screen passed is the one now up.
    f.rt.scenes().hideOverlay(*f.rt.scenes().overlay());
    f.rt.advance(17);
    EXPECT_EQ(f.rt.scenes().overlay(), nullptr);
}

TEST(SceneManager, ChangingTheSceneFinishesOverlaysStillFadingOut) {
    Fixture f;
    f.rt.scenes().showOverlay("scenes.levelup", {.isModal = true, .fade = true, .time = 1000});
    f.rt.advance(1100);
    f.rt.scenes().hideOverlay();
    f.rt.advance(17);  // fading out
    // Removes willHide, which was logged when the fade began, so the list starts with what the
    // scene change causes.
    f.log.clear();
    f.rt.scenes().gotoScene("core");
    f.rt.advance(17);
    // The fading overlay is done before the old scene goes; nothing of it runs later.
    ASSERT_GE(f.log.size(), 2u);
    EXPECT_EQ(f.log[0], "scenes.levelup.didHide");
    EXPECT_EQ(f.log[1], "scenes.levelup.destroy");
    const auto before = f.log.size();
    // 2000 ms is well past the rest of the 1000 ms fade, so a leftover end-of-fade callback would
    // have added its entry by then.
    f.rt.advance(2000);
    EXPECT_EQ(f.log.size(), before);
    EXPECT_EQ(f.rt.overlayLayer().numChildren(), 0u);
}

namespace {

// A screen that keeps a timer and a frame tick running and records, at its destroy step, whether
// they were already ended.
class Busy : public Scene {
  public:
    Busy(Runtime& rt, std::vector<std::string>& log) : rt_(rt), log_(log) {}
    void create(const SceneParams&) override {
        // The count of 0 sets no limit, so the timer runs until its scope ends. The handle is kept
        // so that destroy() can ask whether that has happened.
        timer_ = rt_.every(scope(), 100, 0, [this](const TimerEvent&) { log_.push_back("tick"); });
        rt_.onFrame(scope(), [this](const FrameEvent&) { ++frames; });
    }
    // The scope has to end before this step; otherwise a timer could still call into a screen that
    // is being torn down.
    void destroy() override { log_.push_back(timer_.isPending() ? "destroy with a live timer" : "destroy"); }
    int frames = 0;

  private:
    Runtime& rt_;
    std::vector<std::string>& log_;
    Timer timer_;
};

TEST(SceneManager, AScreensScopeEndsBeforeItsDestroyStepWhateverEndsIt) {
    std::vector<std::string> log;
    Runtime rt;
    rt.scenes().registerScene("core", [&] { return std::make_unique<Busy>(rt, log); });
    rt.scenes().registerScene("scenes.a", [&] { return std::make_unique<Busy>(rt, log); });
    rt.scenes().registerScene("scenes.b", [&] { return std::make_unique<Busy>(rt, log); });
    rt.scenes().gotoScene("core");
    // The three screens leave in different ways: "scenes.a" is replaced, "scenes.b" is cut off
    // while fading out, and "core" is swapped for a new copy of itself.
    rt.scenes().showOverlay("scenes.a", {.fade = true});
    rt.advance(150);
    rt.scenes().showOverlay("scenes.b");  // replaces a mid-fade
    rt.advance(150);
    rt.scenes().hideOverlay(true, 200);  // b fades out...
    rt.scenes().gotoScene("core");       // ...and the scene goes from under it
    rt.advance(1000);
    // The earlier ticks come from several screens, so only the growth over the next second is
    // compared.
    const size_t ticksBefore = std::count(log.begin(), log.end(), "tick");
    rt.advance(1000);
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroy"), 3);  // a, b and the first core
    // std::count matches whole strings, so the plain "destroy" count does not include these
    // entries.
    EXPECT_EQ(std::count(log.begin(), log.end(), "destroy with a live timer"), 0);
    // One live timer of 100 ms gives 1000 / 100 = 10 ticks. A timer left over from an ended screen
    // would add more.
    EXPECT_EQ(static_cast<size_t>(std::count(log.begin(), log.end(), "tick")),
              ticksBefore + 10);  // the new core's
}

TEST(SceneManager, AScreenThisBuildDoesNotHaveIsNotedOnce) {
    Runtime rt;
    std::vector<std::string> notes;
    rt.scenes().setMissingLog([&](const std::string& line) { notes.push_back(line); });
    EXPECT_FALSE(rt.scenes().showOverlay("scenes.levelpu"));
    EXPECT_FALSE(rt.scenes().showOverlay("scenes.levelpu"));
    EXPECT_FALSE(rt.scenes().gotoScene("croe"));
    // Three failed requests give two notes: the repeated name is noted once, though each call
    // still returns false, and scenes and overlays share the one log.
    EXPECT_EQ(notes, (std::vector<std::string>{"screen not in this build: scenes.levelpu",
                                               "screen not in this build: croe"}));
}

}  // namespace
