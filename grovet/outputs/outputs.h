// The opt-in outputs of a run: one table of output kinds, from which the
// command line's options, the checks before any work and the writing all
// derive. Adding an output is one row here and one writer.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "outputs/summary.h"
#include "seqio/output_file.h"
#include "run_configuration.h"
#include "run_findings.h"

namespace grovet {

struct output_kind {
    const char* option;                     // "--tsv"
    const char* expected;                   // what its value is, with an example, for a refusal
    std::string run_configuration::*value;  // the option's value; empty: not asked for
    std::vector<const char*> endings;       // the files: the value with each ending added
    // The text of each file, in the order of the endings; std::runtime_error
    // when one cannot be made (the run then fails as for a file not written).
    std::vector<std::string> (*write)(const run_configuration& c, const run_summary& s);
};

// Every kind, in writing order.
const std::vector<output_kind>& output_kinds();

// The files the options ask for, in writing order.
std::vector<std::string> output_files(const run_configuration& c);

// Whether any output beyond the report was asked for.
bool outputs_requested(const run_configuration& c);

// The files a run reads (empty names for those not given).
std::vector<std::string> run_inputs(const run_configuration& c);

// Checks that every output file can be written (its folder, and nothing but
// a writable regular file that is not an input, the report or another
// output already there); on failure writes the message lines and returns
// false.
bool check_output_folders(const run_configuration& c, std::ostream& out);

// Every requested output, each file whole, staged beside its path (renamed
// into place with the report when the run commits); on a file that cannot
// be written, returns its path in `failed` and why in `reason`.
bool write_outputs(const run_configuration& c, const run_findings& f, seqio::staged_files& staged, std::string& failed,
                   std::string& reason);

// The same from the summary of the findings (which a caller may keep
// without the findings: the Python module's results), staged beside the
// report's ...
bool stage_summary_outputs(const run_configuration& c, const run_summary& s, seqio::staged_files& staged,
                           std::string& failed, std::string& reason);

// ... or written at once, every file or none.
bool write_summary_outputs(const run_configuration& c, const run_summary& s, std::string& failed, std::string& reason);

}  // namespace grovet
