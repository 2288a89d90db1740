#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ListenerList.h"
#include "engine/core/Scope.h"
#include "engine/core/Timers.h"
#include "engine/display/Display.h"
#include "machine/MachineState.h"

namespace engine {
class Runtime;
struct FrameEvent;
}  // namespace engine

namespace slots {

class CoreScene;

// The reels: the window, the draw, the per-frame movement, the stop schedule and the landing.
// Each column keeps R + 1 icon pictures (index 1 just above the window, 2..R+1 the visible rows top
// to bottom) in tables.reelImages. Everything a spin schedules for its stops belongs to the spin's
// own scope, which the next spin (or respin) renews and the last landing ends: no stop timer of one
// spin can ever reach the next.
class ReelSet {
  public:
    explicit ReelSet(CoreScene& machine);

    void setupReels();
    void startReelsSpinning();
    void getReelColumns();
    void moveReels(double speed);
    void requestStop(int column);  // stop request 1 for a column that still moves
    void startStopSchedule();      // the normal spin's stop timers
    void startRespinSchedule();    // a respin's: every column in turn, evenly
    void instantStop();            // the second tap: every column asked to stop, 150 ms later
    void stopMoving();             // the per-frame movement ends (the spin has landed)
    void forceNextResult(ReelCombos result) { forced_ = std::move(result); }

    bool stopsPending() const { return reelStopTimer.isPending(); }
    double rowHeight() const { return rowHeight_; }
    engine::Container* reelGroup() const { return reelGroup_.get(); }
    // The icon shown at a landed grid position (1..R×C, row by row from the top-left); for a row
    // covered by a tall icon, the picture that covers it. Null when there is none.
    ReelIcon* gridIcon(int position);
    ReelIcon* shownIcon(int position);
    engine::Point iconCentre(int position) const;  // in the reel window
    int shownIndex(int position);                  // the shown icon's index 1..R+1 in its column
    double restY(int index) const { return (index - 2) * rowHeight_; }  // a visible index's row top

    engine::Timer reelStopTimer;  // the most recently created stop timer of this spin

  private:
    // The free run before the first stop and the gap between stops, shorter with quick spin.
    struct Timing {
        double run, between;
    };
    Timing timing() const;
    ReelIcon makeIcon(int column, int id, bool hidden, bool blurred);
    ReelIcon getRandomReelIcon(int column, bool hidden);
    ReelIcon getPreDefinedIcon(int column);
    void newReelIcon(int column);
    void newPreSelectedReelIcon(int column);
    void landColumn(int column);
    void columnLanded(int column);
    void gameLoop(const engine::FrameEvent& e);
    void playLater(double ms, const std::string& sound);
    void restartStops(double spacing);

    CoreScene& m_;
    MachineState& s_;
    engine::Runtime& rt_;
    engine::Scope spin_;  // this spin's stop schedule
    engine::Ref<engine::Container> reelGroup_;
    std::vector<int> scattersFed_;  // [c - 1]: scatters this column fed in its current feed
    std::optional<ReelCombos> forced_;
    double rowHeight_ = 0;
    double speed_ = 0;
    engine::ListenerRef gameLoop_;
};

}  // namespace slots
