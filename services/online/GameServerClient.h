#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Lifetime.h"
#include "engine/core/Scope.h"
#include "engine/display/DisplayObject.h"
#include "engine/net/HttpTypes.h"
#include "app/ports/LeaderboardView.h"
#include "app/ports/NetworkCalls.h"

namespace slots {

struct App;

// The app's name as it appears in every path: form-encoded, stripped to letters, digits, "-" and
// "_", lower-cased ("Ab C!" -> "abc21").
std::string appSegment(std::string_view displayName);
// The avatar as the server knows it: the bare id, from a bare id or a full picture path.
std::string avatarId(std::string_view avatar);
// One path segment with everything but letters, digits and "-._~" percent-encoded, so that a device
// id can never change which path is asked for.
std::string pathSegment(std::string_view text);
// A whole number as plain decimal text, as paths and bodies carry numbers ("1500", never "1.5e3").
std::string wholeNumberText(double value);
// The debug trace of a reply, written only while the game is in debug mode and the reply has a body.
void traceReply(App& app, const std::string& title, const std::string& body);
// A request to the game server as every call sends it: a 5 s time-out.
engine::HttpRequest serverRequest(engine::HttpMethod method, std::string url);

// `networkcalls` over the runtime's HTTP client: the game server's API (base URL from the build
// settings, the app segment computed once). Replies come on the event thread and change the player
// store whenever they arrive; a reply that arrives after the client is gone is dropped. The boards
// it fetches are drawn by `leaderboards`, the screen the composition root hands it.
class GameServerClient final : public NetworkCalls {
  public:
    GameServerClient(App& app, std::unique_ptr<LeaderboardView> leaderboards);
    ~GameServerClient() override;

    void submitUsersData(bool showLeaderboard, bool verbose) override;
    void restoreUsersData() override;
    void getMachineConfigs() override;
    void currentRank(double score) override;
    void showSupportOverlay() override;
    void showLeaderboards(const std::string& board, bool verbose) override;

    const std::string& segment() const { return segment_; }
    std::string scoreBody() const;  // the score submission's form body as it would be sent now
    std::string supportUrl() const;
    bool supportShown() const { return static_cast<bool>(supportLayer_); }
    LeaderboardView& leaderboards() { return *leaderboards_; }

  private:
    using Reply = std::function<void(const engine::HttpResponse&)>;
    void send(engine::HttpRequest request, Reply reply);
    void mergeRestored(const nlohmann::ordered_json& record);
    void closeSupport();
    void fetchBoard(uint64_t request, const std::string& board);

    App& app_;
    std::string base_, segment_;
    engine::Scope scope_;  // the support page's timers and its watch on the web view
    engine::Ref<engine::Group> supportLayer_;
    bool supportClosing_ = false;
    std::unique_ptr<LeaderboardView> leaderboards_;
    uint64_t boardRequest_ = 0;  // the newest board request; replies to older ones are dropped
    engine::Lifetime life_;  // replies check it: the client may be gone before they come
};

}  // namespace slots
