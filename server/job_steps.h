// The steps of a job, as the many-families workflow runs them: the purlex
// filter when asked for, grovet with every output, pelmic when asked for,
// then the archive of the results. Each step is one command line built
// from the checked settings and the fixed names of the job's folder.
#pragma once

#include <string>
#include <vector>

#include "job_settings.h"

namespace server {

// Where the programs are (absolute paths) and how many threads grovet takes.
struct program_paths {
    std::string grovet, purlex, pelmic, tar;
    std::string matrix;  // the substitution matrix purlex and pelmic read, copied into each job
    int threads = 1;
};

struct job_step {
    std::string name;                // its log is results/steps/NAME.log
    std::vector<std::string> argv;
    std::string stdout_file;         // relative to the job's folder; empty: into the log
};

// The job's folder layout, relative to the folder.
inline constexpr const char* kInputFolder = "input";
inline constexpr const char* kResultsFolder = "results";
inline constexpr const char* kStepsFolder = "results/steps";
inline constexpr const char* kArchiveName = "results.tar.gz";
inline constexpr const char* kMatrixName = "blosum62.raw";

// The steps, in order. Their paths are relative to the job's folder, which
// every program runs in, sandboxed or not.
std::vector<job_step> job_steps(const job_settings& settings, const program_paths& programs);

// The command that writes the archive (under a temporary name that the
// server renames): every result of the job.
job_step archive_step(const program_paths& programs);

}  // namespace server
