// The free-spin and five-in-a-row popups over a recording machine, on the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/particles/ParticleEmitter.h"
#include "scenes/FiveInRowPopup.h"
#include "scenes/FreeSpinsPopup.h"
#include "tests/scenes/PopupTestSupport.h"

using namespace popuptest;
using engine::Image;
using slots::FiveInRowPopup;
using slots::FreeSpinsPopup;

namespace {

// One expected row of digits for a count. The units digit is centred at x 320 and each further
// digit stands 190 to the left, so 125 puts its 5 at 320, its 2 at 130 and its 1 at -60.
struct DigitCase {
    int freeSpins;
    std::vector<std::pair<std::string, double>> digits;  // picture and centre x, rightmost first
};

class FreeSpinDigits : public PopupFixture, public ::testing::WithParamInterface<DigitCase> {};

TEST_P(FreeSpinDigits, OnePicturePerDigitFromTheRightAtTheirPlaces) {
    const DigitCase& c = GetParam();
    open("scenes.freespins", slots::FreeSpinsParams{c.freeSpins});
    // Everything after the dim layer, the burst and the panel is a digit, rightmost first.
    std::vector<Image*> digits = imagesUnder(overlayView(), "images/free-spins/");
    // The panel's own picture lies in the same folder as the digits, hence the one extra. The
    // check has to stop the test when it fails, because the lines below index the list by
    // position.
    ASSERT_EQ(digits.size(), c.digits.size() + 1);
    EXPECT_EQ(digits[0]->path, "images/free-spins/free-spins-bg.png");
    const auto panel = digits[0]->contentBounds();
    // The panel's middle is 15 to the right of the stage's middle at 360, and the digit places are
    // given in stage coordinates, not relative to the panel.
    EXPECT_DOUBLE_EQ((panel.xMin + panel.xMax) / 2, 375);
    EXPECT_DOUBLE_EQ((panel.yMin + panel.yMax) / 2, 512);
    for (size_t k = 0; k < c.digits.size(); ++k) {
        const Image& d = *digits[k + 1];
        EXPECT_EQ(d.path, "images/free-spins/" + c.digits[k].first + ".png") << k;
        const auto box = d.contentBounds();
        EXPECT_DOUBLE_EQ((box.xMin + box.xMax) / 2, c.digits[k].second) << k;
        // The top edge is at 382 and the height is 240, so a digit reaches down to 622 and its
        // middle lies 10 above the panel's, whatever the digit.
        EXPECT_DOUBLE_EQ(box.yMin, 512 - 130) << k;
        EXPECT_DOUBLE_EQ(box.height(), 240) << k;  // the picture at its own size
    }
}

// One, two and three digits, with a zero in the units place once. The last argument builds the
// test names, such as Spins125, which must differ from case to case.
INSTANTIATE_TEST_SUITE_P(Counts, FreeSpinDigits,
                         ::testing::Values(DigitCase{5, {{"5", 320}}},
                                           DigitCase{10, {{"0", 320}, {"1", 130}}},
                                           DigitCase{125, {{"5", 320}, {"2", 130}, {"1", -60}}}),
                         [](const auto& info) { return "Spins" + std::to_string(info.param.freeSpins); });

TEST_F(PopupFixture, FreeSpinCountThatIsNoNumberShowsNoDigitsAndStillCloses) {
    // Opened without a count (the developer console), or with one no player is given.
    for (std::any bad : {std::any(), std::any(slots::FreeSpinsParams{-3})}) {
        // Both rounds share one recording, so it is emptied to let each round's calls be compared
        // alone.
        calls.clear();
        open("scenes.freespins", bad);
        // The one picture left is the panel: a bad count takes away the digits but not the popup.
        EXPECT_EQ(imagesUnder(overlayView(), "images/free-spins/").size(), 1u);
        // The shown time and the fade must both fit into these 3100 ms, as the overlay has to be
        // gone right after.
        rt.advance(3100);
        EXPECT_TRUE(overlayGone());
        EXPECT_EQ(calls, (Calls{"runPayout(0)", "changeToFreespinBG"}));
    }
}

// Reduced motion: the announcements keep their pictures and their timing, without a shower.
TEST_F(PopupFixture, WithReducedMotionTheAnnouncementsHaveNoShower) {
    app.storeTable.set(slots::store::reducedMotion, true);
    for (const char* name : {"scenes.freespins", "scenes.fiveinrow"}) {
        // The five-in-a-row popup is handed the free-spin parameters too and must still open with
        // them.
        open(name, slots::FreeSpinsParams{4});
        std::vector<engine::ParticleEmitter*> emitters;
        collect(overlayView(), engine::DisplayKind::Emitter, emitters);
        EXPECT_TRUE(emitters.empty()) << name;
        // Without this check an overlay that failed to draw anything would also pass as having no
        // shower.
        EXPECT_FALSE(imagesUnder(overlayView(), "images/").empty()) << name;
        rt.advance(4000);
        EXPECT_TRUE(overlayGone()) << name;
    }
    // The recording is not emptied between the rounds, so it holds the free-spin popup's two calls
    // followed by the single one of the five-in-a-row popup.
    EXPECT_EQ(calls, (Calls{"runPayout(0)", "changeToFreespinBG", "runPayout(0)"}));
}

TEST_F(PopupFixture, FreeSpinLayersBottomToTop) {
    open("scenes.freespins", slots::FreeSpinsParams{10});
    engine::Group& v = overlayView();
    // Only a lower bound, since the digits of the count follow as further children above the
    // panel.
    ASSERT_GE(v.numChildren(), 3u);
    auto& dim = v.child(0);
    EXPECT_EQ(dim.kind(), engine::DisplayKind::Rect);
    EXPECT_DOUBLE_EQ(dim.alpha, 0.5);
    EXPECT_DOUBLE_EQ(dim.width(), 720);
    EXPECT_DOUBLE_EQ(dim.height(), 1280);
    auto& burst = v.child(1);
    // The kind is asserted first because the static_cast below checks nothing itself.
    ASSERT_EQ(burst.kind(), engine::DisplayKind::Emitter);
    EXPECT_EQ(static_cast<engine::ParticleEmitter&>(burst).texturePath, "images/particles/starburst.png");
    EXPECT_DOUBLE_EQ(burst.x, 360);
    // The burst sits in the middle of the 720 x 1280 stage, not behind the panel's middle at 512.
    EXPECT_DOUBLE_EQ(burst.y, 640);
    EXPECT_DOUBLE_EQ(burst.xScale, 1.2);
    EXPECT_DOUBLE_EQ(burst.alpha, 0.5);
    EXPECT_EQ(static_cast<Image&>(v.child(2)).path, "images/free-spins/free-spins-bg.png");
}

// Close times and what each popup hands back, once fully hidden.
struct CloseCase {
    const char* name;
    // Milliseconds from the moment the popup stands open until its fade begins; the fade comes on
    // top.
    double shownMs;
    // The calls expected once the fade has ended, in this order.
    Calls after;
};

class PopupClose : public PopupFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PopupClose, FadesOutAfterItsTimeThenHandsBackInOrder) {
    const CloseCase& c = GetParam();
    open(c.name, slots::FreeSpinsParams{10});
    const double t0 = rt.now();
    // Taken from the default options rather than written as a number, so the half-way point below
    // follows a change of the default.
    const double fade = engine::OverlayOptions{}.time;
    // Taps anywhere, all along, reach neither the machine nor shorten the popup.
    while (rt.now() + 400 < t0 + c.shownMs - 100) {
        // A round runs only while a whole 400 ms step still ends before the checkpoint 100 ms
        // ahead of the close. If the shown time were 3000 and taps took no time, the last round
        // would start at 2400 and end at 2800, leaving 100 ms for the advance after the loop.
        rt.tap(360, 640);
        rt.tap(20, 1200);
        rt.advance(400);
    }
    rt.advance(t0 + c.shownMs - 100 - rt.now());  // to 100 ms before the close
    EXPECT_TRUE(rt.scenes().overlayShown());
    EXPECT_DOUBLE_EQ(overlayView().alpha, 1);
    rt.advance(100 + fade / 2);
    // Half-way through the fade: going, not gone, and nothing handed back yet.
    ASSERT_EQ(rt.overlayLayer().numChildren(), 1u);
    // The tolerance is there because the fade moves frame by frame and need not stand at exactly
    // one half.
    EXPECT_NEAR(rt.overlayLayer().child(0).alpha, 0.5, 0.05);
    EXPECT_TRUE(calls.empty());
    // The 20 ms beyond the fade let the frame that finishes it run before the overlay is looked
    // for.
    rt.advance(fade / 2 + 20);
    EXPECT_TRUE(overlayGone());
    EXPECT_EQ(calls, c.after);
    // Long enough for a leftover timer to show itself as a second hand-back.
    rt.advance(5000);
    EXPECT_EQ(calls, c.after);  // once
}

// The test names drop the first seven characters, "scenes.", because a dot is not allowed in them.
INSTANTIATE_TEST_SUITE_P(
    Popups, PopupClose,
    ::testing::Values(
        CloseCase{"scenes.freespins", FreeSpinsPopup::kShownMs, {"runPayout(0)", "changeToFreespinBG"}},
        CloseCase{"scenes.fiveinrow", FiveInRowPopup::kShownMs, {"runPayout(0)"}}),
    [](const auto& info) { return std::string(info.param.name).substr(7); });

TEST_F(PopupFixture, FiveInRowLayersBottomToTop) {
    open("scenes.fiveinrow");
    engine::Group& v = overlayView();
    ASSERT_EQ(v.numChildren(), 4u);
    EXPECT_EQ(v.child(0).kind(), engine::DisplayKind::Rect);
    EXPECT_DOUBLE_EQ(v.child(0).alpha, 0.5);
    ASSERT_EQ(v.child(1).kind(), engine::DisplayKind::Emitter);
    EXPECT_EQ(static_cast<engine::ParticleEmitter&>(v.child(1)).texturePath,
              "images/particles/dollar-particle.png");
    EXPECT_DOUBLE_EQ(v.child(1).x, 360);
    EXPECT_DOUBLE_EQ(v.child(1).y, 640);
    EXPECT_DOUBLE_EQ(v.child(1).xScale, 1.2);
    // A second, fainter dim layer lies over the shower and under the panel, so it darkens the
    // shower but not the panel.
    EXPECT_EQ(v.child(2).kind(), engine::DisplayKind::Rect);
    EXPECT_DOUBLE_EQ(v.child(2).alpha, 0.2);
    auto& panel = static_cast<Image&>(v.child(3));
    EXPECT_EQ(panel.path, "images/fiveofakind.png");
    EXPECT_DOUBLE_EQ(panel.x, 360);
    EXPECT_DOUBLE_EQ(panel.y, 512);
}

TEST_F(PopupFixture, ClosingWithoutAMachineBeneathIsQuiet) {
    // A bare engine scene takes the machine's place, so the popup finds nothing beneath it that
    // could take its payout.
    rt.scenes().registerScene("plain", [] { return std::make_unique<engine::Scene>(); });
    rt.scenes().gotoScene("plain");
    // The plain scene has to be in place before a popup opens, or the machine might still be the
    // scene beneath.
    rt.settle();
    for (const char* name : {"scenes.freespins", "scenes.fiveinrow"}) {
        open(name, slots::FreeSpinsParams{3});
        rt.advance(4000);
        EXPECT_TRUE(overlayGone()) << name;
    }
    EXPECT_TRUE(calls.empty());
}

// Guards against a close timer that outlives its popup: it would fire while another overlay is up
// and close that one instead.
TEST_F(PopupFixture, PopupReplacedBeforeItsTimeNeverClosesTheNextOverlay) {
    open("scenes.freespins", slots::FreeSpinsParams{10});
    rt.advance(1000);
    open("scenes.fiveinrow");  // the old popup is hidden at once and hands back
    EXPECT_EQ(calls, (Calls{"runPayout(0)", "changeToFreespinBG"}));
    // Together with the first 1000 ms this passes the first popup's closing time by 100 ms. The
    // second popup has then been up for 900 ms less than kShownMs, so its own time must not be
    // shorter than that, or it would close by itself and spoil the check.
    rt.advance(FreeSpinsPopup::kShownMs - 1000 + 100);  // where the free-spin popup would have closed
    EXPECT_EQ(rt.scenes().overlayName(), "scenes.fiveinrow");
    EXPECT_TRUE(rt.scenes().overlayShown());
}

TEST(PopupsWithoutParticleFiles, ShowWithoutTheBurstAndCloseAsUsual) {
    // Resources that lack the particle descriptions (pictures still come from the game's folder).
    const auto empty =
        std::filesystem::temp_directory_path() / ("popups-no-particles-" + std::to_string(::getpid()));
    // The process id in the folder's name keeps test runs going on at the same time out of each
    // other's files.
    std::filesystem::create_directories(empty);
    {
        // The fixture's runtime is not used here because the file backend has to be chosen when
        // the runtime is built. The inner block ends the runtime before its folder is deleted.
        engine::Backends b;
        b.files = std::make_unique<engine::ScratchFiles>(empty);
        engine::Runtime rt(engine::Runtime::Mode::Virtual, 1, std::move(b));
        slots::App app(rt);
        app.isDebug = true;
        Calls calls;
        rt.scenes().registerScene("core", [&calls] { return std::make_unique<FakeMachine>(calls); });
        slots::registerPopups(rt.scenes(), app);
        rt.scenes().gotoScene("core");
        rt.settle();
        for (const char* name : {"scenes.freespins", "scenes.fiveinrow"}) {
            // The overlay is opened by hand, modal and with typed parameters, as the fixture's
            // helper works on the fixture's own runtime.
            engine::OverlayOptions o{.isModal = true};
            o.params.typed = slots::FreeSpinsParams{4};
            ASSERT_TRUE(rt.scenes().showOverlay(name, std::move(o)));
            rt.settle();
            std::vector<engine::ParticleEmitter*> emitters;
            collect(rt.scenes().overlay()->view(), engine::DisplayKind::Emitter, emitters);
            EXPECT_TRUE(emitters.empty()) << name;
            EXPECT_FALSE(imagesUnder(rt.scenes().overlay()->view(), "images/").empty()) << name;
            rt.advance(4000);
            EXPECT_EQ(rt.overlayLayer().numChildren(), 0u) << name;
        }
        // A missing burst must not disturb the hand-back: these are the same calls in the same
        // order as with the shower.
        EXPECT_EQ(calls, (Calls{"runPayout(0)", "changeToFreespinBG", "runPayout(0)"}));
        ASSERT_FALSE(app.log.lines().empty());
        // The first log line must name the file that could not be read, so that a missing
        // description can be noticed although the popup looks almost normal.
        EXPECT_NE(app.log.lines().front().find("images/particles/starburst.json"), std::string::npos);
    }
    std::filesystem::remove_all(empty);
}

}  // namespace
