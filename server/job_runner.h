// One job from its folder to its outcome: the steps in order within the
// job's time, each program's log kept, the archive of the results.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "job_steps.h"
#include "job_store.h"
#include "sandbox.h"

namespace server {

struct job_outcome {
    job_state state = job_state::failed;
    std::string reason;
};

struct run_limits {
    double seconds = 3600;  // wall time of a whole job
};

class job_runner {
public:
    job_runner(sandbox_policy policy, program_paths programs, run_limits limits)
        : policy_(std::move(policy)), programs_(std::move(programs)), limits_(limits) {}

    // Runs the job whose folder is `job_dir` (its input/ written, its
    // results/ empty). `cancel` stops it at once, killing the running program.
    job_outcome run(const std::string& job_dir, const std::string& settings_json, const std::atomic<bool>& cancel) const;

    const sandbox_policy& policy() const { return policy_; }

private:
    sandbox_policy policy_;
    program_paths programs_;
    run_limits limits_;
};

// The folder of job `id` under the server's data folder.
std::string job_folder(const std::string& data_dir, const std::string& id);

// Removes what a job had written (its results and archive), leaving an
// empty results/ folder: after a run the server did not see to its end.
void clear_results(const std::string& job_dir);

// A job's outcome kept in its folder (outcome.json, written whole), for a
// server that did not run the job itself: a SLURM job's.
bool write_outcome(const std::string& job_dir, const job_outcome& outcome);
std::optional<job_outcome> read_outcome(const std::string& job_dir);

// The settings kept in the job's folder (settings.json) beside its row,
// for a job run where the jobs table is not.
inline constexpr const char* kSettingsName = "settings.json";

// The last lines of a step's log, as its progress (a partial last line
// left out while the program is still writing it).
std::vector<std::string> log_tail(const std::string& path, std::size_t lines);

}  // namespace server
