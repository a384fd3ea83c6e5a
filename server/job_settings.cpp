// The settings' JSON form, kept in the jobs table.
#include "job_settings.h"

#include <nlohmann/json.hpp>

namespace server {

namespace {

// Each text field with its JSON key, so that writing and reading cannot
// drift apart.
struct text_field {
    const char* key;
    // A pointer to a member, so that one table serves both directions: settings.*f.field reaches
    // the same field in whichever object is being written or filled.
    std::string job_settings::*field;
};

// A text field left out of this table is neither written nor read and comes back empty. The keys
// are the stored form, so renaming one makes rows already written read as empty for that field.
// The three flags are not in the table and must be kept in step by hand in both functions.
const text_field kTextFields[] = {
    {"seed", &job_settings::seed},
    {"axes", &job_settings::axes},
    {"groups", &job_settings::groups},
    {"weights", &job_settings::weights},
    {"passes", &job_settings::passes},
    {"max_groups", &job_settings::max_groups},
    {"chain", &job_settings::chain},
    {"filter_master", &job_settings::filter_master},
    {"filter_identity", &job_settings::filter_identity},
    {"filter_fragment", &job_settings::filter_fragment},
    {"pelmic_shuffles", &job_settings::pelmic_shuffles},
    {"family_name", &job_settings::family_name},
    {"functions_name", &job_settings::functions_name},
    {"labels_name", &job_settings::labels_name},
    {"structure_name", &job_settings::structure_name},
    {"family_file", &job_settings::family_file},
    {"functions_file", &job_settings::functions_file},
    {"labels_file", &job_settings::labels_file},
    {"structure_file", &job_settings::structure_file},
};

}  // namespace

std::string settings_json(const job_settings& settings) {
    nlohmann::json j;
    j["supervised"] = settings.supervised;
    j["filter"] = settings.filter;
    j["pelmic"] = settings.pelmic;
    for (const text_field& f : kTextFields) j[f.key] = settings.*f.field;
    // File names from users may hold bytes that are not valid UTF-8; they are replaced here, where
    // the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

job_settings settings_from_json(const std::string& text) {
    job_settings settings;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // Text that does not parse, or is not an object, gives the default settings: all flags off and
    // all words empty.
    if (!j.is_object()) return settings;
    settings.supervised = j.value("supervised", false);
    settings.filter = j.value("filter", false);
    settings.pelmic = j.value("pelmic", false);
    // A missing key reads as empty, the value that stands for a program's own default.
    for (const text_field& f : kTextFields) settings.*f.field = j.value(f.key, std::string());
    return settings;
}

std::vector<std::pair<std::string, std::string>> settings_shown(const job_settings& s) {
    std::vector<std::pair<std::string, std::string>> rows;
    auto add = [&](const std::string& label, const std::string& value) {
        // An empty value adds no row, so the page lists only what was set.
        if (!value.empty()) rows.emplace_back(label, value);
    };
    auto or_default = [](const std::string& value) { return value.empty() ? std::string("default") : value; };
    add("Family", s.family_name);
    // The label file is tested before the function-coding file, the same order grovet_step uses,
    // so the page names the file that was really passed.
    add("Groups", !s.supervised                ? std::string("found by grovet")
                  : !s.labels_file.empty()     ? "from the label file " + s.labels_name
                                               : "from the function-coding file " + s.functions_name);
    add("Structure", s.structure_name);
    add("Chain", s.chain);
    add("Seed", s.seed);
    add("Axes (-x)", s.axes);
    add("Groups (-k)", s.groups);
    add("Weights", s.weights);
    add("Passes", s.passes);
    add("Largest number of groups", s.max_groups);
    // This row appears whenever the filter is on, with unset values spelled out: an identity of 30
    // alone gives -M=default -R=30 -F=default.
    if (s.filter)
        add("Filter (purlex)", "-M=" + or_default(s.filter_master) + " -R=" + or_default(s.filter_identity) +
                                   " -F=" + or_default(s.filter_fragment));
    if (s.pelmic) add("pelmic", s.pelmic_shuffles.empty() ? "without shuffles" : "-S=" + s.pelmic_shuffles);
    return rows;
}

}  // namespace server
