// grovet's driver. It owns every intermediate result, runs the phases one
// after another, writes their lines and decides whether the run goes on.
// Standard output lines begin with a tab; report lines with a tag.
#include "driver.h"

#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "cleaning.h"
#include "correspondence.h"
#include "disjunctive_coding.h"
#include "fasta_loader.h"
#include "options.h"
#include "run_configuration.h"

namespace grovet {

namespace {

constexpr int kFailure = 1;
constexpr int kSuccess = 0;

// Everything the phases hand over to later phases.
struct run_state {
    alignment_table alignment;
    std::vector<std::string> names;
    std::vector<std::string> labels;
    std::vector<std::string> outlier_names;
    int n = 0;
    int L = 0;
    int initial_positions = 0;
    disjunctive_table table;
    correspondence_results analysis;
};

struct streams {
    std::ostream& out;
    std::ostream& report;
};

// A failure message on both streams, then "Execution aborted".
int abort_run(streams& s, const std::string& message) {
    s.out << "\t\t" << message << "\n\t\tExecution aborted\n";
    s.report << "\t" << message << "\n\tExecution aborted\n";
    return kFailure;
}

bool load(const run_configuration& c, run_state& st, streams& s) {
    int format_flag = 0, length_flag = 0, not_opened_flag = 0;
    loading_fasta_file(c.infile, st.alignment, st.names, st.labels, st.n, st.L, format_flag,
                       length_flag, not_opened_flag);
    const char* problem = nullptr;
    // The not-opened lines carry one tab more in the report than the others.
    const char* report_indent = "\t";
    if (not_opened_flag) {
        problem = "File not found or couldn't be opened";
        report_indent = "\t\t";
    } else if (format_flag) {
        problem = "Input alignment is not in .mfa format";
    } else if (length_flag) {
        problem = "Different sequence sizes within the alignment";
    }
    if (problem) {
        s.out << "\t\tError loading file " << c.infile << "\n\t\t" << problem << "\n";
        s.report << report_indent << "Error loading file " << c.infile << "\n\t\t" << problem << "\n";
        s.out << "\t\tExecution aborted\n";
        s.report << "\tExecution aborted\n";
        return false;
    }
    st.initial_positions = st.L;
    s.out << "\tInitial number of sequences: " << st.n << "\n";
    s.out << "\tInitial number of positions: " << st.L << "\n";
    s.report << "UI: Initial number of sequences: " << st.n << "\n";
    s.report << "UI: Initial number of positions: " << st.L << "\n";
    return true;
}

void clean(const run_configuration& c, run_state& st, streams& s) {
    int removed = 0, outliers = 0;
    removing_gappy_columns(st.alignment, c.gap_fraction, st.labels, st.n, st.L, removed);
    removing_outliers(st.alignment, c.similarity_fraction, st.n, st.L, outliers, st.names,
                      st.outlier_names);
    s.out << "\tNumber of outliers: " << outliers << "\n";
    s.report << "UI: Number of outliers: " << outliers << "\n";
    for (const std::string& name : st.outlier_names) {
        s.out << "\tOUTLIER REMOVED: " << name << "\n";
        s.report << "OUT: " << name << "\n";
    }
    s.report << "UI: Final number of sequences after removing outliers: " << st.n << "\n";
    s.report << "Final number of sequences after removing outliers: " << st.n << "\n";
    removing_gappy_columns(st.alignment, c.gap_fraction, st.labels, st.n, st.L, removed);
    s.report << "UI: Final number of positions after removing gappy columns: " << st.L << "\n";
    s.out << "\tFinal number of positions after removing gappy columns: " << st.L << "\n";
}

// The analysis needs two sequences (a lone one is its own outlier) and two
// positions (the inertia adjustment divides by L - 1).
const char* too_small(const run_state& st) {
    if (st.n < 2) return "Fewer than two sequences left after removing outliers: nothing to analyse";
    if (st.L < 2) return "Fewer than two positions left after removing gappy columns: nothing to analyse";
    return nullptr;
}

int run_phases(const run_configuration& c, streams& s) {
    run_state st;
    if (!load(c, st, s)) return kFailure;
    clean(c, st, s);
    if (const char* problem = too_small(st)) return abort_run(s, problem);

    disjunctive_coding(st.table, st.alignment, st.labels, st.n, st.L, c.conserved_identity);
    s.report << "II: Final number of columns in the disjunctive matrix: " << st.table.J << "\n";

    eigen_descomposition(st.analysis, st.table);
    if (st.analysis.m == 0)
        return abort_run(s, "The correspondence analysis retained no axis: the sequences are too alike to analyse");
    derive_axis_factors(st.analysis);
    if (c.verbose) write_coordinate_listing(s.report, st.analysis, st.names, st.table.labels);
    return kSuccess;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out) {
    run_configuration config = default_configuration();
    start_server_mode(config);
    if (parse_command_line(argc, argv, config, out) != parse_status::ok) return kFailure;

    std::ofstream report(config.outfile);
    if (!report) {
        out << "\t\tError opening file " << config.outfile << "\n";
        out << "\t\tFile not found or couldn't be opened\n";
        out << "\t\tExecution aborted\n";
        return kFailure;
    }
    streams s{out, report};
    try {
        return run_phases(config, s);
    } catch (const NEWMAT::BaseException&) {
        // A matrix-library error is a failed run, whatever the library calls it.
        const char* what = NEWMAT::BaseException::what();
        out << (what ? what : "Matrix library error") << "\n";
        return kFailure;
    } catch (const std::bad_alloc&) {
        return abort_run(s, "Not enough memory for this alignment");
    }
}

}  // namespace grovet
