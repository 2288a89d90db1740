/*
 * Builds each board's JSON reply from the database and shares the finished text among readers
 * until it goes stale. Staleness is a comparison of counters: submissions and invalidations raise
 * an entry's change count, and a read rebuilds when that count differs from the one its text was
 * built at, or when the period has moved on. The cache's mutex is held just for short looks at
 * entries, while an entry's own build lock spans the database read; where both are held, the build
 * lock comes first.
 */
#include "server/BoardCache.h"

#include <nlohmann/json.hpp>

#include "utilities/Sha256.h"

namespace slots_server {

namespace {

// A device id is all a score submission or a restore needs: a board names each player by a one-way
// form of it, which the game matches against its own id to find its row.
std::string replyText(const std::vector<BoardEntry>& rows) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : rows)
        list.push_back({{"deviceID", slots::sha256Hex(r.deviceId)},
                        {"avatar", r.avatar},
                        {"username", r.username},
                        {"score", r.score}});
    // With the default handler, dump throws on invalid UTF-8; here one malformed username gets
    // replacement characters and the board still goes out.
    return nlohmann::json{{"leaderboardData", std::move(list)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Null means the map is full and this pair is not in it; pairs already kept are still found.
std::shared_ptr<BoardCache::Entry> BoardCache::entry(const std::string& app, Board board) {
    std::lock_guard lock(mutex_);
    auto key = std::make_pair(app, board);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
    if (entries_.size() >= kMaxEntries) return nullptr;
    return entries_.emplace(std::move(key), std::make_shared<Entry>()).first->second;
}

std::shared_ptr<const std::string> BoardCache::reply(const std::string& app, Board board, int64_t now) {
    const int64_t since = periodStart(board, now);
    auto e = entry(app, board);
    if (!e) return std::make_shared<const std::string>(replyText(records_.best(app, since)));

    // A new entry has changes 0 and builtAt at the largest uint64_t, so it cannot pass as fresh
    // before its first build.
    auto fresh = [&]() -> std::shared_ptr<const std::string> {
        std::lock_guard lock(mutex_);
        return e->builtAt == e->changes && e->periodStart == since ? e->reply : nullptr;
    };
    if (auto r = fresh()) return r;

    std::lock_guard building(e->building);
    if (auto r = fresh()) return r;  // another reader built it while we waited
    uint64_t changesSeen;
    {
        std::lock_guard lock(mutex_);
        changesSeen = e->changes;
    }
    // Read after noting the count: a submission noted later marks the board stale again.
    const auto rows = records_.best(app, since);
    auto text = std::make_shared<const std::string>(replyText(rows));
    std::lock_guard lock(mutex_);
    e->reply = text;
    // If changes was 4 before the read and a submission made it 5 meanwhile, builtAt becomes 4 and
    // the next read rebuilds.
    e->builtAt = changesSeen;
    e->periodStart = since;
    e->devices.clear();
    for (const auto& r : rows) e->devices.insert(r.deviceId);
    e->size = rows.size();
    // Relies on best() returning the highest score first.
    e->lowest = rows.empty() ? 0 : rows.back().score;
    return text;
}

void BoardCache::noteSubmission(const std::string& app, const std::string& deviceId, int64_t score,
                                const std::optional<std::string>& movedFrom) {
    std::lock_guard lock(mutex_);
    for (Board b : {Board::daily, Board::weekly, Board::monthly, Board::alltime}) {
        auto it = entries_.find({app, b});
        // A board without an entry has no text to go stale; its first read queries the database.
        if (it == entries_.end()) continue;
        Entry& e = *it->second;
        // An equal score counts too, and an entry not yet built has size 0, so it takes the first
        // test.
        if (e.size < static_cast<size_t>(kBoardSize) || score >= e.lowest || e.devices.contains(deviceId) ||
            (movedFrom && e.devices.contains(*movedFrom)))
            ++e.changes;
    }
}

void BoardCache::invalidate(const std::string& app) {
    std::lock_guard lock(mutex_);
    for (Board b : {Board::daily, Board::weekly, Board::monthly, Board::alltime})
        if (auto it = entries_.find({app, b}); it != entries_.end()) ++it->second->changes;
}

}  // namespace slots_server
