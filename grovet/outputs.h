// The opt-in outputs of a run: tables, viewer files and the page. Each file
// is written whole under a temporary name beside it, then renamed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "run_configuration.h"
#include "run_findings.h"
#include "summary.h"

namespace grovet {

// Whether any output beyond the report was asked for.
bool outputs_requested(const run_configuration& c);

// The files the options ask for, in writing order.
std::vector<std::string> output_files(const run_configuration& c);

// Checks that every output file can be written (its folder, and nothing but
// a regular file that is not an input or the report already there); on
// failure writes the message lines and returns false.
bool check_output_folders(const run_configuration& c, std::ostream& out);

// The text of a file, under its name.
struct output_file {
    std::string path;
    std::string text;
};

// The "#" lines that head every table: program, command line, seed, date,
// reference and outcome.
std::string table_header(const run_configuration& c, const run_findings& f, const run_summary& s);

std::vector<output_file> tsv_files(const run_configuration& c, const run_findings& f, const run_summary& s);

// Every requested output; on a file that cannot be written, returns its
// path in `failed`.
bool write_outputs(const run_configuration& c, const run_findings& f, std::string& failed, std::string& reason);

// The program's version line, for the files' headers.
std::string program_version();

}  // namespace grovet
