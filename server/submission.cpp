// The form's fields, one table row each.
#include "submission.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <zlib.h>

#include "seqio/numbers.h"

namespace server {

namespace {

// The digits check refuses signs, spaces and decimal points before the conversion, so the value
// cannot be negative when it is cast to unsigned. The empty word needs its own test because
// find_first_not_of finds nothing wrong in it. Both bounds are included.
bool whole_number_within(const std::string& word, unsigned long long lowest, unsigned long long highest) {
    long long value = 0;
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos &&
           seqio::whole_integer(word.c_str(), &value) && static_cast<unsigned long long>(value) >= lowest &&
           static_cast<unsigned long long>(value) <= highest;
}

bool one_of(const std::string& word, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

bool chain_name(const std::string& word) {
    // isalnum is defined for the values of unsigned char, hence the parameter's type: a plain char
    // above 127 may be negative.
    return !word.empty() && word.size() <= 4 &&
           std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// A text field: its form name, what a value must be, the check and the
// setting it fills. An empty value leaves the program's default.
struct field_row {
    const char* name;
    const char* expected;
    // A plain function pointer, so the lambdas in the table must capture nothing; a row's bounds
    // are therefore written inside its lambda.
    bool (*valid)(const std::string&);
    std::string job_settings::*field;
};

// Both the check for unknown names and the reading of values walk this table, so a new text
// setting needs a row and no other code here. `expected` completes the sentence "<name> must be
// ..." and has to be kept in step with the bounds in the check beside it.
const field_row kFields[] = {
    {"seed", "a whole number from 0 to 4294967295",
     [](const std::string& w) { return whole_number_within(w, 0, 4294967295ULL); }, &job_settings::seed},
    {"axes", "a whole number from 1 to 1000", [](const std::string& w) { return whole_number_within(w, 1, 1000); },
     &job_settings::axes},
    {"groups", "a whole number from 2 to 50", [](const std::string& w) { return whole_number_within(w, 2, 50); },
     &job_settings::groups},
    {"weights", "none, identity or henikoff",
     [](const std::string& w) { return one_of(w, {"none", "identity", "henikoff"}); }, &job_settings::weights},
    {"passes", "a whole number from 100 to 100000000",
     [](const std::string& w) { return whole_number_within(w, 100, 100000000); }, &job_settings::passes},
    {"max_groups", "a whole number from 2 to 50", [](const std::string& w) { return whole_number_within(w, 2, 50); },
     &job_settings::max_groups},
    {"chain", "one to four letters or digits", chain_name, &job_settings::chain},
    {"filter_master", "a percentage from 0 to 100", [](const std::string& w) { return whole_number_within(w, 0, 100); },
     &job_settings::filter_master},
    {"filter_identity", "a percentage from 0 to 100",
     [](const std::string& w) { return whole_number_within(w, 0, 100); }, &job_settings::filter_identity},
    {"filter_fragment", "a percentage from 0 to 100",
     [](const std::string& w) { return whole_number_within(w, 0, 100); }, &job_settings::filter_fragment},
    {"pelmic_shuffles", "a whole number from 0 to 10000",
     [](const std::string& w) { return whole_number_within(w, 0, 10000); }, &job_settings::pelmic_shuffles},
};

// The fields that choose, and the words they take.
const char* const kChoiceFields[] = {"mode", "filter", "pelmic"};
// Being listed here or in kChoiceFields just makes a name known; read_fields and read_submission
// handle each of these by name, so a new one needs code there too.
const char* const kFileFields[] = {"family", "functions", "labels", "structure"};

// The filter's thresholds when it is asked for without them: those of the
// many-families workflow.
constexpr const char* kFilterMaster = "30";
constexpr const char* kFilterIdentity = "90";
constexpr const char* kFilterFragment = "50";

// Compared with a lowercased file name, so entries must be in lower case. Each has its one dot at
// the start, so none is the ending of another and their order does not matter.
const char* const kFamilyExtensions[] = {".fasta", ".fa", ".mfa", ".fas", ".sto", ".stk", ".sth", ".stockholm",
                                         ".a3m", ".aln", ".clustal", ".clu", ".pir", ".hssp", ".txt"};
const char* const kStructureExtensions[] = {".pdb", ".ent", ".cif", ".mmcif"};

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The extension, among `known`, that ends the user's file name (with
// ".gz" after it when there is one): the stored name keeps it, since the
// structure reader tells PDB from mmCIF by it; empty when none fits.
template <std::size_t N>
std::string known_extension(const std::string& filename, const char* const (&known)[N]) {
    // "Kinases.FASTA.gz" is lowered, loses ".gz", matches ".fasta" and gives ".fasta.gz";
    // "notes.doc" gives an empty string. What is returned is built from the table's words, so no
    // text of the user's gets into a stored name.
    std::string name = lower(filename);
    std::string gz;
    if (ends_with(name, ".gz")) {
        gz = ".gz";
        name.resize(name.size() - 3);
    }
    for (const char* ext : known)
        if (ends_with(name, ext)) return ext + gz;
    return "";
}

// Goes by the two bytes that open a gzip file, not by the file's name. The casts matter where char
// is signed: 0x8b would otherwise compare as a negative number.
bool gzip_data(const std::string& content) {
    return content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0x1f &&
           static_cast<unsigned char>(content[1]) == 0x8b;
}

// The status marks a refusal: submit goes on only with a submission whose status is 0.
submission refused(int status, const std::string& why) {
    submission s;
    s.status = status;
    s.refusal = why;
    return s;
}

// Whole division, so the figure is rounded down: 1572864 bytes read as "1 MB".
std::string megabytes(std::size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

// Why a file cannot be taken: empty, or beyond the limit as read.
std::string file_problem(const char* field, const form_part& part, std::size_t max_bytes, int& status) {
    // Set even when nothing is wrong, so a caller may use the status only if the returned text is
    // not empty.
    status = 400;
    if (part.content.empty()) return std::string("the file of ") + field + " is empty";
    // A file of exactly the limit is taken. For gzip data the size compared is the decompressed
    // one.
    if (inflated_size(part.content, max_bytes) > max_bytes) {
        status = 413;
        return std::string("the file of ") + field + " is larger than the limit of " + megabytes(max_bytes) +
               (gzip_data(part.content) ? " once decompressed" : "");
    }
    return "";
}

bool checkbox(const form_parts& parts, const char* name, std::string& problem) {
    auto it = parts.find(name);
    // Browsers leave an unticked box out of the form, so a missing field means false. A word such
    // as "off" is not read as false: it sets `problem`, and true is still returned, so the caller
    // must look at `problem` first.
    if (it == parts.end() || it->second.content.empty()) return false;
    if (it->second.content != "on" && it->second.content != "yes" && it->second.content != "true")
        problem = std::string(name) + " must be on, yes or true (or left out)";
    return true;
}

// A misspelt name, such as "seeds", is thus refused instead of the job quietly running with the
// default.
std::string unknown_field(const form_parts& parts) {
    for (const auto& [name, part] : parts) {
        (void)part;
        bool known = std::any_of(std::begin(kFields), std::end(kFields), [&](const field_row& r) { return name == r.name; }) ||
                     std::any_of(std::begin(kChoiceFields), std::end(kChoiceFields), [&](const char* f) { return name == f; }) ||
                     std::any_of(std::begin(kFileFields), std::end(kFileFields), [&](const char* f) { return name == f; });
        if (!known) return name;
    }
    return "";
}

// The text fields into the settings; the first bad one refuses the form.
std::string read_fields(const form_parts& parts, job_settings& settings) {
    // Fields are checked in the table's order, not the form's, so that order decides which of
    // several bad values is reported.
    for (const field_row& row : kFields) {
        auto it = parts.find(row.name);
        if (it == parts.end() || it->second.content.empty()) continue;
        if (it->second.is_file) return std::string(row.name) + " must be a value, not a file";
        if (!row.valid(it->second.content)) return std::string(row.name) + " must be " + row.expected;
        settings.*row.field = it->second.content;
    }
    auto mode = parts.find("mode");
    if (mode != parts.end() && !mode->second.content.empty()) {
        if (!one_of(mode->second.content, {"unsupervised", "supervised"}))
            return "mode must be unsupervised or supervised";
        settings.supervised = mode->second.content == "supervised";
    }
    std::string problem;
    settings.filter = checkbox(parts, "filter", problem);
    // Skipped after a bad filter value, so that the first problem is not overwritten.
    if (problem.empty()) settings.pelmic = checkbox(parts, "pelmic", problem);
    return problem;
}

// Runs after read_fields, so a threshold the user gave is kept: filter on with filter_master 40
// alone gives 40, 90 and 50. Without the filter nothing is filled in.
void fill_filter_defaults(job_settings& settings) {
    if (!settings.filter) return;
    if (settings.filter_master.empty()) settings.filter_master = kFilterMaster;
    if (settings.filter_identity.empty()) settings.filter_identity = kFilterIdentity;
    if (settings.filter_fragment.empty()) settings.filter_fragment = kFilterFragment;
}

const form_part* file_part(const form_parts& parts, const char* name) {
    auto it = parts.find(name);
    // A file input left blank is sent as a part with neither name nor content and counts as not
    // given. A named but empty file is returned, so that file_problem can report it.
    if (it == parts.end() || (it->second.content.empty() && it->second.filename.empty())) return nullptr;
    return &it->second;
}

}  // namespace

// Counts the decompressed bytes without keeping them: one 64 KiB buffer is overwritten on each
// pass, and the count stops once it is past the limit, so a small file that expands enormously
// costs little memory. Plain content is simply its own length.
std::size_t inflated_size(const std::string& content, std::size_t limit) {
    if (!gzip_data(content)) return content.size();
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header. If zlib cannot start, the file
    // counts as over the limit and is refused.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return limit + 1;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(content.size(), UINT32_MAX));
    std::vector<unsigned char> out(1 << 16);
    std::size_t total = 0;
    for (;;) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        int rc = inflate(&z, Z_NO_FLUSH);
        // What this pass produced is the part of the buffer no longer free. With a limit of 100000
        // and 200000 bytes inside, the total goes 65536, then 131072, and 100001 is returned.
        total += out.size() - z.avail_out;
        if (total > limit) {
            total = limit + 1;
            break;
        }
        // Members follow one another in a concatenated gzip file.
        if (rc == Z_STREAM_END && z.avail_in > 0) {
            // The reset keeps the input position and `total` runs on, so the limit holds for all
            // members together: two of 60000 bytes count as 120000.
            if (inflateReset(&z) != Z_OK) break;
            continue;
        }
        // A damaged stream is left to the programs, which name the fault.
        if (rc != Z_OK) break;
    }
    inflateEnd(&z);
    return total;
}

// Checks names, then values, then files, and returns at the first problem. The uploads in the
// result point at the contents inside `parts`, so `parts` must stay alive and unchanged for as
// long as the submission is used.
submission read_submission(const form_parts& parts, std::size_t max_bytes) {
    std::string unknown = unknown_field(parts);
    if (!unknown.empty()) return refused(400, "the form has no field " + unknown);
    submission s;
    std::string problem = read_fields(parts, s.settings);
    if (!problem.empty()) return refused(400, problem);
    fill_filter_defaults(s.settings);

    const form_part* family = file_part(parts, "family");
    if (!family || !family->is_file) return refused(400, "a family (an alignment file) is required");
    int status = 0;
    problem = file_problem("family", *family, max_bytes, status);
    if (!problem.empty()) return refused(status, problem);
    // The user's file name is kept as a setting; the file itself is stored under a fixed stem. An
    // unknown extension is no refusal here: the file is then stored as plain "family".
    s.settings.family_name = family->filename;
    s.settings.family_file = "family" + known_extension(family->filename, kFamilyExtensions);
    s.family = {s.settings.family_file, &family->content};

    const form_part* functions = file_part(parts, "functions");
    const form_part* labels = file_part(parts, "labels");
    if (functions && labels) return refused(400, "give the groups as a function-coding file (functions) or a label file (labels), not both");
    // Both sides are yes or no, so one comparison refuses two cases: supervised without a group
    // file, and a group file without supervised. Both files together were refused just above.
    if (s.settings.supervised != (functions != nullptr || labels != nullptr))
        return refused(400, s.settings.supervised
                                ? "a supervised job needs a function-coding file (functions) or a label file (labels)"
                                : "a function-coding file (functions) or a label file (labels) is for a supervised job");
    if (labels) {
        if (!labels->is_file) return refused(400, "labels must be a file");
        // grovet refuses these beside --groups: the groups are given, not searched.
        if (!s.settings.axes.empty() || !s.settings.groups.empty() || !s.settings.passes.empty() ||
            !s.settings.max_groups.empty())
            return refused(400, "a label file gives the groups: axes, groups, passes and max_groups are for a search");
        problem = file_problem("labels", *labels, max_bytes, status);
        if (!problem.empty()) return refused(status, problem);
        s.settings.labels_name = labels->filename;
        s.settings.labels_file = "labels.tsv";
        s.labels = {s.settings.labels_file, &labels->content};
    }
    if (functions) {
        if (!functions->is_file) return refused(400, "functions must be a file");
        problem = file_problem("functions", *functions, max_bytes, status);
        if (!problem.empty()) return refused(status, problem);
        s.settings.functions_name = functions->filename;
        s.settings.functions_file = "functions.txt";
        s.functions = {s.settings.functions_file, &functions->content};
    }

    const form_part* structure = file_part(parts, "structure");
    if (structure) {
        if (!structure->is_file) return refused(400, "structure must be a file");
        std::string ext = known_extension(structure->filename, kStructureExtensions);
        // Unlike the family, a structure without a known extension is refused, since its reader
        // depends on it.
        if (ext.empty()) return refused(400, "a structure must be named .pdb, .ent, .cif or .mmcif, gzipped (.gz) or not");
        problem = file_problem("structure", *structure, max_bytes, status);
        if (!problem.empty()) return refused(status, problem);
        s.settings.structure_name = structure->filename;
        s.settings.structure_file = "structure" + ext;
        s.structure = {s.settings.structure_file, &structure->content};
    } else if (!s.settings.chain.empty()) {
        // Refused rather than ignored, so that a forgotten structure file is noticed.
        return refused(400, "chain is for a job with a structure");
    }
    return s;
}

}  // namespace server
