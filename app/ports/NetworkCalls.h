#pragma once
#include <string>

namespace slots {

// `networkcalls`: the game-server client, the only code that talks to the game server. Every request
// is fire-and-forget: the caller goes on at once and the reply is handled whenever it arrives.
class NetworkCalls {
  public:
    virtual ~NetworkCalls() = default;
    // The player's score and profile to the server; on success (or a silent failure) the all-time
    // board follows when `showLeaderboard` is set. `verbose` is for the player who asked: toasts.
    virtual void submitUsersData(bool showLeaderboard, bool verbose) = 0;
    virtual void restoreUsersData() = 0;         // the server's record for this device into the store
    virtual void getMachineConfigs() = 0;        // the per-app configuration into the store
    virtual void currentRank(double score) = 0;  // the rank of that score into the store, with a toast
    // The support page in a web view over a dark layer; its "velkin:close" links close it. A form
    // with no server has nothing to show and does nothing.
    virtual void showSupportOverlay() {}
    // The leaderboard panel for "daily", "weekly", "monthly" or "alltime".
    virtual void showLeaderboards(const std::string& /*board*/, bool /*verbose*/) {}
};

}  // namespace slots
