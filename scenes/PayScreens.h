#pragma once
#include <string>

#include "engine/display/Canvas.h"
#include "engine/display/Display.h"
#include "engine/scene/Scene.h"
#include "utilities/JsonFiles.h"

namespace slots {

struct App;
class MachineFiles;

// What the pay table and the payline diagrams share, built once here: the banner advert hidden while
// either is up (moving from one to the other keeps it hidden), the background that keeps the finger
// from the machine, the group the screen fills, the arrow to the other screen, and the close button
// and back key that show the banner again. Each screen reads its own copy of the machine's files
// when it opens and fills its group from them in fill().
class PayScreen : public engine::Scene {
  public:
    void create(const engine::SceneParams& params) final;
    engine::Group* content() const { return content_.get(); }

  protected:
    struct Look {
        const char* arrow;      // the arrow's picture
        const char* arrowId;    // the arrow's id
        const char* other;      // the screen the arrow opens
        const char* contentId;  // the filled group's id
    };
    PayScreen(App& app, Look look) : app_(app), look_(look) {}
    // Fills `content` from the machine in `folder`, whose files `files` reads.
    virtual void fill(engine::Group& content, const std::string& folder, MachineFiles& files) = 0;
    void launchOther();  // the other screen in this one's place, once

    App& app_;

  private:
    void shut();
    Look look_;
    engine::Ref<engine::Group> content_;
    bool leaving_ = false;
};

// The pay table ("scenes.payinfo"): every icon with its pay lines, the special icons with their rules.
class PayInfo final : public PayScreen {
  public:
    static constexpr int kColumns = 3;
    static constexpr double kIconBox = 100, kTextSize = 28;
    static constexpr double kColumnWidth = engine::kCanvasWidth / kColumns;  // floor(720 / 3) = 240
    static constexpr double kRowPitch = 110, kSpecialPitch = 120, kLinePitch = 30, kRulesWrap = 550,
                            kRulesGap = 10;  // between a rules text and the close button

    explicit PayInfo(App& app);
    void launchPaylines() { launchOther(); }
    // A special icon's rules with the machine's scatter numbers in place of their placeholders.
    static std::string rulesText(const std::string& text, const Json& machineData);

  private:
    void fill(engine::Group& content, const std::string& folder, MachineFiles& files) override;
};

// The payline diagrams ("scenes.paylines"): the window of the reels drawn once per two lines.
class Paylines final : public PayScreen {
  public:
    static constexpr int kPerDiagram = 2, kDiagramsPerRow = 3;
    static constexpr double kGap = 50, kLineWidth = 4, kNumberSize = 19;
    static constexpr double kDiagramWidth = engine::kCanvasWidth / 3.0 - 2 * kGap;  // 140

    explicit Paylines(App& app);
    void launchPayInfo() { launchOther(); }
    int diagrams() const { return diagrams_; }
    double cellSize() const { return cell_; }

  private:
    void fill(engine::Group& content, const std::string& folder, MachineFiles& files) override;
    int diagrams_ = 0;
    double cell_ = 0;
};

}  // namespace slots
