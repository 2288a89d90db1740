#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Scene.h"
#include "machine/Autoplay.h"
#include "machine/Boosts.h"
#include "machine/Gifts.h"
#include "machine/Grants.h"
#include "machine/Machine.h"
#include "machine/MachineFiles.h"
#include "machine/PayoutChain.h"
#include "machine/ReelSet.h"
#include "machine/RoundRecord.h"
#include "machine/TopBar.h"
#include "machine/WinDisplay.h"
#include "machine/math/SpinModel.h"

namespace slots {

inline constexpr double kCanvasWidth = engine::kCanvasWidth, kCanvasHeight = engine::kCanvasHeight;
inline constexpr const char* kEffectsTag = "spinEffects";  // the spin's effect tweens, cancelled together
// The largest amount of credits counted exactly (2^53): bets above it are not playable, and sums of
// credits saturate at the largest finite number rather than becoming infinite.
inline constexpr double kMaxWholeCredits = 9007199254740992.0;
// a + b, never infinite or undefined: an overflow stops at the largest finite number of its sign, and
// a sum with no meaning keeps a.
double addCredits(double a, double b);

// The scene `core`: the machine itself, the game's one full scene. It owns the shared state (under
// the game's names) and three parts that do the work: the reel set (the draw, the movement, the stop
// schedule, the landing), the win display (landing effects, orbs, scoring, the winning lines) and
// the payout chain (the popups in order, free spins, the payment, the round's end). The game's
// names (`runPayout`, `updateTextFields`, ...) stay the entry points. This file's .cpp holds the
// scene itself: create, text fields, buttons, the bet and the powerups.
class CoreScene final : public engine::Scene, public Machine {
  public:
    explicit CoreScene(App& app);
    ~CoreScene() override;
    void create(const engine::SceneParams& params) override;
    void show(engine::ScenePhase phase, const engine::SceneParams& params) override;

    // Machine (for overlays).
    MachineState& state() override { return state_; }
    const MachineDescription& description() const override { return description_; }
    const std::string& folderName() const override { return levelPath; }
    void runPayout(double amount) override { payout_.runPayout(amount); }
    void updateTextFields() override;
    void updateEverything() override;
    void showFreeSpinPopup(int count) override { payout_.showFreeSpinPopup(count); }
    void changeToFreespinBG() override { payout_.changeToFreespinBG(); }
    void startMinigame() override { payout_.startMinigame(); }
    using Machine::runPowerupItem;
    void runPowerupItem(PowerupKind kind, double amount, double afterMs) override {
        boosts_.runPowerupItem(kind, amount, afterMs);
    }
    void setupNotification(int64_t seconds) override { gifts_.setupNotification(seconds); }
    void startAutoplay(const AutoplayRules& rules) override { autoplay_.start(rules); }

    // The shared state, named as the game names it.
    MachineState state_;
    MachineFlags& boolean = state_.boolean;
    MachineNumbers& number = state_.number;
    MachineTables& tables = state_.tables;
    MachineGroups& groups = state_.groups;
    Json machineData, reelData, oddsData;
    std::string levelPath;
    std::optional<SpinModel> model;

    // The parts.
    ReelSet& reels() { return reels_; }
    WinDisplay& wins() { return wins_; }
    PayoutChain& payout() { return payout_; }
    TopBar& topBar() { return topBar_; }
    Boosts& boosts() { return boosts_; }
    Gifts& gifts() { return gifts_; }
    Grants& grants() { return grants_; }
    RoundRecord& record() { return record_; }
    Autoplay& autoplay() { return autoplay_; }
    // The buttons are locked: a spin or its payout is in progress, or a grant waits for its turn.
    bool isLocked() const { return boolean.areReelsSpinning || grants_.pending(); }

    // Entry points kept under the game's names.
    void startReelsSpinning() { reels_.startReelsSpinning(); }
    void reelsStopped() { wins_.reelsStopped(); }
    void roundOver() { payout_.roundOver(); }
    void spinButtonPressed();
    // A tap on SPIN now would spin: the credits pay the bet and keep at least one more (with less,
    // the tap tops the credits up instead of spinning).
    bool canPaySpin() const;
    // The long press on SPIN: the autoplay panel (a run under way ends; the panel starts the next).
    void openAutoplayPanel();
    void updateBetAmount(const std::string& direction);
    void maxBet();
    void keepBetPlayable();  // a stored bet the machine cannot take becomes the ladder's first
    bool isDoubleCredits() const { return boosts_.isDoubleCredits(); }
    bool isDoubleDiamonds() const;  // while diamonds.doubleTime is the current level or a time to come
    // Levels: diamonds fly to the bar and count when the last one arrives; the bar applies level-ups.
    void runDiamondPayout(double startX, double startY, double amount) {
        topBar_.runDiamondPayout(startX, startY, amount);
    }
    void updateDiamondBar() { topBar_.updateDiamondBar(); }
    void updateThumbnail() override { topBar_.updateThumbnail(); }
    // The next spin lands this result instead of a drawn one (tests, the developer console).
    void forceNextResult(ReelCombos result) { reels_.forceNextResult(std::move(result)); }
    // Replaces machinedata.json as read (a server's configuration, tests) and reads its description again.
    void setMachineData(Json data);

    // Scene.
    void setupTextFields();
    void setupButtons();
    void buttonTap(ButtonId id);
    void buttonTap(ButtonId id, engine::Point at);  // `at`: where the finger left the button
    int paylineCount() const;
    App& app() { return app_; }
    engine::Runtime& rt() { return rt_; }
    bool isBuilt() const { return built_; }
    // A particle emitter from a description (read once, then kept), in `parent` at (x, y).
    engine::ParticleEmitter* burst(engine::Group& parent, const std::string& description, double x, double y);
    engine::Ref<engine::Image> background;  // the machine's backdrop picture

  private:
    App& app_;
    engine::Runtime& rt_;
    MachineDescription description_;
    ReelSet reels_;
    WinDisplay wins_;
    PayoutChain payout_;
    TopBar topBar_;
    Boosts boosts_;
    Gifts gifts_;
    Grants grants_;
    RoundRecord record_;
    Autoplay autoplay_;
    std::unique_ptr<MachineFiles> files_;
    bool built_ = false;
    std::optional<engine::Point> spinTouch_;  // where the spin button was last released
    struct ShownField {
        engine::Ref<engine::Text> text;
        TextFieldId role;
    };
    std::vector<ShownField> textFields_;  // the text fields that show a value, as setupTextFields made them
};

}  // namespace slots
