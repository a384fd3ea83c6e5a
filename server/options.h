// grovet-server's command line: long options only, each checked before the
// server starts.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace server {

struct server_options {
    std::string bind = "127.0.0.1";
    int port = 8080;
    std::string data_dir;          // required
    int workers = 2;
    int threads = 1;               // grovet's --threads in each job
    std::size_t max_upload_mb = 64;
    int max_queue = 100;
    double time_limit = 3600;      // seconds per job
    unsigned long long memory_mb = 4096;
    int keep_days = 7;
    bool sandbox = true;           // --sandbox bwrap (default) or none
    std::string programs_dir;      // empty: beside the server's executable
    bool slurm = false;            // --executor slurm: each job submitted with sbatch
    std::string run_job;           // --run-job ID: run that one job here, then exit (in a SLURM job)
};

enum class parse_result { run, error };

// Reads argv into `options`; a refusal is one line on `err` naming the
// option and what its value must be.
parse_result parse_options(int argc, const char* const* argv, server_options& options, std::ostream& err);

void print_usage(std::ostream& out);

}  // namespace server
