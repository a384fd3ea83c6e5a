// --executor slurm: each job submitted to a SLURM cluster with sbatch as a
// run of this program with --run-job, followed with scontrol and sacct
// until it ends, cancelled with scancel. The data folder must be shared
// with the nodes; the node runs the job's programs under bubblewrap with
// the same limits, and leaves its outcome in the job's folder.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "job_runner.h"

namespace server {

struct slurm_settings {
    std::string server;                    // this program's absolute path
    std::vector<std::string> run_options;  // the options of --run-job (data, limits, sandbox, programs)
    double seconds = 3600;                 // the job's time limit
    unsigned long long memory_mb = 4096;   // 0: none (sbatch's --mem=0, the node's whole memory)
    int threads = 1;
    double poll_seconds = 2;
};

job_outcome run_on_slurm(const slurm_settings& settings, const std::string& id, const std::string& job_dir,
                         const std::atomic<bool>& cancel);

// scancel for the SLURM job a job's folder names, if any: after a restart,
// so that a job marked failed does not go on writing into its folder.
void cancel_left_over(const std::string& job_dir);

// The words of a sbatch submission (pure, for the tests).
std::vector<std::string> sbatch_command(const slurm_settings& settings, const std::string& id,
                                        const std::string& job_dir);

// Whether a SLURM state (scontrol's JobState, sacct's State) is one of a
// job that has not ended.
bool slurm_job_waiting(const std::string& state);

}  // namespace server
