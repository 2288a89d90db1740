#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/Lifecycle.h"
#include "engine/platform/Notifications.h"
#include "machine/MachineState.h"

namespace engine {
class Runtime;
}

namespace slots {

class CoreScene;

// The three-hourly gift and the app's comings and goings: the local notification scheduled as the
// app leaves (when the player wants them) and cancelled as it returns, the gift it promised when it
// is opened, the badges rebuilt on return, the house-ad install check, and the gift popup for a
// player without notifications whose gift has fallen due.
class Gifts {
  public:
    static constexpr int64_t kGiftEverySeconds = 10800;

    explicit Gifts(CoreScene& machine);
    ~Gifts();

    void attach();  // the notification listener; the life-cycle events reach onSystemEvent
    void setupNotification(int64_t delaySeconds);
    void onNotification(const engine::Notification& n);
    void onSystemEvent(engine::LifecycleEvent e);
    const std::optional<uint64_t>& notificationId() const { return notificationId_; }

  private:
    void showGiftPopup();

    CoreScene& m_;
    MachineState& s_;
    engine::Runtime& rt_;
    std::optional<uint64_t> notificationId_;
    bool attached_ = false;
};

}  // namespace slots
