// The workers: each takes the oldest queued job, runs it and records its
// outcome; a cancel reaches the job's program wherever it runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "job_runner.h"
#include "job_store.h"

namespace server {

// What a job left unfinished by a stop or a crash of the server says.
inline constexpr const char* kStoppedReason =
    "the server stopped while this job ran; its partial results were removed (submit it again)";

// Runs one job to its outcome: here (job_runner) or on a cluster.
using job_executor = std::function<job_outcome(const job_row& job, const std::string& job_dir,
                                               const std::atomic<bool>& cancel)>;

class worker_pool {
public:
    worker_pool(job_store& store, job_executor executor, std::string data_dir, int workers);
    ~worker_pool();
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    void start();
    // Kills the running programs, marks their jobs failed with
    // kStoppedReason, and waits for the workers.
    void stop();
    // A job was queued.
    void wake();
    // Cancels a running job: true when one of the workers was running it.
    bool cancel_running(const std::string& id);

private:
    void work();
    void run_one(const job_row& job);

    job_store& store_;
    job_executor executor_;
    std::string data_dir_;
    int workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable queued_;
    bool stopping_ = false;
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> running_;
};

std::int64_t now_seconds();

}  // namespace server
