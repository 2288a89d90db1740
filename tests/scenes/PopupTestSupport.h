#pragma once
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/display/Display.h"
#include "engine/runtime/Runtime.h"
#include "machine/Machine.h"
#include "scenes/Popups.h"

namespace popuptest {

using Calls = std::vector<std::string>;

// The machine scene as far as the overlays see it: its background, a tap listener that notes any
// touch that gets through, and a record of every call an overlay makes.
class FakeMachine final : public engine::Scene, public slots::Machine {
  public:
    explicit FakeMachine(Calls& calls) : calls_(calls) {}
    slots::MachineState state_;
    slots::MachineDescription description_;
    void create(const engine::SceneParams&) override {
        engine::Image& bg = engine::newImage(view(), "machines/tarkel/images/bg.png", 360, 640);
        bg.onTap([this](const engine::TapEvent&) {
            calls_.push_back("machine tapped");
            return true;
        });
        // The machine's buttons answer touches, not taps: a modal popup must stop those too.
        bg.onTouch([this](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Began) calls_.push_back("machine touched");
            return true;
        });
    }
    slots::MachineState& state() override { return state_; }
    const slots::MachineDescription& description() const override { return description_; }
    const std::string& folderName() const override { return folder_; }
    std::string folder_ = "tarkel";
    void runPayout(double amount) override {
        calls_.push_back("runPayout(" + std::to_string(int(amount)) + ")");
    }
    void updateTextFields() override { calls_.push_back("updateTextFields"); }
    void updateEverything() override { calls_.push_back("updateEverything"); }
    void updateThumbnail() override { calls_.push_back("updateThumbnail"); }
    void showFreeSpinPopup(int count) override {
        calls_.push_back("showFreeSpinPopup(" + std::to_string(count) + ")");
    }
    void changeToFreespinBG() override { calls_.push_back("changeToFreespinBG"); }
    void startMinigame() override { calls_.push_back("startMinigame"); }
    // The hold a caller asks for is noted: the real machine locks at once and waits it out.
    void runPowerupItem(slots::PowerupKind kind, double, double afterMs) override {
        calls_.push_back("runPowerupItem " + std::string(idName(slots::kPowerupKinds, kind)) +
                         (afterMs > 0 ? " after " + std::to_string(static_cast<int>(afterMs)) : ""));
    }

  private:
    Calls& calls_;
};

// A headless game on the virtual clock with the fake machine as the full scene and the popups
// registered as the game registers them.
struct PopupFixture : ::testing::Test {
    engine::Runtime rt{engine::Runtime::Mode::Virtual, 7, backends()};
    slots::App app{rt};
    Calls calls;

    PopupFixture() {
        rt.scenes().registerScene("core", [this] { return std::make_unique<FakeMachine>(calls); });
        slots::registerPopups(rt.scenes(), app);
        rt.scenes().gotoScene("core");
        rt.settle();
    }
    static engine::Backends backends() {
        engine::Backends b;
        b.files = std::make_unique<engine::ScratchFiles>(SLOTS_RESOURCES_DIR);  // the game's own resources
        return b;
    }

    // Opens an overlay as the machine does (modal, no fade) and returns when it is fully shown.
    void open(const std::string& name, std::any typed = {}) {
        engine::OverlayOptions o{.isModal = true};
        o.params.typed = std::move(typed);
        ASSERT_TRUE(rt.scenes().showOverlay(name, std::move(o)));
        rt.settle();
        ASSERT_TRUE(rt.scenes().overlayShown());
    }
    engine::Group& overlayView() { return rt.scenes().overlay()->view(); }
    // Taps the middle of the overlay's object with that id, as a finger would.
    void tap(const std::string& id) {
        engine::DisplayObject* o = overlayView().findById(id);
        ASSERT_NE(o, nullptr) << id;
        const engine::Bounds b = o->contentBounds();
        rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        rt.settle();
    }
    bool overlayGone() { return rt.overlayLayer().numChildren() == 0; }
};

// Every object of a kind under a group, in drawing order (bottom first).
template <class T>
inline void collect(engine::Group& g, engine::DisplayKind kind, std::vector<T*>& out) {
    for (auto& c : g.children()) {
        if (c->kind() == kind) out.push_back(static_cast<T*>(c.get()));
        if (auto* sub = dynamic_cast<engine::Group*>(c.get())) collect(*sub, kind, out);
    }
}

inline std::vector<engine::Image*> imagesUnder(engine::Group& g, const std::string& pathPart = "") {
    std::vector<engine::Image*> all, out;
    collect(g, engine::DisplayKind::Image, all);
    for (auto* i : all)
        if (i->path.find(pathPart) != std::string::npos) out.push_back(i);
    return out;
}

}  // namespace popuptest
