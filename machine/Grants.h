#pragma once
#include <deque>
#include <functional>
#include <optional>

#include "engine/core/Timers.h"
#include "machine/MachineState.h"

namespace engine {
class Runtime;
}

namespace slots {

class CoreScene;

// Whatever pays through the payout chain from outside a spin (a powerup bought or won, a gift)
// waits here for its turn. It locks the machine the moment it is given, so no spin can start in
// between, and runs once the machine is idle: no spin or payout in progress and no screen up. One
// runs at a time, in the order they came: each one locks the machine itself as it starts, and the
// next waits for that one's chain to end.
class Grants {
  public:
    using Grant = std::function<void()>;
    explicit Grants(CoreScene& machine);

    // `afterMs`: the earliest it may run (the shop's second for its advert); none looks at once.
    void whenIdle(Grant grant, std::optional<double> afterMs = std::nullopt);
    bool pending() const { return !queue_.empty(); }  // the machine stays locked while one waits
    size_t size() const { return queue_.size(); }

  private:
    struct Waiting {
        Grant grant;
        double notBefore = 0;  // on the runtime's clock
    };
    bool idle() const;
    void look();      // runs the first grant that may run, if the machine is idle
    void lookSoon();  // looks again in a moment

    CoreScene& m_;
    MachineState& s_;
    engine::Runtime& rt_;
    std::deque<Waiting> queue_;
    engine::Timer next_;
};

}  // namespace slots
