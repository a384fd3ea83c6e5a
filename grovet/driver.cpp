// grovet's driver. It owns every intermediate result, runs the phases one
// after another, writes their lines and decides whether the run goes on.
// Standard output lines begin with a tab; report lines with a tag.
#include "driver.h"

#include <fstream>
#include <algorithm>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "axis_selection.h"
#include "cleaning.h"
#include "combinations.h"
#include "correspondence.h"
#include "disjunctive_coding.h"
#include "fasta_loader.h"
#include "groups.h"
#include "grouping.h"
#include "options.h"
#include "run_configuration.h"
#include "sdp.h"
#include "seqio/memory.h"
#include "supervised.h"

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
    int axes = 0;                         // selected axes (unsupervised)
    int K = 0;                            // number of basic groups
    std::vector<int> assignment;          // k-means group of each sequence, 0-based
    NEWMAT::Matrix membership;            // sequences x groups
    std::vector<std::string> group_names;
    std::vector<function_information_structure> groups;
    bool fuzzy = false;
    NEWMAT::Matrix cluster_coordinates;   // groups x retained axes
    rank_tables tables;
};

// How a phase ends the run: go on, stop with a complete negative result
// (status 0), or stop on a failure (status 1).
enum class phase_end { go_on, negative, failure };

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

// -x fixes the number of axes (at most the retained ones); otherwise R's
// Wilcoxon tests choose it.
phase_end select_number_of_axes(const run_configuration& c, run_state& st, streams& s) {
    const correspondence_results& r = st.analysis;
    if (c.axes_fixed) {
        st.axes = c.fixed_axes < r.m ? c.fixed_axes : r.m;
    } else {
        std::vector<double> p_values;
        int error_flag = 0;
        Wilcoxon_test(r.X, c.tmp_directory, c.exec_directory, c.order, p_values, c.wilcoxon_axes, error_flag);
        if (error_flag) {
            const char* error = "Error executing Grovet_Wilcoxon_test.R ; its temporary output file couldn't be found or opened";
            const char* check = "WARNING: Please, check that R-package is installed and running according to the conf.h file";
            const char* recompile = "WARNING: You might also consider changing the conf.h file and then recompiling grovet";
            s.out << "\t\t" << error << "\n";
            s.report << "\t" << error << "\n";
            s.out << "\t\t" << check << "\n\t\t" << recompile << "\n";
            s.report << "\t" << check << "\n\t" << recompile << "\n";
            s.out << "\t\tExecution aborted\n";
            s.report << "\tExecution aborted\n";
            return phase_end::failure;
        }
        if (c.verbose) {
            s.report << "Wilcoxon values:\n";
            for (double p : p_values) s.report << p << "\n";
        }
        st.axes = select_axes(p_values, c.wilcoxon_cutoff);
    }
    double percentage = 100 * r.cumulative_shares.element(r.m - st.axes);
    s.out << "\tNumber of axes selected: " << st.axes << "\n";
    s.out << "\tPercentage of initial variance considered informative: " << percentage << " %\n";
    s.report << "UI: Number of axes selected: " << st.axes << "\n";
    s.report << "UI: Percentage of initial variance considered informative: " << percentage << " %\n";
    return phase_end::go_on;
}

// A stable number of groups found by the search, kept for the choice among them.
struct stable_result {
    std::vector<int> assignment;
    double average_found = 0;
    double index_value = 0;
    double f_fisher = 0;
    double K = 0;
};

void report_no_stable_result(streams& s) {
    s.out << "\tNo stable cluster results have been found\n";
    s.report << "UI: No stable cluster results have been found\nSC: NO\n";
}

// The lines of a stable result; `average_found` is printed as the caller
// stored it (a real in search mode, an integer in fixed mode).
template <class Count>
void report_stable_result(const run_configuration& c, streams& s, int K, Count average_found, int passes,
                          double index_value, double f_fisher, bool search) {
    s.out << "\tStable cluster results have been found\n";
    s.out << "\tNumber of groups selected: " << K << "\n";
    s.out << "\tBest solution found " << average_found << " times out of " << passes
          << " iterations searching for " << K << " groups\n";
    s.report << "UI: Stable cluster results have been found\nSC: YES\n";
    if (search) s.report << "UI: Number of groups selected: " << K << "\n";
    s.report << "II: Clustering index value: " << c.clustering_index_name << " = " << index_value << "\n";
    s.report << "II: F-Fisher: " << f_fisher << "\n";
    s.report << "II: Best solution found " << average_found << " times out of " << passes
             << " iterations searching for " << K << " groups\n";
}

// k-means on the sequences' coordinates over the selected axes: a search
// over K = 2 .. Kmax, or the one K of -k.
phase_end cluster_sequences(const run_configuration& c, run_state& st, streams& s) {
    const int n = st.n, a = st.axes, m = st.analysis.m;
    // Column j holds axis j + 1, that is column m - j of X.
    std::vector<double> store(static_cast<std::size_t>(n) * a);
    std::vector<int> mask_store(static_cast<std::size_t>(n) * a, 1);
    std::vector<double*> rows(static_cast<std::size_t>(n));
    std::vector<int*> mask(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        rows[i] = &store[static_cast<std::size_t>(i) * a];
        mask[i] = &mask_store[static_cast<std::size_t>(i) * a];
        for (int j = 0; j < a; ++j) rows[i][j] = st.analysis.X.element(i, m - 1 - j);
    }
    const int passes = kmeans_passes(n, c.iterations_option);
    const int k_max = maximum_groups(n);
    int unstable = 1, average_found = 0;
    double index_value = 0, f_fisher = 0;
    if (c.groups_fixed) {
        st.K = c.fixed_groups < k_max ? c.fixed_groups : k_max;
        s.out << "\tPerforming k-means clustering for a fixed number of groups equal to: " << st.K << "\n";
        s.report << "UI: Checking a fixed number of groups equal to: " << st.K << "\n";
        kmeans_v2_2(n, a, rows.data(), mask.data(), st.K, c.clustering_index_name, passes, c.minimum_found_fraction,
                    c.kmeans_repeats, unstable, st.assignment, average_found, index_value, f_fisher);
        if (unstable) {
            report_no_stable_result(s);
            return phase_end::negative;
        }
        report_stable_result(c, s, st.K, average_found, passes, index_value, f_fisher, false);
    } else {
        s.out << "\tPerforming k-means clustering from 2 to a maximum number of groups equal to: " << k_max << "\n";
        s.report << "UI: Checking a maximum number of groups equal to: " << k_max << "\n";
        std::vector<stable_result> stable;
        for (int K = 2; K <= k_max; ++K) {
            stable_result r;
            kmeans_v2_2(n, a, rows.data(), mask.data(), K, c.clustering_index_name, passes, c.minimum_found_fraction,
                        c.kmeans_repeats, unstable, r.assignment, average_found, r.index_value, r.f_fisher);
            if (unstable) continue;
            r.average_found = average_found;
            r.K = K;
            stable.push_back(std::move(r));
        }
        if (stable.empty()) {
            report_no_stable_result(s);
            return phase_end::negative;
        }
        if (c.verbose) {
            s.report << "UI: Stable cluster results have been found for the following number of groups:\n";
            for (const stable_result& r : stable) {
                s.report << "When looking for " << r.K << " groups, solution is found " << r.average_found
                         << " times out of " << passes << " iterations with a " << c.clustering_index_name << "="
                         << r.index_value << "; Clustering solution:\t";
                for (int g : r.assignment) s.report << g + 1 << " ";
                s.report << "\n";
            }
        }
        // Ties go to the larger K.
        const stable_result* chosen = &stable.front();
        for (const stable_result& r : stable)
            if (r.index_value >= chosen->index_value) chosen = &r;
        st.K = static_cast<int>(chosen->K);
        st.assignment = chosen->assignment;
        report_stable_result(c, s, st.K, chosen->average_found, passes, chosen->index_value, chosen->f_fisher, true);
    }
    s.report << "Clustering of sequences: \n";
    for (int i = 0; i < n; ++i) s.report << "CL: " << st.names[i] << "\t" << st.assignment[i] + 1 << "\n";
    s.report << "\n";
    return phase_end::go_on;
}

// Both streams get the same failure lines, each after one tab.
void both(streams& s, const std::string& line) {
    s.out << "\t" << line << "\n";
    s.report << "\t" << line << "\n";
}

// The name of the first function that no sequence of the (cleaned)
// alignment has, or null.
const char* function_without_members(const run_state& st, int F) {
    for (int j = 0; j < F; ++j) {
        double sum = 0;
        for (int i = 0; i < st.n; ++i) sum += st.membership.element(i, j);
        if (sum == 0) return st.group_names[j].c_str();
    }
    return nullptr;
}

phase_end load_supervised_groups(const run_configuration& c, run_state& st, streams& s) {
    const std::string& file = c.function_coding_file;
    function_coding_status status;
    std::string offending;
    int F = 0;
    loading_supervised_function_coding(file, st.names, st.membership, st.group_names, F, status, offending);
    const char* sequence_text = nullptr;
    if (status.cannot_open) {
        both(s, "\tError loading file " + file);
        both(s, "\tFile not found or couldn't be opened");
    } else if (status.bad_format) {
        s.out << "\t\tError loading file: " << file << " has not a proper format\n";
        s.report << "\t\tError loading file " << file << " has not a proper format\n";
    } else if (status.no_function) {
        sequence_text = " has not assigned function in ";
    } else if (status.sum_not_1) {
        sequence_text = " assigned functions values sum up a number different from 1 ";
    } else if (status.not_found) {
        sequence_text = " not found in ";
    } else if (const char* empty = function_without_members(st, F)) {
        // Its point would be undefined, and its combinations would sit on
        // the points of other groups, tying every residue type between them.
        both(s, "\tError loading file " + file);
        both(s, std::string("\tFunction ") + empty + " has no sequence in " + file);
    } else {
        s.out << "\tNumber of functions: " << F << "\n";
        st.K = F;
        for (int j = 0; j < F; ++j) {
            double sum = 0;
            for (int i = 0; i < st.n; ++i) sum += st.membership.element(i, j);
            function_information_structure record;
            record.name = st.group_names[j];
            record.basic_groups = {j + 1};
            record.size = static_cast<int>(sum);
            st.groups.push_back(std::move(record));
        }
        st.fuzzy = status.fuzzy != 0;
        if (st.fuzzy) {
            s.report << "UI: NOTICE: Supervised Fuzzy Classification is active\n";
            s.out << "\tNOTICE: Supervised Fuzzy Classification is active\n";
        }
        s.report << "Supervised classification\n";
        for (int i = 0; i < st.n; ++i) {
            s.report << "CL: " << st.names[i];
            for (int j = 0; j < F; ++j) {
                double v = st.membership.element(i, j);
                if (v == 1)
                    s.report << "\t" << j + 1;
                else if (v > 0)
                    s.report << "\t" << j + 1 << "(Prob:" << v << ")";
            }
            s.report << "\n";
        }
        s.report << "\n";
        return phase_end::go_on;
    }
    if (sequence_text) {
        both(s, "\tError loading file " + file);
        both(s, "\tSequence " + offending + sequence_text + file);
    }
    both(s, "\tExecution aborted");
    return phase_end::failure;
}

int status_of(phase_end end) { return end == phase_end::failure ? kFailure : kSuccess; }

// Combinations of the basic groups, group points, residue ranking, the SDP
// decision and the conserved positions.
int predict_sdps(const run_configuration& c, run_state& st, streams& s) {
    if (st.K > kMaximumCombinedGroups)
        return abort_run(s, "Too many groups to combine: " + std::to_string(st.K) + " basic groups, at most " +
                                std::to_string(kMaximumCombinedGroups) +
                                " can be combined; fix fewer groups with -k, or use fewer functions");
    add_group_combinations(st.membership, st.groups, c.classification, st.group_names);
    place_groups(st.membership, st.table.row_totals, st.table.grand_total, st.analysis, st.cluster_coordinates);
    if (c.verbose) write_cluster_coordinates(s.report, st.cluster_coordinates, st.group_names);
    attach_residues(st.analysis.W, st.table.labels, st.cluster_coordinates, st.groups);
    rank_group_residues(st.groups, st.K, st.initial_positions, st.table.labels, c.residue_fraction, c.verbose,
                        st.tables, s.report);
    if (predict_positions(st.groups, st.K, st.initial_positions, st.tables, c.minimum_group_size,
                          c.average_rank_cutoff, s.out, s.report)
            .empty())
        return kSuccess;
    report_conserved_positions(st.table.conserved, c.conserved_identity, s.out, s.report);
    return kSuccess;
}

// The analysis needs two sequences (a lone one is its own outlier) and two
// positions (the inertia adjustment divides by L - 1).
const char* too_small(const run_state& st) {
    if (st.n < 2) return "Fewer than two sequences left after removing outliers: nothing to analyse";
    if (st.L < 2) return "Fewer than two positions left after removing gappy columns: nothing to analyse";
    return nullptr;
}

// The analysis's storage, checked before it is taken: the system would
// grant it and end the program while it is being filled.
std::string too_large(const disjunctive_table& t) {
    const int side = std::min(t.n, t.J);
    const double gigabyte = 1e9;
    std::ostringstream text;
    text.precision(3);
    if (side > kMaximumAnalysisSide) {
        text << "Too large to analyse: " << t.n << " sequences and " << t.J
             << " disjunctive columns; the analysis takes at most " << kMaximumAnalysisSide << " of the fewer";
        return text.str();
    }
    const double needed = analysis_bytes(t);
    const double available = static_cast<double>(seqio::memory_available());
    if (needed <= available) return std::string();
    text << "Not enough memory for this alignment: the analysis of " << t.n << " sequences and " << t.J
         << " disjunctive columns needs about " << needed / gigabyte << " GB, " << available / gigabyte
         << " GB are available";
    return text.str();
}

int run_phases(const run_configuration& c, streams& s) {
    run_state st;
    if (!load(c, st, s)) return kFailure;
    clean(c, st, s);
    if (const char* problem = too_small(st)) return abort_run(s, problem);

    disjunctive_coding(st.table, st.alignment, st.labels, st.n, st.L, c.conserved_identity);
    s.report << "II: Final number of columns in the disjunctive matrix: " << st.table.J << "\n";
    if (const std::string problem = too_large(st.table); !problem.empty()) return abort_run(s, problem);

    eigen_descomposition(st.analysis, st.table);
    if (st.analysis.m == 0)
        return abort_run(s, "The correspondence analysis retained no axis: the sequences are too alike to analyse");
    derive_axis_factors(st.analysis);
    if (c.verbose) write_coordinate_listing(s.report, st.analysis, st.names, st.table.labels);

    if (c.classification == classification_mode::supervised) {
        phase_end end = load_supervised_groups(c, st, s);
        if (end != phase_end::go_on) return status_of(end);
    } else {
        phase_end end = select_number_of_axes(c, st, s);
        if (end == phase_end::go_on) end = cluster_sequences(c, st, s);
        if (end != phase_end::go_on) return status_of(end);
        if (!build_cluster_records(st.K, st.assignment, c.minimum_group_size, st.membership, st.groups,
                                   st.group_names, s.out, s.report))
            return kSuccess;
    }
    return predict_sdps(c, st, s);
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, const build_settings& settings) {
    run_configuration config = default_configuration(settings);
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
        int status = run_phases(config, s);
        // A report that could not be written (a full disk) is not a result.
        if (!report.flush()) {
            out << "\t\tError writing file " << config.outfile << "\n\t\tExecution aborted\n";
            return kFailure;
        }
        return status;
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
