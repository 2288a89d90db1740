#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "server/Periods.h"
#include "server/Records.h"

namespace slots_server {

// The boards' reply texts, built from the database only when a submission could have changed
// them: one that lands in the board (its score reaches the board's lowest, the board is not full,
// or the device is already on it), a move of a device on it, a new period, or a rebuild request.
// Most submissions of a large game touch none of the four boards, so reads stay cheap.
class BoardCache {
  public:
    explicit BoardCache(Records& records) : records_(records) {}

    // The board's reply: {"leaderboardData": [{"deviceID", "avatar", "username", "score"}, ...]}.
    std::shared_ptr<const std::string> reply(const std::string& app, Board board, int64_t now);
    // Call after the submission is committed.
    void noteSubmission(const std::string& app, const std::string& deviceId, int64_t score,
                        const std::optional<std::string>& movedFrom);
    void invalidate(const std::string& app);  // every board of the app is built afresh on its next read

  private:
    struct Entry {
        std::mutex building;  // one build at a time; readers of a stale board wait for it
        // Guarded by the cache's mutex:
        uint64_t changes = 0;  // submissions that may have changed the board
        uint64_t builtAt = ~uint64_t{0};
        int64_t periodStart = -1;
        std::shared_ptr<const std::string> reply;
        std::unordered_set<std::string> devices;
        int64_t lowest = 0;
        size_t size = 0;
    };
    std::shared_ptr<Entry> entry(const std::string& app, Board board);

    // Beyond this many (app, board) pairs a board is built for each read and not kept, so that
    // requests naming made-up apps cannot grow the memory without end.
    static constexpr size_t kMaxEntries = 4 * 1024;

    Records& records_;
    std::mutex mutex_;
    std::map<std::pair<std::string, Board>, std::shared_ptr<Entry>> entries_;
};

}  // namespace slots_server
