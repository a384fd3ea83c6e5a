// The jobs table in SQLite (WAL mode): one row per job with its state, its
// times, its settings and its outcome. Every method is safe to call from
// any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace server {

enum class job_state { queued, running, done, failed, cancelled };

const char* state_word(job_state state);
bool finished(job_state state);

struct job_row {
    std::string id;
    job_state state = job_state::queued;
    std::int64_t submitted = 0, started = 0, finished = 0;  // seconds since the epoch; 0: not yet
    std::string settings;                                    // settings_json()
    std::string reason;                                      // why it failed or was cancelled
};

class job_store {
public:
    // Opens (creating) the database at `path`. Throws std::runtime_error
    // with SQLite's message when it cannot.
    explicit job_store(const std::string& path);
    ~job_store();
    job_store(const job_store&) = delete;
    job_store& operator=(const job_store&) = delete;

    void add_queued(const std::string& id, const std::string& settings, std::int64_t now);
    std::optional<job_row> find(const std::string& id);

    // The oldest queued job, now running; none when the queue is empty.
    std::optional<job_row> claim_next(std::int64_t now);

    // The end of a running job: done, failed or cancelled, with the reason.
    void finish(const std::string& id, job_state state, const std::string& reason, std::int64_t now);

    // A queued job cancelled before it ran: true when it was still queued.
    bool cancel_queued(const std::string& id, std::int64_t now);

    // Jobs queued or running: the length the queue limit is held to.
    int waiting_count();

    // After a restart: every job left running is failed with `reason`;
    // their identifiers, whose folders must be cleaned.
    std::vector<std::string> fail_running(const std::string& reason, std::int64_t now);

    // Jobs finished before `before`, to expire; then each one removed.
    std::vector<std::string> finished_before(std::int64_t before);
    void remove(const std::string& id);

    // Every identifier in the table (the folders without one are left over
    // from a submission the server did not finish).
    std::vector<std::string> all_ids();

private:
    void execute(const char* sql);
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace server
