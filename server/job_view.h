// What the job page and the API show of a job: its row, its settings, its
// progress (the running program's own lines), grovet's estimate of its
// search and, once it has finished, its result files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "job_settings.h"
#include "job_store.h"

namespace server {

struct result_file {
    std::string name;
    std::uintmax_t bytes = 0;
};

struct job_view {
    job_row row;
    job_settings settings;
    std::vector<std::string> progress;
    std::string estimate;
    std::vector<result_file> results;  // only once finished: no half-written file is listed
    std::vector<result_file> logs;
    bool archive = false;
};

job_view view_of(const job_row& row, const std::string& job_dir);

// Whether `name` may name a file of a job's results or logs: a plain name of
// letters, digits, dots, hyphens and underscores, not starting with a dot.
bool plain_file_name(const std::string& name);

// A regular file inside `folder` named `name` (a plain name), opened for
// reading, and its size: -1 when it is missing or not a regular file;
// symbolic links are not followed.
int open_plain_file(const std::string& folder, const std::string& name, std::uintmax_t& size);

// Its contents; false as above.
bool read_plain_file(const std::string& folder, const std::string& name, std::string& contents);

}  // namespace server
