#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/display/Display.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Scene.h"
#include "machine/Machine.h"
#include "machine/MachineFiles.h"
#include "machine/math/Grid.h"
#include "machine/math/LandingEffects.h"
#include "machine/math/ReelDraw.h"
#include "machine/math/Scoring.h"
#include "machine/math/SpinModel.h"

namespace slots {

// `boolean`: the machine's flags, all false at first.
struct MachineFlags {
    bool isInMinigame = false;
    bool areReelsSpinning = false;  // a spin or its payout is in progress: the buttons are locked
    bool didUserlevelUp = false;
    bool isFiveInARow = false;
    bool isPayoutRunning = false;
    bool stopPayoutRequest = false;
    bool isGiftPopupOwed = false;
    bool didCoinExplodeRun = false;
    bool isWildOrbMoving = false;
    DebugHooks hooks;  // isDebugMinigame, isDebugFiveRow, isDebugFreeSpins, isDebugMegaWin
};

// `number`: the machine's counters, all 0 at first.
struct MachineNumbers {
    int reelColumns = 0;
    int reelRows = 0;
    int scatterIcons = 0;
    double maxWin = 0;
    double totalSpinWinnings = 0;
    int bonusIcons = 0;
    double freeSpinWinnings = 0;
    int stoppedReels = 0;
    double amountWon = 0;
    int freeSpinsOwed = 0;
    double nextLevelDiamonds = 0;
    int orbIcons = 0;
};

// One icon picture on a reel: the picture and what the reels know of it. Fillers have value 0.
struct ReelIcon {
    engine::Ref<engine::Image> image;
    int rowsTall = 1;
    int column = 0;
    int value = 0;
    GridCell special;  // the icon's role flags (kSpecialRecord unset for a plain icon)
};

// `tables`.
struct MachineTables {
    std::vector<bool> reelsToSpin;                  // [c - 1]
    ReelCombos reelCombos;                          // the spin's result
    std::vector<std::vector<ReelIcon>> reelImages;  // [c - 1][index - 1], R + 1 per column
    std::vector<int> stopReelRequest;               // [c - 1]: 0 spinning freely, else the next result row
    Json winningCombos;
    std::vector<int> minComboForPayout;
    LineScore winningPaylines;
    Grid tmpReelIcons;                   // the landed grid with its specials
    bool isSpecialIconMinigame = false;  // `tables.isSpecialIcon.minigame`
    engine::Point winTextFieldLocation;
};

// `groups`: the machine's layers.
struct MachineGroups {
    engine::Ref<engine::Group> buttonGroup, textFieldsGroup, bonusesGroup, topBarGroup, bigWin, timersGroup;
};

// The scene `core`: the machine itself, the game's one full scene. Its members carry the game's
// names; its operations are the `functions` of the machine, spread over one file per subject:
// CoreScene.cpp (create, text fields, buttons, bet), Reels.cpp, WinEffects.cpp, Payout.cpp.
class CoreScene final : public engine::Scene, public Machine {
  public:
    explicit CoreScene(App& app);
    ~CoreScene() override;
    void create(const engine::SceneParams& params) override;
    void show(engine::ScenePhase phase, const engine::SceneParams& params) override;

    // Machine (for overlays).
    void runPayout(double amount) override;
    void updateTextFields() override;
    void showFreeSpinPopup(int count) override;
    void changeToFreespinBG() override;
    void startMinigame() override;
    void runPowerupItem(const std::string& name, double amount) override;

    // The shared state, named as the game names it.
    MachineFlags boolean;
    MachineNumbers number;
    MachineTables tables;
    MachineGroups groups;
    Json machineData, reelData, oddsData;
    std::string levelPath;
    std::optional<SpinModel> model;
    engine::Timer reelStopTimer;

    // Reels (Reels.cpp).
    void setupReels();
    void startReelsSpinning();
    void getReelColumns();
    void moveReels(double speed);
    void requestStop(int column);  // stop request 1 for a column that still moves
    void startStopSchedule();      // the normal spin's stop timers
    // Win evaluation and its display (WinEffects.cpp).
    void reelsStopped();
    void checkWinningPaylines();
    double getPaylineWinnings();
    void drawBoxes();
    // Payout, credits, bet and free spins (Payout.cpp).
    void spinButtonPressed();
    void updateBetAmount(const std::string& direction);
    void maxBet();
    void coinExplode(int tier, double creditsWon);
    void roundOver();
    void runRespins();
    void removeFreespinBG();
    bool isDoubleCredits() const;
    bool isDoubleDiamonds() const;  // while diamonds.doubleTime is the current level or a time to come
    // Levels (the diamonds' flight; their count joins the bar once the bar exists).
    void runDiamondPayout(double startX, double startY, double amount);
    // Scene (CoreScene.cpp).
    void setupTextFields();
    void setupButtons();
    void buttonTap(const std::string& id);
    int paylineCount() const;
    double rowHeight() const { return rowHeight_; }
    engine::Container* reelGroup() const { return reelGroup_.get(); }
    App& app() { return app_; }
    bool isBuilt() const { return built_; }

  private:
    // Reels.
    double reelX(int column) const;
    ReelIcon makeIcon(int column, int id, bool hidden, bool blurred);
    ReelIcon getRandomReelIcon(int column, bool hidden);
    ReelIcon getPreDefinedIcon(int column);
    void newReelIcon(int column);
    void newPreSelectedReelIcon(int column);
    void landColumn(int column);
    void columnLanded(int column);
    void gameLoop(const engine::FrameEvent& e);
    void playLater(double ms, const std::string& sound);
    // Win effects.
    void drawLandingEffects();
    void sendOrb(int position);
    void showWinningLine(size_t k);
    engine::Point iconCentre(int position) const;
    ReelIcon* gridIcon(int position);
    // A particle emitter from a description (read once, then kept), in `parent` at (x, y).
    engine::ParticleEmitter* burst(engine::Group& parent, const std::string& description, double x, double y);
    // Starts the emitter kept in `slot`, making it at (x, y) the first time.
    void restartBurst(std::shared_ptr<engine::Ref<engine::ParticleEmitter>> slot, engine::Group& parent,
                      const std::string& description, double x, double y);
    // Payout.
    bool showChainOverlay(const std::string& name, engine::OverlayOptions options);
    void payWin();
    void creditWin();
    void finishCount(double win, double added);
    void flyWinNumber(double win);

    App& app_;
    engine::Runtime& rt_;
    std::unique_ptr<MachineFiles> files_;
    engine::Ref<engine::Container> reelGroup_;
    engine::Ref<engine::Image> background_;
    engine::Ref<engine::Group> freespinBg_;
    engine::Ref<engine::Group> orbLayer_;  // the spreading wild's orbs in flight, above the bonus layer
    std::vector<int> scattersFed_;         // [c - 1]: scatters this column fed in its current feed
    int scatterIconsNeeded() const;
    engine::Ref<engine::Text> winTextField_;
    double rowHeight_ = 0;
    double speed_ = 0;
    engine::FrameTicks::Id gameLoopId_ = 0;
    engine::Timer boxesTimer_;
    engine::Timer payoutTimer_;
    bool spreadWildDrawn_ = false;
    bool built_ = false;
};

inline constexpr double kCanvasWidth = 720, kCanvasHeight = 1280;
inline constexpr const char* kEffectsTag = "spinEffects";  // the spin's effect tweens, cancelled together

}  // namespace slots
