// SQLite storage of the game server.
//
// The file is in WAL mode with synchronous=NORMAL: a commit is in the WAL file before the reply
// goes out, so a killed process (kill -9) loses nothing; only a power cut may lose the last
// commits. The busy timeout covers other processes touching the file (a backup, sqlite3 by hand).
#include "server/Database.h"

#include <algorithm>
#include <chrono>

namespace slots_server {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Once the log starts again from its beginning, its file is cut back to 16 MiB.
constexpr const char* kLogSizeLimit = "PRAGMA journal_size_limit=16777216";

// Reads the connection's latest error, so it must run before any further call on that connection.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw DatabaseError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Runs at every start, so each statement must be harmless to repeat. A column added to the CREATE
// TABLE would not reach a file that already has the table.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    app TEXT NOT NULL,
    device_id TEXT NOT NULL,
    username TEXT NOT NULL DEFAULT '',
    avatar TEXT NOT NULL DEFAULT '0',
    level INTEGER,
    score INTEGER NOT NULL,
    submitted_at INTEGER NOT NULL,
    PRIMARY KEY (app, device_id)
);
-- In the boards' order, covering their filter: a board reads its first 100 matches and stops,
-- and a rank counts a range of it. (The two earlier indexes were slower for both.)
CREATE INDEX IF NOT EXISTS players_by_board ON players (app, score DESC, submitted_at, device_id);
DROP INDEX IF EXISTS players_by_score;
DROP INDEX IF EXISTS players_by_time;
)sql";

}  // namespace

Connection::Connection(const std::string& path, bool readOnly) {
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message = std::string("cannot open ") + path + ": " + (db_ ? sqlite3_errmsg(db_) : "");
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(message);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection() {
    statements_.clear();  // statements first: a connection with live statements does not close
    sqlite3_close(db_);
}

// Compiles `sql` on first use and keeps the statement with the connection. Later calls get the
// same statement back, so one Binding of it must be gone before the next begins.
Statement& Connection::prepare(const char* sql) {
    auto& slot = statements_[sql];
    if (!slot) slot = std::make_unique<Statement>(db_, sql);
    return *slot;
}

void Connection::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw DatabaseError(std::string("sqlite: ") + message);
    }
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// The reset ends the statement's run; a SELECT left unfinished would hold its old snapshot. It
// keeps the bound values, hence the separate clearing: a parameter not bound next time is NULL.
Statement::Binding::~Binding() {
    sqlite3_reset(s_.stmt_);
    sqlite3_clear_bindings(s_.stmt_);
}

Statement::Binding& Statement::Binding::bind(int index, std::string_view text) {
    if (sqlite3_bind_text64(s_.stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        fail(s_.db_, "bind");
    return *this;
}

Statement::Binding& Statement::Binding::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(s_.stmt_, index, value) != SQLITE_OK) fail(s_.db_, "bind");
    return *this;
}

Statement::Binding& Statement::Binding::bind(int index, double value) {
    if (sqlite3_bind_double(s_.stmt_, index, value) != SQLITE_OK) fail(s_.db_, "bind");
    return *this;
}

Statement::Binding& Statement::Binding::bindOrNull(int index, const std::optional<std::string>& text) {
    if (text) return bind(index, std::string_view(*text));
    if (sqlite3_bind_null(s_.stmt_, index) != SQLITE_OK) fail(s_.db_, "bind");
    return *this;
}

Statement::Binding& Statement::Binding::bindOrNull(int index, std::optional<int64_t> value) {
    if (value) return bind(index, *value);
    if (sqlite3_bind_null(s_.stmt_, index) != SQLITE_OK) fail(s_.db_, "bind");
    return *this;
}

// True while there is a row to read; an INSERT or UPDATE without RETURNING runs whole in one call
// and gives false.
bool Statement::Binding::step() {
    const int rc = sqlite3_step(s_.stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(s_.db_, "step");
}

int64_t Statement::Binding::integer(int column) const {
    return sqlite3_column_int64(s_.stmt_, column);
}

double Statement::Binding::real(int column) const {
    return sqlite3_column_double(s_.stmt_, column);
}

bool Statement::Binding::isNull(int column) const {
    return sqlite3_column_type(s_.stmt_, column) == SQLITE_NULL;
}

std::string Statement::Binding::text(int column) const {
    // The text is fetched before its length, since fetching may convert the value and change its
    // size. NULL gives an empty string.
    const auto* p = sqlite3_column_text(s_.stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(s_.stmt_, column))
             : std::string();
}

Database::Database(std::string path) : path_(std::move(path)) {
    writer_ = std::make_unique<Connection>(path_, false);
    writer_->exec("PRAGMA journal_mode=WAL");
    writer_->exec("PRAGMA synchronous=NORMAL");
    // A savepoint keeps the pages it may have to put back in memory, not in a temporary file.
    writer_->exec("PRAGMA temp_store=MEMORY");
    // The writer's pages stay cached from one group to the next (it is the only writer): 32 MiB
    // holds the boards' index and the players of a large game, and took a group's cost per
    // submission from some 46 to 36 microseconds of the writer's time.
    writer_->exec("PRAGMA cache_size=-32768");
    writer_->exec(kSchema);
    // Checkpoints run on a thread of their own, not inside a commit that holds the write lock:
    // there they made every thousandth submission wait ten milliseconds or more. The writer only
    // wakes that thread when the log has grown (see logGrew); after a reset the log's file is cut back
    // (kLogSizeLimit).
    writer_->exec("PRAGMA wal_autocheckpoint=0");
    writer_->exec(kLogSizeLimit);
    sqlite3_wal_hook(writer_->handle(), &Database::logGrew, this);
    begin_ = &writer_->prepare("BEGIN IMMEDIATE");
    commit_ = &writer_->prepare("COMMIT");
    rollback_ = &writer_->prepare("ROLLBACK");
    savepoint_ = &writer_->prepare("SAVEPOINT work");
    release_ = &writer_->prepare("RELEASE work");
    rollbackTo_ = &writer_->prepare("ROLLBACK TO work");
    group_.reserve(kGroupWorks);
    writerThread_ = std::thread([this] { writeQueued(); });
    checkpointer_ = std::thread([this] {
        Connection c(path_, false);
        std::unique_lock lock(stopMutex_);
        while (!stopped_) {
            stopWake_.wait_for(lock, std::chrono::milliseconds(500),
                               [this] { return stopped_ || checkpointDue_; });
            if (stopped_) break;
            checkpointDue_ = false;
            lock.unlock();
            checkpoint(c);
            lock.lock();
        }
    });
}

// Called in each commit of the writer, on its thread, with the pages the log now holds.
int Database::logGrew(void* self, sqlite3*, const char*, int pages) {
    auto* db = static_cast<Database*>(self);
    // A restart that failed (a reader held on) is tried again once the log has grown some more.
    db->loggedPages_ = pages;
    if (pages >= kRestartPages && pages >= db->restartTriedAt_ + kCheckpointPages) db->restartDue_ = true;
    if (pages < kRestartPages) db->restartTriedAt_ = 0;
    if (pages >= kCheckpointPages && !db->checkpointWanted_.exchange(true)) {
        {
            std::lock_guard lock(db->stopMutex_);
            db->checkpointDue_ = true;
        }
        db->stopWake_.notify_one();
    }
    return SQLITE_OK;
}

void Database::checkpoint(Connection& c) {
    checkpointWanted_ = false;
    // A connection takes the file for a WAL database only once it has read it: before that, its
    // checkpoints answer OK and copy nothing.
    c.exec("SELECT 1 FROM sqlite_schema LIMIT 1");
    // PASSIVE: copies what no reader still needs, never blocks the writer or a reader.
    std::lock_guard lock(checkpointMutex_);
    sqlite3_wal_checkpoint_v2(c.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void Database::restartLog() {
    // The writer starts the log again from its beginning only when a checkpoint has copied all of
    // it; under steady writes a passive one never catches up, and the log grew without end. This
    // runs on the writer thread (no writer can slip in, and it never waits for the lock while the
    // log grows): it copies what the passive rounds left and waits for the readers, so the next
    // commit starts the log afresh. The wait is short: a reader in another process must not hold
    // our writes for long.
    // A passive round under way holds SQLite's checkpoint lock (a restart beside it fails at once):
    // the restart waits for it, and then has less to copy.
    restartDue_ = false;
    std::lock_guard lock(checkpointMutex_);
    sqlite3_busy_timeout(writer_->handle(), 50);
    sqlite3_wal_checkpoint_v2(writer_->handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    sqlite3_busy_timeout(writer_->handle(), kBusyTimeoutMs);
    restartTriedAt_ = loggedPages_;
}

Database::~Database() {
    {
        std::lock_guard lock(queueMutex_);
        writerStopped_ = true;
    }
    writerWake_.notify_one();
    writerThread_.join();
    {
        std::lock_guard lock(stopMutex_);
        stopped_ = true;
    }
    stopWake_.notify_all();
    checkpointer_.join();
}

// Lends one connection for the length of `work`, opening a new one when none is idle. No
// transaction is begun here, so separate queries in `work` may see different commits.
void Database::read(const std::function<void(Connection&)>& work) {
    std::unique_ptr<Connection> c;
    {
        std::lock_guard lock(poolMutex_);
        if (!idleReaders_.empty()) {
            c = std::move(idleReaders_.back());
            idleReaders_.pop_back();
        }
    }
    if (!c) {
        c = std::make_unique<Connection>(path_, true);
        c->exec("PRAGMA query_only=1");
    }
    // Declared after `c`, so destroyed before it: the connection goes back to the pool even when
    // `work` throws.
    struct GiveBack {
        Database& db;
        std::unique_ptr<Connection>& c;
        ~GiveBack() {
            std::lock_guard lock(db.poolMutex_);
            db.idleReaders_.push_back(std::move(c));
        }
    } giveBack{*this, c};
    work(*c);
}

void Database::write(const std::function<void(Connection&)>& work) {
    std::unique_lock lock(queueMutex_);
    // The slots stay the Database's: the writer may wake one after its caller has gone on.
    if (freeSlots_.empty()) {
        slots_.push_back(std::make_unique<QueuedWrite>());
        freeSlots_.push_back(slots_.back().get());
    }
    QueuedWrite& me = *freeSlots_.back();
    freeSlots_.pop_back();
    me.work = &work;
    me.error = nullptr;
    me.done = false;
    queue_.push_back(&me);
    if (queue_.size() == 1) writerWake_.notify_one();
    me.wake.wait(lock, [&] { return me.done; });
    std::exception_ptr error = std::move(me.error);
    freeSlots_.push_back(&me);
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

void Database::writeQueued() {
    std::vector<QueuedWrite*> written;
    written.reserve(kGroupWorks);
    std::unique_lock lock(queueMutex_);
    while (true) {
        writerWake_.wait(lock, [this] { return writerStopped_ || !queue_.empty(); });
        if (queue_.empty()) return;
        const size_t taken = std::min(queue_.size(), kGroupWorks);
        group_.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
        lock.unlock();
        written.assign(group_.begin(), group_.begin() + static_cast<std::ptrdiff_t>(writeGroup()));
        lock.lock();
        for (QueuedWrite* w : written) {
            w->done = true;
            queue_.pop_front();
        }
        // Woken outside the lock, so that a caller woken runs at once rather than waiting for it.
        lock.unlock();
        for (QueuedWrite* w : written) w->wake.notify_one();
        lock.lock();
    }
}

size_t Database::writeGroup() noexcept {
    sqlite3* db = writer_->handle();
    auto failed = [db](const char* what) { return std::string(what) + ": " + sqlite3_errmsg(db); };
    // Works [first, end) wrote in the transaction that ended with `error`: none of it stays, and
    // their callers are told so (a work that threw keeps its own error). Each gets an exception of
    // its own: callers on other threads never share one.
    auto fail = [this](size_t first, size_t end, const std::string& error) {
        for (size_t i = first; i < end; ++i)
            if (!group_[i]->error) group_[i]->error = std::make_exception_ptr(DatabaseError(error));
    };
    auto step = [](Statement* s) {
        try {
            s->use().step();
            return true;
        } catch (const DatabaseError&) {
            return false;
        }
    };
    if (restartDue_) restartLog();
    const auto start = std::chrono::steady_clock::now();
    size_t first = 0, end = 0;
    bool open = false;
    while (end < group_.size()) {
        if (!open) {
            if (!step(begin_)) {  // another process holds the file past the busy time-out
                fail(end, group_.size(), failed("begin"));
                return group_.size();
            }
            open = true;
            first = end;
        }
        // The transaction's first work needs no savepoint: undoing the transaction undoes only it.
        const bool alone = end == first;
        QueuedWrite& w = *group_[end++];
        try {
            if (!alone) savepoint_->use().step();
            (*w.work)(*writer_);
            if (!alone) release_->use().step();
        } catch (...) {
            w.error = std::current_exception();
            if (alone) {
                if (!sqlite3_get_autocommit(db)) step(rollback_);
                open = false;
            } else if (sqlite3_get_autocommit(db) || !step(rollbackTo_) || !step(release_)) {
                // Only this work's changes go, unless SQLite has already ended the transaction
                // itself (a full disk, an I/O error): then the works before it in it are gone too.
                fail(first, end, failed("written with a write that failed"));
                if (!sqlite3_get_autocommit(db)) step(rollback_);
                open = false;
            }
        }
        if (std::chrono::steady_clock::now() - start >= kGroupTime) break;
    }
    if (open && !step(commit_)) {
        fail(first, end, failed("commit"));
        if (!sqlite3_get_autocommit(db)) step(rollback_);
    }
    return end;
}

}  // namespace slots_server
