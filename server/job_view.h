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

// What grovet's report says of the run, from its tagged lines: whether
// stable groups were found (SC:), how many (UI: Number of groups
// selected), whether they were diverse enough (GD:), whether SDPs were
// predicted (PR:), and the SDPs' columns best first (RE:). Empty fields:
// the report does not say (a supervised run has no SC: line and selects no
// number of groups).
struct report_outcome {
    bool read = false;
    std::string stable_groups, groups, group_diversity, sdps_predicted;
    std::vector<std::string> sdp_columns;
};

report_outcome read_report_outcome(const std::string& report_text);

struct job_view {
    job_row row;
    job_settings settings;
    std::vector<std::string> progress;
    std::string estimate;
    std::vector<result_file> results;  // only once finished: no half-written file is listed
    std::vector<result_file> logs;
    bool archive = false;
    report_outcome outcome;  // once done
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
