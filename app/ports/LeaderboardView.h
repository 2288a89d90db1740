#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace slots {

// The boards the game server keeps, in the chooser's order.
inline constexpr const char* kLeaderboards[] = {"daily", "weekly", "monthly", "alltime"};

// "Daily Leaders", "Weekly Leaders", "Monthly Leaders", "All Time"; empty for an unknown board.
inline std::string boardTitle(const std::string& board) {
    if (board == "daily") return "Daily Leaders";
    if (board == "weekly") return "Weekly Leaders";
    if (board == "monthly") return "Monthly Leaders";
    if (board == "alltime") return "All Time";
    return {};
}

// Above this rank the player is not on the first page: the panel shows the rank box. At or under
// it the boards may lag behind the player, so the server builds them afresh before one is fetched.
inline constexpr double kLeaderboardRankThreshold = 30;

// What the online module needs of the leaderboard screen. The module owns the requests (the newest
// wins); the screen draws what the newest reply brought and asks for another board through
// `NetworkCalls::showLeaderboards`, as the menu does.
class LeaderboardView {
  public:
    virtual ~LeaderboardView() = default;
    // A request went out: the panel on screen goes at once.
    virtual void clear() = 0;
    // The newest request's reply: `data` is the reply's JSON, or null when it was none.
    virtual void show(const std::string& board, const nlohmann::ordered_json* data) = 0;
};

}  // namespace slots
