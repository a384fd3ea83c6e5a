// The jobs table through SQLite's C interface, one connection behind a mutex.
#include "job_store.h"

#include <stdexcept>

#include <sqlite3.h>

namespace server {

namespace {

// A prepared statement, finalised however the scope is left.
class statement {
public:
    // A constructor that throws gets no destructor call; nothing is left to finalise here because
    // sqlite3_prepare_v2 sets the handle to null on an error. The -1 makes SQLite read `sql` up to
    // its terminating zero.
    statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
    }
    ~statement() { sqlite3_finalize(stmt_); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    // Parameters count from 1, while the columns read by text() and integer() count from 0.
    // Returning the statement lets a caller chain its binds and end with step().
    statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so a temporary,
        // such as the string finish() builds from state_word(), may be gone by the time step()
        // runs.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    statement& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // True while there is a row; throws on an error.
    bool step() {
        // An INSERT, UPDATE or DELETE without result rows runs to completion in its first step, so
        // writers call this once and ignore the false it returns.
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    std::string text(int column) {
        // The pointer belongs to the statement and lasts only until the next step or the
        // finalising, hence the copy. An SQL NULL becomes an empty string.
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, column)) : std::string();
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Indexed by the numeric value of job_state, so the order must match the enum. The same words are
// stored in the table and spelt out in the SQL below: renaming one means changing those queries
// and the existing rows too.
const char* const kStateWords[] = {"queued", "running", "done", "failed", "cancelled"};

job_state state_of(const std::string& word) {
    // The 5 is the length of kStateWords and must grow with it.
    for (int k = 0; k < 5; ++k)
        if (word == kStateWords[k]) return static_cast<job_state>(k);
    // An unknown word reads as failed, which finished() counts as ended, so such a row is not
    // presented as still waiting.
    return job_state::failed;
}

// read_row() picks these columns by position, so a change of order or number here must be made
// there too.
constexpr const char* kColumns = "id, state, submitted, started, finished, settings, reason";

// The statement must already stand on a row: callers go on only after step() has returned true.
job_row read_row(statement& s) {
    job_row row;
    row.id = s.text(0);
    row.state = state_of(s.text(1));
    row.submitted = s.integer(2);
    row.started = s.integer(3);
    row.finished = s.integer(4);
    row.settings = s.text(5);
    row.reason = s.text(6);
    return row;
}

// Steps `s` to its end, taking the first column of each row; no rows give an empty vector.
std::vector<std::string> ids(statement& s) {
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

}  // namespace

const char* state_word(job_state state) { return kStateWords[static_cast<int>(state)]; }

// Written as an exclusion, so a state added to the enum later counts as finished unless it is
// named here.
bool finished(job_state state) { return state != job_state::queued && state != job_state::running; }

job_store::job_store(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and has to be
        // closed; it is null only when SQLite could not allocate it. The message is copied first
        // because closing the handle frees it.
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + why);
    }
    // When another connection holds a lock, a call retries for up to 5000 ms before SQLite reports
    // it as busy, which then surfaces as an exception.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // WAL lets readers carry on while one connection writes. With it, synchronous=NORMAL skips
        // the sync at each commit: a power cut may lose the latest commits but does not corrupt
        // the database.
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=NORMAL");
        execute(
            "CREATE TABLE IF NOT EXISTS jobs ("
            " id TEXT PRIMARY KEY, state TEXT NOT NULL, submitted INTEGER NOT NULL,"
            " started INTEGER NOT NULL DEFAULT 0, finished INTEGER NOT NULL DEFAULT 0,"
            " settings TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '')");
        // Matches the query in claim_next(), which fixes the state and orders by the submission
        // time.
        execute("CREATE INDEX IF NOT EXISTS jobs_by_state ON jobs (state, submitted)");
    } catch (const std::runtime_error& e) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        sqlite3_close(db_);
        throw std::runtime_error("cannot use " + path + ": " + e.what());
    }
}

// sqlite3_close refuses a connection with unfinalised statements; each statement in this class is
// local to a method, so none outlives its call.
job_store::~job_store() { sqlite3_close(db_); }

void job_store::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : "unknown error";
        // SQLite allocated the message, so it is copied and then released with SQLite's own
        // function, which accepts null.
        sqlite3_free(message);
        throw std::runtime_error("SQLite: " + why);
    }
}

void job_store::add_queued(const std::string& id, const std::string& settings, std::int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The start, the finish and the reason take the table's defaults (0, 0 and empty). A duplicate
    // identifier breaks the primary key, and step() throws.
    statement s(db_, "INSERT INTO jobs (id, state, submitted, settings) VALUES (?, 'queued', ?, ?)");
    s.bind(1, id).bind(2, now).bind(3, settings).step();
}

std::optional<job_row> job_store::find(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    statement s(db_, (std::string("SELECT ") + kColumns + " FROM jobs WHERE id = ?").c_str());
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return read_row(s);
}

std::optional<job_row> job_store::claim_next(std::int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string id;
    {
        // Times are in whole seconds, so two jobs can share one; rowid then puts the row inserted
        // first ahead. The inner scope finalises this query before the update begins.
        statement s(db_, "SELECT id FROM jobs WHERE state = 'queued' ORDER BY submitted, rowid LIMIT 1");
        if (!s.step()) return std::nullopt;
        id = s.text(0);
    }
    statement u(db_, "UPDATE jobs SET state = 'running', started = ? WHERE id = ? AND state = 'queued'");
    u.bind(1, now).bind(2, id).step();
    // The row is read after the update, so the caller receives it with its new state and start
    // time.
    statement s(db_, (std::string("SELECT ") + kColumns + " FROM jobs WHERE id = ?").c_str());
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return read_row(s);
}

void job_store::finish(const std::string& id, job_state state, const std::string& reason, std::int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    statement s(db_, "UPDATE jobs SET state = ?, reason = ?, finished = ? WHERE id = ?");
    s.bind(1, std::string(state_word(state))).bind(2, reason).bind(3, now).bind(4, id).step();
}

bool job_store::cancel_queued(const std::string& id, std::int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    statement s(db_,
                "UPDATE jobs SET state = 'cancelled', reason = 'cancelled before it ran', finished = ?"
                " WHERE id = ? AND state = 'queued'");
    s.bind(1, now).bind(2, id).step();
    // The identifier is the primary key, so the count is 0 or 1; 0 means the job is absent or no
    // longer queued. The count belongs to the connection's last change, so it must be read while
    // the mutex is still held.
    return sqlite3_changes(db_) == 1;
}

int job_store::waiting_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    statement s(db_, "SELECT COUNT(*) FROM jobs WHERE state IN ('queued', 'running')");
    // COUNT without GROUP BY yields exactly one row, even for an empty table, so the result of
    // step() needs no test.
    s.step();
    return static_cast<int>(s.integer(0));
}

std::vector<std::string> job_store::fail_running(const std::string& reason, std::int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    {
        // The identifiers are collected before the update, since afterwards these rows could not
        // be told from jobs that had failed earlier.
        statement s(db_, "SELECT id FROM jobs WHERE state = 'running'");
        out = ids(s);
    }
    statement u(db_, "UPDATE jobs SET state = 'failed', reason = ?, finished = ? WHERE state = 'running'");
    u.bind(1, reason).bind(2, now).step();
    return out;
}

std::vector<std::string> job_store::finished_before(std::int64_t before) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Queued and running rows have 0 as their finish time and would pass the comparison, so the
    // state test is what keeps them out. The limit is strict: with `before` at 1000, a job
    // finished at 1000 is not listed.
    statement s(db_, "SELECT id FROM jobs WHERE state IN ('done', 'failed', 'cancelled') AND finished < ?");
    s.bind(1, before);
    return ids(s);
}

void job_store::remove(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    statement s(db_, "DELETE FROM jobs WHERE id = ?");
    s.bind(1, id).step();
}

std::vector<std::string> job_store::all_ids() {
    std::lock_guard<std::mutex> lock(mutex_);
    statement s(db_, "SELECT id FROM jobs");
    return ids(s);
}

}  // namespace server
