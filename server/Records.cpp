/*
 * Keeps the players' records in the players table through SQL run inside db_.write and db_.read.
 * submit is the one method that changes rows; find, playersAbove and best only query. Results
 * leave the callbacks through variables captured by reference, which start as the answer for no
 * row: nothing, 0 or an empty list.
 */
#include "server/Records.h"

namespace slots_server {

bool Records::submit(const Submission& s, int64_t now) {
    // Checked and decided before the write: its work, which every other write waits for, is SQL only.
    const bool mayMove = s.oldDeviceId && *s.oldDeviceId != s.deviceId;
    bool moved = false;
    db_.write([&](Connection& c) {
        if (mayMove) {
            auto exists = c.prepare("SELECT 1 FROM players WHERE app = ?1 AND device_id = ?2").use();
            exists.bind(1, s.app).bind(2, *s.oldDeviceId);
            // An old id without a record must leave this device's own record alone, so the delete
            // waits for this test. The delete also has to precede the update: (app, device_id) is
            // unique, and renaming onto an existing row would fail.
            if (exists.step()) {
                c.prepare("DELETE FROM players WHERE app = ?1 AND device_id = ?2")
                    .use()
                    .bind(1, s.app)
                    .bind(2, s.deviceId)
                    .step();
                c.prepare("UPDATE players SET device_id = ?3 WHERE app = ?1 AND device_id = ?2")
                    .use()
                    .bind(1, s.app)
                    .bind(2, *s.oldDeviceId)
                    .bind(3, s.deviceId)
                    .step();
                moved = true;
            }
        }
        // The score is overwritten even by a lower one: 900 stored and 300 submitted leaves 300. A
        // null username, avatar or level keeps the stored value; on a new row they become '', '0'
        // and NULL.
        auto upsert =
            c.prepare(
                 "INSERT INTO players (app, device_id, username, avatar, level, score, submitted_at) "
                 "VALUES (?1, ?2, COALESCE(?3, ''), COALESCE(?4, '0'), ?5, ?6, ?7) "
                 "ON CONFLICT (app, device_id) DO UPDATE SET "
                 "username = COALESCE(?3, username), avatar = COALESCE(?4, avatar), "
                 "level = COALESCE(?5, level), score = ?6, submitted_at = ?7")
                .use();
        upsert.bind(1, s.app)
            .bind(2, s.deviceId)
            .bindOrNull(3, s.username)
            .bindOrNull(4, s.avatar)
            .bindOrNull(5, s.level)
            .bind(6, s.score)
            .bind(7, now);
        upsert.step();
    });
    return moved;
}

std::optional<PlayerRecord> Records::find(const std::string& app, const std::string& deviceId) {
    std::optional<PlayerRecord> found;
    db_.read([&](Connection& c) {
        auto q = c.prepare(
                      "SELECT username, avatar, level, score, submitted_at FROM players "
                      "WHERE app = ?1 AND device_id = ?2")
                     .use();
        q.bind(1, app).bind(2, deviceId);
        if (!q.step()) return;
        PlayerRecord r;
        r.username = q.text(0);
        r.avatar = q.text(1);
        // A NULL level stays an empty optional rather than reading as level 0.
        if (!q.isNull(2)) r.level = q.integer(2);
        r.score = q.integer(3);
        r.submittedAt = q.integer(4);
        found = std::move(r);
    });
    return found;
}

// Strictly above, so ties do not count: with scores 900, 700 and 700, asking for 700 gives 1.
int64_t Records::playersAbove(const std::string& app, int64_t score) {
    int64_t count = 0;
    db_.read([&](Connection& c) {
        auto q = c.prepare("SELECT COUNT(*) FROM players WHERE app = ?1 AND score > ?2").use();
        q.bind(1, app).bind(2, score);
        if (q.step()) count = q.integer(0);
    });
    return count;
}

std::vector<BoardEntry> Records::best(const std::string& app, int64_t since) {
    std::vector<BoardEntry> rows;
    db_.read([&](Connection& c) {
        auto q = c.prepare(
                      // INDEXED BY: left to itself the planner takes every row of the period and sorts them.
                      "SELECT device_id, avatar, username, score FROM players INDEXED BY players_by_board "
                      "WHERE app = ?1 AND submitted_at >= ?2 "
                      "ORDER BY score DESC, submitted_at ASC, device_id ASC LIMIT ?3")
                     .use();
        // The columns are selected in the order of BoardEntry's fields, which the braces below
        // fill by position.
        q.bind(1, app).bind(2, since).bind(3, int64_t{kBoardSize});
        while (q.step()) rows.push_back(BoardEntry{q.text(0), q.text(1), q.text(2), q.integer(3)});
    });
    return rows;
}

}  // namespace slots_server
