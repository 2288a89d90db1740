#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ListenerList.h"
#include "engine/core/Timers.h"
#include "engine/display/Display.h"
#include "engine/display/Paint.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "utilities/JsonFiles.h"

namespace slots {

struct App;
class Machine;

// Registers the developer console, "utilities.debugger".
void registerDebugger(engine::SceneManager& scenes, App& app);

namespace debugger {

// One line of the console's lists, as built: the text and its colour.
struct Line {
    std::string text;
    engine::Color color;
    int icon = 0;  // a payout or odds line: the icon whose picture a tap shows
    bool indented = false;
};

inline const engine::Color kWhite{1, 1, 1, 1}, kGrey{0.6f, 0.6f, 0.6f, 1}, kGreen{0.2f, 0.9f, 0.2f, 1},
    kRed{1, 0.2f, 0.2f, 1};

// The Debug Info tab's lines from the machine's files as read.
std::vector<Line> debugInfoLines(const Json& reelData, const Json& machineData, const Json& winningCombos);
// A pay-table entry's amounts: numbers with thousands commas, texts between single spaces, a nested
// list's elements one after another; the entries joined with ", ".
std::string payoutAmounts(const Json& entry);
// "03" for 3, "12" for 12.
std::string twoDigitIndex(size_t i);
// The Storetable tab's lines from the store as it is now (`now`: the wall clock).
std::vector<Line> storeLines(const Json& store, int64_t now);

}  // namespace debugger

// "utilities.debugger": the developer console over the machine. The tab bar across the top and five
// layers under it, all built when it opens; a tab shows its layer and hides the others. Its toggles
// arm the machine's one-shot flags, which outlive the console and are used up by the next spin.
class Debugger final : public engine::Scene {
  public:
    static constexpr double kTabHeight = 70, kTop = kTabHeight + 10;
    static constexpr const char* kTabs[] = {"Storetable", "Specials", "Debug Info", "Ads", "Print", "Close"};

    explicit Debugger(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;
    void show(engine::ScenePhase phase, const engine::SceneParams& params) override;

    void selectTab(int index);  // 1 to 5 show their layer; 6 closes
    int selectedTab() const { return selected_; }
    bool isBuilt() const { return built_; }  // false: a machine file was missing (an empty console)
    void close();                            // with a fade

  private:
    bool readFiles(const std::string& levelPath);
    void buildStoretable(engine::Group& layer);
    void buildSpecials(engine::Group& layer);
    void buildDebugInfo(engine::Group& layer);
    void buildAds(engine::Group& layer);
    void buildPrint(engine::Group& layer);
    void showIcon(int icon);
    void resetStore();
    void launchNotification();
    Machine* machine() const;

    App& app_;
    Json reelData_, oddsData_, machineData_, winningCombos_;
    std::string levelPath_;
    std::vector<engine::Ref<engine::Group>> layers_;
    engine::Ref<engine::Group> debugInfo_;
    engine::Ref<engine::Image> icon_;
    engine::Ref<engine::Text> notificationLabel_;
    engine::Timer notificationTimer_;
    engine::ListenerRef backKey_;
    bool noMachine_[5] = {};
    int selected_ = 0;
    bool built_ = false, closing_ = false;
};

}  // namespace slots
