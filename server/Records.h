#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"
#include "server/Periods.h"

namespace slots_server {

inline constexpr int kBoardSize = 100;

// What one score submission carries, checked. Absent optional fields keep the stored values.
struct Submission {
    std::string app;
    std::string deviceId;
    int64_t score = 0;
    std::optional<std::string> username;
    std::optional<std::string> avatar;
    std::optional<int64_t> level;
    std::optional<std::string> oldDeviceId;  // "oldAcountID": the record to move to deviceId first
};

struct PlayerRecord {
    std::string username;
    std::string avatar;
    std::optional<int64_t> level;
    int64_t score = 0;
    int64_t submittedAt = 0;
};

struct BoardEntry {
    std::string deviceId, avatar, username;
    int64_t score = 0;
};

// The players' records: one per app and device id.
class Records {
  public:
    explicit Records(const std::string& dbPath) : db_(dbPath) {}

    // Upserts the record at `now`; with an old id whose record exists, that record becomes this
    // device's (replacing any this device had) before the fields are written. True when it moved.
    bool submit(const Submission& s, int64_t now);
    std::optional<PlayerRecord> find(const std::string& app, const std::string& deviceId);
    int64_t playersAbove(const std::string& app, int64_t score);  // all-time
    // Best first (ties: the earlier submission, then the device id), at most kBoardSize, only
    // records submitted at or after `since`.
    std::vector<BoardEntry> best(const std::string& app, int64_t since);
    Database& database() { return db_; }  // the analytics collector keeps its tables in the same file

  private:
    Database db_;
};

}  // namespace slots_server
