#pragma once

namespace slots {

// `networkcalls`: the game-server client, the only code that talks to the game server.
class NetworkCalls {
  public:
    virtual ~NetworkCalls() = default;
    virtual void submitUsersData(bool showToast, bool fromProfile) = 0;
    virtual void restoreUsersData() = 0;
    virtual void getMachineConfigs() = 0;
    virtual void currentRank(double credits) = 0;
};

}  // namespace slots
