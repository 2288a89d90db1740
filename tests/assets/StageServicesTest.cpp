// What the stage hands down to its tree in place of globals: the text measurer and the list of
// removed objects.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/display/Display.h"
#include "engine/display/Stage.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/FreeTypeTextMeasurer.h"

namespace {

using namespace engine;

const std::string kPictures = std::string(SLOTS_FIXTURES_DIR) + "/render";

// A rectangle that reports when its memory goes.
struct Probe final : Rect {
    bool* gone;
    explicit Probe(bool* g) : Rect(10, 10), gone(g) {}
    ~Probe() override { *gone = true; }
};

TEST(StageServices, TextMeasuresWithTheMeasurerOfTheStageItIsOn) {
    // Real font metrics (no font table here: the system font) against the estimate, set explicitly.
    ScratchFiles files(kPictures);
    Assets assets(files);
    FreeTypeTextMeasurer metrics(std::make_shared<FontLibrary>(assets));
    EstimateTextMeasurer estimate;
    const double real = metrics.measure("Spin", "Bebas Neue", 20, 0).width;
    const double estimated = estimate.measure("Spin", "Bebas Neue", 20, 0).width;
    ASSERT_NE(real, estimated);
    Stage a, b;
    a.setTextMeasurer(&metrics);
    b.setTextMeasurer(&estimate);
    Group loose;
    Text& t = newText(a.root(), "Spin", 0, 0, "Bebas Neue", 20);

    struct Step {
        const char* where;
        std::function<void()> move;
        double width;
    } steps[] = {
        {"on stage a", [] {}, real},
        {"moved to stage b", [&] { b.root().insert(t.detach()); }, estimated},
        {"b's measurer replaced", [&] { b.setTextMeasurer(&metrics); }, real},
        {"b back to the default", [&] { b.setTextMeasurer(nullptr); }, estimated},
        {"back on stage a, inside a group", [&] { newGroup(a.root()).insert(t.detach()); }, real},
        {"off every stage", [&] { loose.insert(t.detach()); }, estimated},
    };
    for (const auto& s : steps) {
        s.move();
        EXPECT_DOUBLE_EQ(t.width(), s.width) << s.where;
    }
    EXPECT_EQ(t.stage(), nullptr);
    EXPECT_EQ(a.root().child(0).stage(), &a);
    a.setTextMeasurer(nullptr);
}

TEST(StageServices, RemovedObjectsWaitOnTheirOwnStageUntilItFlushes) {
    bool goneA = false, goneB = false, goneLoose = false;
    Stage a, b;
    Probe& pa = newGroup(a.root()).insert(std::make_unique<Probe>(&goneA));
    Probe& pb = b.root().insert(std::make_unique<Probe>(&goneB));
    Ref<Probe> ra = &pa;
    pa.removeSelf();
    pb.removeSelf();
    EXPECT_FALSE(ra);     // gone for everyone at once...
    EXPECT_FALSE(goneA);  // ...but its memory waits for the frame's end
    b.flushRemoved();
    EXPECT_TRUE(goneB);
    EXPECT_FALSE(goneA);  // one stage's flush leaves the other's objects alone
    a.flushRemoved();
    EXPECT_TRUE(goneA);

    // A detached tree keeps what was removed from it, and hands it to the tree it joins.
    Group& holder = newGroup(a.root());
    std::unique_ptr<DisplayObject> detached = holder.detach();
    auto* tree = static_cast<Group*>(detached.get());
    tree->insert(std::make_unique<Probe>(&goneLoose)).removeSelf();
    a.root().insert(std::move(detached));
    EXPECT_FALSE(goneLoose);
    a.flushRemoved();
    EXPECT_TRUE(goneLoose);
}

TEST(StageServices, ImagesTakeTheirSizeFromTheStagesPicturesAndNoneOffStage) {
    ScratchFiles files(kPictures);
    Assets assets(files);
    Stage stage;
    stage.setPictureSizes(&assets);
    Group loose;
    struct Case {
        Group* parent;
        const char* path;
        double w, h;
    } cases[] = {
        {&stage.root(), "arrow.png", 64, 40},
        {&newGroup(stage.root()), "photo.jpg", 96, 64},
        {&stage.root(), "none.png", 0, 0},
        {&loose, "arrow.png", 0, 0},  // nobody to ask off-stage
    };
    for (const auto& c : cases) {
        Image& img = newImage(*c.parent, c.path);
        EXPECT_EQ(img.width(), c.w) << c.path;
        EXPECT_EQ(img.height(), c.h) << c.path;
    }
}

}  // namespace
