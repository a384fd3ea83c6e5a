// grovet's driver: the phases in order, the report file and the exit status.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "outputs/summary.h"
#include "run_configuration.h"

namespace grovet {

// The program's standard streams: `out` for its progress and error lines,
// `err` for the seed in effect and the search's progress (rewritten in place
// only when err_is_terminal).
// `poll`, when set, is called often during the run on the thread that runs
// it, and may throw to abandon the run (the Python module's Ctrl-C).
struct console {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal = false;
    std::function<void()> poll = nullptr;
};

// The whole program; returns the exit status. The report goes to the file
// named by -o.
int run(int argc, const char* const* argv, const console& io, const build_settings& settings);

// An alignment handed over in memory, read by the rules of a FASTA file's
// records: one name and one aligned row per sequence.
struct alignment_records {
    std::vector<std::string> names;
    std::vector<std::string> rows;
};

// How a run inside a caller's process ended: complete (negative results
// included), refused for its input (command-line words, files, names), or
// an analysis that could not proceed.
enum class run_end { complete, bad_input, failed_analysis };

struct in_process_run {
    run_end end = run_end::complete;
    std::string failure;   // the failure's lines on standard output, as the program writes them
    std::string report;    // the report file's text
    std::vector<std::string> words;
    build_settings settings{};
    run_configuration config;
    // A complete run, scored: the summary that every output is written
    // from (the findings themselves, far larger, are not kept).
    std::shared_ptr<const run_summary> summary;
};

// The program's run inside the caller's process, as `run` with these words
// after the program's name (-o names no file: the report is kept in
// memory), but with the scores always computed and no file written;
// `records`, when given, replace the alignment file of -i, whose value the
// messages then show. Nothing ends the process; the generator and the
// alignment form are the calling thread's, started afresh.
// `shown_words`, when given, are the words the files' headers show as the
// command instead (a file the caller made stands for what it was given).
in_process_run run_in_process(const std::vector<std::string>& words, const alignment_records* records,
                              const console& io, const build_settings& settings,
                              const std::vector<std::string>* shown_words = nullptr);

// Writes the outputs that `output_words` ask for (--tsv, --html and the
// other output options, checked as on the command line) of a complete
// in-process run, and its report to `report_file` unless that is empty,
// each file whole; on failure writes the program's message lines on `out`
// and returns false.
bool write_in_process(const in_process_run& run, const std::vector<std::string>& output_words,
                      const std::string& report_file, std::ostream& out);

}  // namespace grovet
