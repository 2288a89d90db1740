#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Lifetime.h"
#include "engine/core/ListenerList.h"
#include "app/ports/LeaderboardView.h"
#include "engine/display/DisplayObject.h"

namespace slots {

struct App;

// The panel's measures, all derived from the canvas: the panel is 85 % of it each way, its top at
// 3 % of the height; the header H, a row R and the gap between rows G follow from the panel.
struct LeaderboardLayout {
    double canvasW = 0, canvasH = 0;
    double panelW = 0, panelH = 0, left = 0, top = 0;
    double H = 0, R = 0, G = 0;
    static LeaderboardLayout forCanvas(double canvasW, double canvasH);
};

// `showLeaderboards`' screen: one panel at a time, drawn above everything (the runtime's system layer,
// under its toasts and alerts), outside the scene overlays. The online module fetches the boards
// and hands each reply here; the chooser asks it for another board.
class LeaderboardPanel final : public LeaderboardView {
  public:
    static constexpr size_t kMaxRows = 100;  // a board is the best 100; more is never drawn

    explicit LeaderboardPanel(App& app);
    ~LeaderboardPanel() override;

    void clear() override { remove(); }
    void show(const std::string& board, const nlohmann::ordered_json* data) override;
    void close();  // removes the panel and asks for an interstitial

    bool isShown() const { return static_cast<bool>(root_); }
    const std::string& board() const { return board_; }
    bool chooserOpen() const { return static_cast<bool>(chooser_); }
    size_t rowCount() const { return rows_; }
    engine::Group* view() const { return root_.get(); }

  private:
    void addRow(engine::Group& column, const nlohmann::ordered_json& entry, size_t position, double width);
    void toggleChooser();
    void remove();

    App& app_;
    LeaderboardLayout layout_;
    std::string board_;
    size_t rows_ = 0;
    engine::Ref<engine::Group> root_;
    engine::Ref<engine::Group> chooser_;
    engine::Subscription backKey_;  // while the panel is up, the back key closes it as its X does
};

}  // namespace slots
