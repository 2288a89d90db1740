#pragma once
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "utilities/JsonFiles.h"

namespace slots {

struct App;

// The two screens that explain the machine from its own files: the pay table ("scenes.payinfo") and
// the payline diagrams ("scenes.paylines"). Each reads its own copy of the files it needs when it
// opens, hides the banner advert while it is up (moving from one to the other keeps it hidden) and
// shows it again from its close button. An arrow leads to the other screen.
class PayInfo final : public engine::Scene {
  public:
    static constexpr int kColumns = 3;
    static constexpr double kIconBox = 100, kTextSize = 28;
    static constexpr double kColumnWidth = engine::kCanvasWidth / kColumns;  // floor(720 / 3) = 240
    static constexpr double kRowPitch = 110, kSpecialPitch = 120, kLinePitch = 30, kRulesWrap = 550,
                            kRulesGap = 10;  // between a rules text and the close button

    explicit PayInfo(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

    void launchPaylines();
    engine::Group* content() const { return content_.get(); }
    // A special icon's rules with the machine's scatter numbers in place of their placeholders.
    static std::string rulesText(const std::string& text, const Json& machineData);

  private:
    App& app_;
    engine::Ref<engine::Group> content_;
    bool leaving_ = false;
};

class Paylines final : public engine::Scene {
  public:
    static constexpr int kPerDiagram = 2, kDiagramsPerRow = 3;
    static constexpr double kGap = 50, kLineWidth = 4, kNumberSize = 19;
    static constexpr double kDiagramWidth = engine::kCanvasWidth / 3.0 - 2 * kGap;  // 140

    explicit Paylines(App& app) : app_(app) {}
    void create(const engine::SceneParams& params) override;

    void launchPayInfo();
    engine::Group* content() const { return content_.get(); }
    int diagrams() const { return diagrams_; }
    double cellSize() const { return cell_; }

  private:
    App& app_;
    engine::Ref<engine::Group> content_;
    int diagrams_ = 0;
    double cell_ = 0;
    bool leaving_ = false;
};

}  // namespace slots
