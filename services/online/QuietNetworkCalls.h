#pragma once
#include "app/ports/NetworkCalls.h"

namespace slots {

// The quiet form: as if there were no network at all. Nothing is sent, nothing comes back.
class QuietNetworkCalls final : public NetworkCalls {
  public:
    void submitUsersData(bool, bool) override {}
    void restoreUsersData() override {}
    void getMachineConfigs() override {}
    void currentRank(double) override {}
};

}  // namespace slots
