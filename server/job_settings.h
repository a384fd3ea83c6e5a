// What a job was asked to do: the settings of its form, checked, and the
// names under which its files are kept in the job's folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace server {

// Every value is a checked word (digits, or one of a few names), empty when
// the program's own default applies; none is ever a path the user gave.
struct job_settings {
    bool supervised = false;
    std::string seed, axes, groups, weights, passes, max_groups, chain;
    bool filter = false;
    std::string filter_master, filter_identity, filter_fragment;
    bool pelmic = false;
    std::string pelmic_shuffles;
    // The names the user's files had: shown (escaped), never used as paths.
    std::string family_name, functions_name, labels_name, structure_name;
    // The names the files are kept under in the job's input/ folder. A
    // supervised job has a function-coding file or a label file (name<TAB>
    // group lines, members of no group allowed), never both.
    std::string family_file, functions_file, labels_file, structure_file;
};

// The settings as one JSON object (the jobs table's settings column) and back.
std::string settings_json(const job_settings& settings);
job_settings settings_from_json(const std::string& text);

// The settings as the lines a job page shows, in the form's order: label, value.
std::vector<std::pair<std::string, std::string>> settings_shown(const job_settings& settings);

}  // namespace server
