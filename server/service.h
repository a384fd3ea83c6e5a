// The service's actions, shared by the pages and the JSON API: submit a
// job, look one up, cancel one, expire old ones.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "job_store.h"
#include "job_view.h"
#include "pages.h"
#include "submission.h"
#include "worker_pool.h"

namespace server {

struct submit_result {
    int status = 201;  // 201, or the refusal's HTTP status (400, 413, 429, 500)
    std::string id;
    std::string message;
};

struct cancel_result {
    int status = 200;  // 200, or 404 (no such job), 409 (already finished)
    std::string message;
};

class service {
public:
    // `matrix`: the substitution matrix copied into every job for purlex and pelmic.
    service(job_store& store, worker_pool& workers, std::string data_dir, std::string matrix, form_limits limits)
        : store_(store), workers_(workers), data_dir_(std::move(data_dir)), matrix_(std::move(matrix)), limits_(limits) {}

    submit_result submit(const form_parts& parts);
    // The job's view; none for an identifier that is malformed or unknown.
    std::optional<job_view> find(const std::string& id);
    cancel_result cancel(const std::string& id);
    // Removes the jobs finished more than the days kept ago.
    void expire();

    const form_limits& limits() const { return limits_; }
    std::string folder(const std::string& id) const;

private:
    job_store& store_;
    worker_pool& workers_;
    std::string data_dir_;
    std::string matrix_;
    form_limits limits_;
    std::mutex queue_mutex_;  // the queue's length checked and a job added as one step
};

// The recovery at start: jobs left running by a stopped or crashed server
// failed with the reason and their results cleared; folders without a job
// (a submission the server did not finish) removed.
// `left_over`, when given, is called on the folder of each job that was
// running (a cluster's job is cancelled there).
void recover(job_store& store, const std::string& data_dir, void (*left_over)(const std::string& job_dir) = nullptr);

}  // namespace server
