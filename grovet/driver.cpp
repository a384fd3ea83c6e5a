// grovet's driver: the phases in order (load, place the structure, clean,
// code, analyse, find the groups, predict the SDPs; then, for the outputs
// beside the report, score). Each phase computes into the run's findings
// and says whether the run goes on; the driver writes what was found, and
// every failure's lines come from one table.
#include "driver.h"

#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <new>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "outputs/output_text.h"
#include "outputs/outputs.h"
#include "outputs/structure_output.h"
#include "pipeline/axis_selection.h"
#include "pipeline/cleaning.h"
#include "pipeline/combinations.h"
#include "pipeline/group_labels.h"
#include "pipeline/search_cost.h"
#include "pipeline/supervised.h"
#include "pipeline/uniform_random.h"
#include "progress.h"
#include "report.h"
#include "run_findings.h"
#include "seqio/aln_input.h"
#include "seqio/duplicate_names.h"
#include "seqio/output_file.h"
#include "seqio/result_text.h"
#include "structure/structure_mapping.h"
#include "threads.h"

namespace grovet {

namespace {

constexpr int kFailure = 1;
constexpr int kSuccess = 0;

// Every way a run can fail.
enum class failure {
    alignment_not_opened,
    alignment_not_fasta,
    alignment_lengths,
    alignment_not_decoded,
    too_few_sequences,
    too_few_positions,
    cannot_analyse,  // the message is the detail
    no_axis,
    wilcoxon,
    functions_not_opened,
    functions_bad_format,
    sequence_without_function,
    sequence_sum_not_one,
    sequence_not_found,
    function_without_sequence,
    function_only_in_outliers,
    groups_without_sequence,
    reference_unknown,
    reference_outlier,
    structure_unusable,
    output_not_written,
    report_not_opened,
    report_not_written,
    matrix_library,
};

// The lines of each failure on standard output and in the report: %S is
// the file concerned, %D the detail (a name or a message). An empty report
// text writes nothing there.
struct failure_text {
    failure why;
    const char* out;
    const char* report;
};

const failure_text kFailureLines[] = {
    {failure::alignment_not_opened,
     "\t\tError loading file %S\n\t\tFile not found or couldn't be opened\n\t\tExecution aborted\n",
     "\t\tError loading file %S\n\t\tFile not found or couldn't be opened\n\tExecution aborted\n"},
    {failure::alignment_not_fasta,
     "\t\tError loading file %S\n\t\tInput alignment is not in .mfa format\n\t\tExecution aborted\n",
     "\tError loading file %S\n\t\tInput alignment is not in .mfa format\n\tExecution aborted\n"},
    {failure::alignment_lengths,
     "\t\tError loading file %S\n\t\tDifferent sequence sizes within the alignment\n\t\tExecution aborted\n",
     "\tError loading file %S\n\t\tDifferent sequence sizes within the alignment\n\tExecution aborted\n"},
    {failure::alignment_not_decoded,
     "\t\tError loading file %S\n\t\t%D\n\t\tExecution aborted\n",
     "\tError loading file %S\n\t\t%D\n\tExecution aborted\n"},
    {failure::too_few_sequences,
     "\t\tFewer than two sequences left after removing outliers: nothing to analyse\n\t\tExecution aborted\n",
     "\tFewer than two sequences left after removing outliers: nothing to analyse\n\tExecution aborted\n"},
    {failure::too_few_positions,
     "\t\tFewer than two positions left after removing gappy columns: nothing to analyse\n\t\tExecution aborted\n",
     "\tFewer than two positions left after removing gappy columns: nothing to analyse\n\tExecution aborted\n"},
    {failure::cannot_analyse, "\t\t%D\n\t\tExecution aborted\n", "\t%D\n\tExecution aborted\n"},
    {failure::no_axis,
     "\t\tThe correspondence analysis retained no axis: the sequences are too alike to analyse\n"
     "\t\tExecution aborted\n",
     "\tThe correspondence analysis retained no axis: the sequences are too alike to analyse\n"
     "\tExecution aborted\n"},
    {failure::wilcoxon,
     "\t\tError executing Grovet_Wilcoxon_test.R ; its temporary output file couldn't be found or opened\n"
     "\t\tWARNING: Please, check that R-package is installed and running according to the conf.h file\n"
     "\t\tWARNING: You might also consider changing the conf.h file and then recompiling grovet\n"
     "\t\tExecution aborted\n",
     "\tError executing Grovet_Wilcoxon_test.R ; its temporary output file couldn't be found or opened\n"
     "\tWARNING: Please, check that R-package is installed and running according to the conf.h file\n"
     "\tWARNING: You might also consider changing the conf.h file and then recompiling grovet\n"
     "\tExecution aborted\n"},
    {failure::functions_not_opened,
     "\t\tError loading file %S\n\t\tFile not found or couldn't be opened\n\t\tExecution aborted\n",
     "\t\tError loading file %S\n\t\tFile not found or couldn't be opened\n\t\tExecution aborted\n"},
    {failure::functions_bad_format, "\t\tError loading file: %S has not a proper format\n\t\tExecution aborted\n",
     "\t\tError loading file %S has not a proper format\n\t\tExecution aborted\n"},
    {failure::sequence_without_function,
     "\t\tError loading file %S\n\t\tSequence %D has not assigned function in %S\n\t\tExecution aborted\n",
     "\t\tError loading file %S\n\t\tSequence %D has not assigned function in %S\n\t\tExecution aborted\n"},
    {failure::sequence_sum_not_one,
     "\t\tError loading file %S\n\t\tSequence %D assigned functions values sum up a number different from 1 %S\n"
     "\t\tExecution aborted\n",
     "\t\tError loading file %S\n\t\tSequence %D assigned functions values sum up a number different from 1 %S\n"
     "\t\tExecution aborted\n"},
    {failure::sequence_not_found,
     "\t\tError loading file %S\n\t\tSequence %D not found in %S\n\t\tExecution aborted\n",
     "\t\tError loading file %S\n\t\tSequence %D not found in %S\n\t\tExecution aborted\n"},
    {failure::function_without_sequence,
     "\t\tError loading file %S\n\t\tFunction %D has no sequence in %S\n\t\tExecution aborted\n",
     "\t\tError loading file %S\n\t\tFunction %D has no sequence in %S\n\t\tExecution aborted\n"},
    {failure::function_only_in_outliers,
     "\t\tError loading file %S\n\t\tFunction %D\n\t\tExecution aborted\n",
     "\t\tError loading file %S\n\t\tFunction %D\n\t\tExecution aborted\n"},
    {failure::groups_without_sequence,
     "\t\tError loading file %S\n\t\tNo sequence of the alignment has a group in %S: each line is a sequence's name, a "
     "tab and its group\n\t\tExecution aborted\n",
     "\t\tError loading file %S\n\t\tNo sequence of the alignment has a group in %S: each line is a sequence's name, a "
     "tab and its group\n\t\tExecution aborted\n"},
    {failure::reference_unknown,
     "\t\tThe reference sequence %D (--ref) is not in %S\n\t\tExecution aborted\n",
     "\tThe reference sequence %D (--ref) is not in %S\n\tExecution aborted\n"},
    {failure::reference_outlier,
     "\t\tThe reference sequence %D was removed as an outlier: choose another with --ref, or keep it with a lower -s\n"
     "\t\tExecution aborted\n",
     "\tThe reference sequence %D was removed as an outlier: choose another with --ref, or keep it with a lower -s\n"
     "\tExecution aborted\n"},
    {failure::structure_unusable, "\t\tError loading structure %S\n\t\t%D\n\t\tExecution aborted\n",
     "\tError loading structure %S\n\t\t%D\n\tExecution aborted\n"},
    {failure::output_not_written, "\t\tError writing file %S: %D\n\t\tExecution aborted\n", ""},
    {failure::report_not_opened,
     "\t\tError opening file %S\n\t\tFile not found or couldn't be opened\n\t\tExecution aborted\n", ""},
    {failure::report_not_written, "\t\tError writing file %S\n\t\tExecution aborted\n", ""},
    {failure::matrix_library, "%D\n", ""},
};

// How a phase ends the run: go on, stop with a complete negative result
// (status 0), or stop on a failure (status 1).
enum class phase_end { go_on, negative, failure };

struct phase_outcome {
    phase_end end = phase_end::go_on;
    failure why = failure::cannot_analyse;
    std::string subject;  // the file concerned
    std::string detail;   // a name or a message

    bool goes_on() const { return end == phase_end::go_on; }
};

phase_outcome go_on() { return phase_outcome(); }

phase_outcome negative_result() {
    phase_outcome o;
    o.end = phase_end::negative;
    return o;
}

phase_outcome failed(failure why, std::string subject = std::string(), std::string detail = std::string()) {
    phase_outcome o;
    o.end = phase_end::failure;
    o.why = why;
    o.subject = std::move(subject);
    o.detail = std::move(detail);
    return o;
}

// The template with %S and %D filled in one pass, so that a name holding
// "%S" stays as it is.
std::string fill(const char* text, const phase_outcome& o) {
    std::string filled;
    for (const char* c = text; *c; ++c) {
        if (c[0] == '%' && (c[1] == 'S' || c[1] == 'D')) {
            filled += c[1] == 'S' ? o.subject : o.detail;
            ++c;
        } else {
            filled += *c;
        }
    }
    return filled;
}

// The failure's lines on standard output.
std::string failure_lines(const phase_outcome& o) {
    for (const failure_text& t : kFailureLines)
        if (t.why == o.why) return fill(t.out, o);
    return std::string();
}

// Whether the run failed for what it was given rather than in the analysis.
bool input_failure(failure why) {
    switch (why) {
        case failure::too_few_sequences:
        case failure::too_few_positions:
        case failure::cannot_analyse:
        case failure::no_axis:
        case failure::wilcoxon:
        case failure::matrix_library: return false;
        default: return true;
    }
}

void write_failure(std::ostream& out, std::ostream* report, const phase_outcome& o) {
    for (const failure_text& t : kFailureLines) {
        if (t.why != o.why) continue;
        out << fill(t.out, o);
        if (report) *report << fill(t.report, o);
        return;
    }
}

// The exit status of a run that ended after a phase.
int end_run(streams& s, const phase_outcome& o) {
    if (o.end != phase_end::failure) return kSuccess;
    write_failure(s.out, &s.report, o);
    return kFailure;
}

// The reference sequence matters to the outputs only, but a name that is
// not there is refused whenever it is given.
bool reference_checked(const run_configuration& c) { return !c.reference_name.empty() || outputs_requested(c); }

// The index of the reference sequence among the input sequences (the first
// when no name is given), or -1 when the name is not there.
int find_reference(const run_configuration& c, const loaded_alignment& input) {
    if (c.reference_name.empty()) return input.names.empty() ? -1 : 0;
    for (std::size_t i = 0; i < input.names.size(); ++i)
        if (input.names[i] == c.reference_name) return static_cast<int>(i);
    return -1;
}

// The alignment of -i, or the records handed over in memory.
loading_status load_alignment(const run_configuration& c, const alignment_records* records, run_findings& f,
                              std::string& problem) {
    if (!records) return loading_alignment_file(c.infile, f.alignment, problem);
    if (records->names.size() != records->rows.size()) return loading_status::not_fasta;
    return loading_decoded_records(records->names, records->rows, f.alignment);
}

phase_outcome load(const run_configuration& c, run_findings& f, phase_progress& progress,
                   const alignment_records* records) {
    progress.advanced("loading " + c.infile, 0, 0);
    std::string problem;
    const loading_status status = load_alignment(c, records, f, problem);
    progress.finished(status != loading_status::ok ? "loading: not read"
                                                   : "loading: " + std::to_string(f.alignment.n) + " sequences of " +
                                                         std::to_string(f.alignment.L) + " positions");
    switch (status) {
        case loading_status::ok: break;
        case loading_status::not_decoded: return failed(failure::alignment_not_decoded, c.infile, problem);
        case loading_status::not_opened: return failed(failure::alignment_not_opened, c.infile);
        case loading_status::not_fasta: return failed(failure::alignment_not_fasta, c.infile);
        case loading_status::different_lengths: return failed(failure::alignment_lengths, c.infile);
    }
    f.initial_positions = f.alignment.L;
    f.input_names = f.alignment.names;
    f.reference = find_reference(c, f.alignment);
    if (f.reference < 0) return failed(failure::reference_unknown, c.infile, c.reference_name);
    return go_on();
}

std::string chain_names(const loaded_structure& s) {
    std::string names;
    for (const structure_chain& chain : s.chains) names += (names.empty() ? "" : ", ") + chain.name;
    return names;
}

std::string percent_text(double value) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    text << value;
    return text.str();
}

// The structure of --structure, its chain and the mapping of the columns
// onto it, all before the analysis, so that a structure that cannot serve
// costs nothing.
phase_outcome place_structure(const run_configuration& c, run_findings& f, const console& io) {
    auto structure = std::make_shared<loaded_structure>();
    std::string detail;
    if (read_structure(c.structure_file, *structure, detail) != structure_status::ok)
        return failed(failure::structure_unusable, c.structure_file, detail);
    // A format that cannot hold the structure is found out now, not after
    // the analysis.
    if (!c.structure_out_file.empty()) try {
            structure_with_b_factors(*structure, {},
                                     structure_out_format(c.structure_out_file) == structure_format::pdb);
        } catch (const std::runtime_error& e) {
            return failed(failure::structure_unusable, c.structure_file,
                          std::string("For --structure-out ") + c.structure_out_file + ": " + e.what());
        }
    const int member = c.reference_name.empty() ? -1 : f.reference;
    const std::string chain = c.chain_given ? c.chain : std::string();
    if (map_structure(*structure, f.alignment.letters, member, chain, f.mapping) != mapping_status::ok)
        return failed(failure::structure_unusable, c.structure_file,
                      "Chain " + c.chain + " is not a protein chain of the structure (its protein chains: " +
                          chain_names(*structure) + ")");
    const structure_mapping& m = f.mapping;
    const std::string through =
        "chain " + structure->chains[static_cast<std::size_t>(m.chain)].name + " through " +
        (m.member >= 0 ? f.input_names[static_cast<std::size_t>(m.member)] : std::string("no sequence")) + ": " +
        percent_text(m.identity()) + " % identity, " + std::to_string(m.mapped) + " residues mapped";
    if (!mapping_usable(m))
        return failed(failure::structure_unusable, c.structure_file,
                      "The family does not match the structure: " + through + "; at least " +
                          seqio::general_number(kLeastIdentity) + " % identity and " +
                          std::to_string(kLeastMappedResidues) + " mapped residues are needed");
    io.err << "Structure: " << through << std::endl;
    f.structure = std::move(structure);
    return go_on();
}

// Gappy columns, outliers, then the columns that the outliers' removal
// left gappy. The analysis needs two sequences (a lone one is its own
// outlier) and two positions (the inertia adjustment divides by L - 1).
phase_outcome clean(const run_configuration& c, run_findings& f, phase_progress& progress) {
    loaded_alignment& a = f.alignment;
    int removed = 0, outliers = 0;
    removing_gappy_columns(a.rows, c.gap_fraction, a.labels, a.n, a.L, removed);
    const auto identities_done = [&](double done, double total) {
        progress.advanced("cleaning: pairwise identities", done, total);
    };
    const long long pairs = removing_outliers(a.rows, c.similarity_fraction, a.n, a.L, outliers, a.names,
                                              f.outlier_names, &f.kept, identities_done, &f.outlier_identity);
    f.outliers_removed = share_of_outliers(f.outlier_identity, a.n, c.similarity_fraction);
    removing_gappy_columns(a.rows, c.gap_fraction, a.labels, a.n, a.L, removed);
    progress.finished("cleaning: " + std::to_string(pairs) + " pairs of sequences compared");
    if (a.n < 2) return failed(failure::too_few_sequences);
    if (a.L < 2) return failed(failure::too_few_positions);
    const bool reference_kept = std::find(f.kept.begin(), f.kept.end(), f.reference) != f.kept.end();
    if (reference_checked(c) && !reference_kept && !c.reference_name.empty())
        return failed(failure::reference_outlier, std::string(), f.input_names[static_cast<std::size_t>(f.reference)]);
    // Without --ref the reference is the first sequence the cleaning keeps.
    if (outputs_requested(c) && !reference_kept && !f.kept.empty()) {
        f.removed_first_reference = f.reference;
        f.reference = f.kept.front();
    }
    return go_on();
}

// The reference that took the place of the first sequence, removed as an
// outlier, in one line.
void write_moved_reference(const run_findings& f, std::ostream& err) {
    if (f.removed_first_reference < 0) return;
    err << "Reference: " << f.input_names[static_cast<std::size_t>(f.reference)]
        << ", the first sequence the cleaning kept (the first sequence, "
        << f.input_names[static_cast<std::size_t>(f.removed_first_reference)] << ", was removed as an outlier)"
        << std::endl;
}

phase_outcome code(const run_configuration& c, run_findings& f) {
    loaded_alignment& a = f.alignment;
    disjunctive_coding(f.table, a.rows, a.labels, a.n, a.L, c.conserved_identity);
    if (std::string problem = analysis_too_large(f.table); !problem.empty())
        return failed(failure::cannot_analyse, std::string(), problem);
    return go_on();
}

// The sequence coordinates the later phases read: the listing's, the
// Wilcoxon tests', the tables' and the clustering's axes. The others are
// not kept: at 10,000 sequences they would take hundreds of megabytes.
int leading_axes_read(const run_configuration& c) {
    int axes = std::max(kListedAxes, c.wilcoxon_axes);
    if (c.axes_fixed) axes = std::max(axes, c.fixed_axes);
    return axes;
}

phase_outcome analyse(const run_configuration& c, run_findings& f, phase_progress& progress) {
    // The loading's and the cleaning's small blocks are free by now; giving
    // them back lowers the peak, which the analysis reaches next.
    malloc_trim(0);
    eigen_descomposition(
        f.analysis, f.table,
        [&](const std::string& stage, double done, double total) { progress.advanced(stage, done, total); },
        leading_axes_read(c));
    progress.finished("correspondence analysis: " + std::to_string(f.table.n) + " sequences, " +
                      std::to_string(f.table.J) + " disjunctive columns, " + std::to_string(f.analysis.m) +
                      " axes retained");
    if (f.analysis.m == 0) return failed(failure::no_axis);
    return go_on();
}

// -x fixes the number of axes (at most the retained ones); otherwise R's
// Wilcoxon tests choose it.
phase_outcome select_number_of_axes(const run_configuration& c, run_findings& f, const console& io) {
    const correspondence_results& r = f.analysis;
    if (c.axes_fixed) {
        f.axes = c.fixed_axes < r.m ? c.fixed_axes : r.m;
        return go_on();
    }
    wilcoxon_answer answer = Wilcoxon_test(r.X, c.tmp_directory, c.exec_directory, c.order, c.wilcoxon_axes);
    switch (answer.status) {
        case wilcoxon_status::ok: break;
        case wilcoxon_status::not_run:
            // The classic lines point at the installation; the cause says what was tried.
            io.err << "grovet: " << answer.cause << std::endl;
            return failed(failure::wilcoxon);
        case wilcoxon_status::exchange_failed:
        case wilcoxon_status::answer_unusable: return failed(failure::cannot_analyse, std::string(), answer.cause);
    }
    f.p_values = std::move(answer.p_values);
    f.axes = select_axes(f.p_values, c.wilcoxon_cutoff);
    return go_on();
}

double informative_percentage(const run_findings& f) {
    return 100 * f.analysis.cumulative_shares.element(f.analysis.m - f.axes);
}

// The sequences' coordinates on the selected axes, axis 1 first.
point_table selected_coordinates(const run_findings& f) {
    const NEWMAT::Matrix& X = f.analysis.X;
    const int m = X.Ncols();
    point_table points;
    points.n = f.alignment.n;
    points.a = f.axes;
    points.values.resize(static_cast<std::size_t>(points.n) * points.a);
    for (int i = 0; i < points.n; ++i)
        for (int j = 0; j < points.a; ++j)
            points.values[static_cast<std::size_t>(i) * points.a + j] = X.element(i, m - 1 - j);
    return points;
}

stability_settings search_settings(const run_configuration& c, const run_findings& f) {
    stability_settings s;
    s.passes = f.passes;
    s.repeats = c.kmeans_repeats;
    s.minimum_found_fraction = c.minimum_found_fraction;
    s.threads = threads_in_effect(c.threads);
    return s;
}

// The generator is seeded before the search, from --seed or else from the
// clock as it would seed itself; a clock seed is shown so that the run can
// be repeated. A build that starts it from a fixed state keeps that.
void seed_search(const run_configuration& c, run_findings& f, const console& io) {
    if (uniform_seeded()) return;
    f.seed = c.seed_given ? c.seed : static_cast<unsigned>(std::time(nullptr));
    f.seeded = true;
    seed_uniform_from(f.seed);
    if (!c.seed_given) io.err << "Random seed: " << f.seed << std::endl;
}

progress_mode search_progress_mode(const run_configuration& c, const console& io) {
    if (c.progress_lines) return progress_mode::lines;
    return io.err_is_terminal ? progress_mode::in_place : progress_mode::off;
}

int fixed_number_of_groups(const run_configuration& c, int n) {
    const int k_max = maximum_groups(n);
    return c.fixed_groups < k_max ? c.fixed_groups : k_max;
}

// The largest K of the search: --max-groups, within the same limit as -k.
int searched_groups(const run_configuration& c, int n) {
    const int k_max = maximum_groups(n);
    return c.max_groups_option > 0 && c.max_groups_option < k_max ? c.max_groups_option : k_max;
}

// The passes of every k-means call: --passes, or else from n and -n.
int passes_in_effect(const run_configuration& c, int n) {
    return c.passes_option > 0 ? c.passes_option : kmeans_passes(n, c.iterations_option);
}

// One K tried, with its progress shown.
stable_partition try_groups(const point_table& points, int K, stability_settings settings,
                            search_progress& progress, const console& io) {
    settings.progress = [&](int call, int booked) {
        if (io.poll) io.poll();
        progress.passes_booked(K, call, booked);
    };
    stable_partition r = kmeans_v2_2(points, K, settings);
    progress.groups_tried(K, r.calls, r.stable);
    return r;
}

// k-means on the selected axes for the one K of -k, or a search over
// K = 2 .. Kmax keeping the stable K of highest index (ties to the larger).
phase_outcome cluster_sequences(const run_configuration& c, run_findings& f, const console& io) {
    const point_table points = selected_coordinates(f);
    const stability_settings settings = search_settings(c, f);
    const int k_first = c.groups_fixed ? fixed_number_of_groups(c, points.n) : 2;
    const int k_last = c.groups_fixed ? k_first : searched_groups(c, points.n);
    search_cost_model model;
    if (k_first <= k_last) {  // too few sequences for two groups: no search
        model = measure_search_cost(points, k_first, k_last, settings.passes, settings.repeats, c.groups_fixed,
                                    settings.threads);
        f.estimate = search_estimate{true, model.total_cpu(), model.total_wall(), settings.threads};
        io.err << estimate_line(model, settings.threads, c.groups_fixed) << std::endl;
    }
    search_progress progress(io.err, search_progress_mode(c, io), model);
    for (int K = k_first; K <= k_last; ++K) {
        stable_partition r = try_groups(points, K, settings, progress, io);
        if (c.groups_fixed)
            f.chosen = std::move(r);
        else if (r.stable)
            f.stable.push_back(std::move(r));
    }
    progress.finish();
    if (c.groups_fixed) return f.chosen.stable ? go_on() : negative_result();
    if (f.stable.empty()) return negative_result();
    const stable_partition* chosen = &f.stable.front();
    for (const stable_partition& r : f.stable)
        if (r.index_value >= chosen->index_value) chosen = &r;
    f.chosen = *chosen;
    return go_on();
}

// The basic groups of the partition; the run ends (a negative result)
// unless two of them reach the minimum size.
phase_outcome form_cluster_groups(const run_configuration& c, run_findings& f) {
    f.groups = build_cluster_records(f.chosen.K, f.chosen.assignment);
    f.small_groups = count_small_groups(f.groups, c.minimum_group_size);
    return f.groups.basic - f.small_groups > 1 ? go_on() : negative_result();
}

// The outliers that the file gives function j, in file order.
std::vector<std::string> outlier_members(const std::string& file, int j, const std::vector<std::string>& outliers) {
    std::vector<std::string> found;
    for (const std::string& name : function_member_names(file, j))
        if (std::find(outliers.begin(), outliers.end(), name) != outliers.end()) found.push_back(name);
    return found;
}

std::string list_of_names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string removed_members_text(const std::string& group, const std::vector<std::string>& removed) {
    return group + " has no sequence left: " + (removed.size() == 1 ? "its sequence " : "its sequences ") +
           list_of_names(removed) +
           (removed.size() == 1 ? " was removed as an outlier (a lower -s keeps it)"
                                : " were removed as outliers (a lower -s keeps them)");
}

phase_outcome load_supervised_groups(const run_configuration& c, run_findings& f) {
    const std::string& file = c.function_coding_file;
    function_coding coding = loading_supervised_function_coding(file, f.alignment.names);
    const std::string& name = coding.offending_name;
    switch (coding.status) {
        case function_coding_status::ok: break;
        case function_coding_status::cannot_open: return failed(failure::functions_not_opened, file);
        case function_coding_status::bad_format: return failed(failure::functions_bad_format, file);
        case function_coding_status::no_function: return failed(failure::sequence_without_function, file, name);
        case function_coding_status::sum_not_1: return failed(failure::sequence_sum_not_one, file, name);
        case function_coding_status::not_found: return failed(failure::sequence_not_found, file, name);
    }
    f.groups = function_groups(coding);
    // Its point would be undefined, and its combinations would sit on the
    // points of other groups, tying every residue type between them.
    const int empty = function_without_members(f.groups);
    if (empty < 0) return go_on();
    // Its sequences may all have been taken out as outliers: the file is
    // then right, and the user needs to know which sequences went.
    const std::vector<std::string> removed = outlier_members(file, empty, f.outlier_names);
    if (!removed.empty())
        return failed(failure::function_only_in_outliers, file, removed_members_text(f.groups.name(empty), removed));
    return failed(failure::function_without_sequence, file, f.groups.name(empty));
}

// The labels of --groups, read before the cleaning so that a file that
// cannot serve costs nothing; names the file has that the alignment lacks
// are said, since a misspelt name leaves its sequence without a group.
phase_outcome read_labels(const run_configuration& c, run_findings& f, std::ostream& err) {
    f.labels = read_group_labels(c.groups_file, f.input_names);
    switch (f.labels.status) {
        case group_labels_status::ok: break;
        case group_labels_status::cannot_open: return failed(failure::functions_not_opened, c.groups_file);
        case group_labels_status::no_labelled_sequence: return failed(failure::groups_without_sequence, c.groups_file);
    }
    const std::vector<std::string>& unknown = f.labels.unknown_names;
    if (!unknown.empty())
        err << "Warning: " << unknown.size() << (unknown.size() == 1 ? " name" : " names") << " of " << c.groups_file
            << (unknown.size() == 1 ? " is" : " are") << " not in the alignment (the first: " << unknown.front()
            << ")" << std::endl;
    return go_on();
}

// The groups of --groups over the sequences the cleaning kept.
phase_outcome load_labelled_groups(const run_configuration& c, run_findings& f) {
    std::vector<std::string> removed;
    const int empty = group_without_kept_members(f.labels, f.kept, f.input_names, removed);
    if (empty >= 0)
        return failed(failure::function_only_in_outliers, c.groups_file,
                      removed_members_text(f.labels.group_names[static_cast<std::size_t>(empty)], removed));
    f.groups = label_groups(f.labels, f.kept);
    return go_on();
}

std::string too_many_groups(const run_configuration& c, int K) {
    const std::string text = "Too many groups to combine: " + std::to_string(K) + " basic groups, at most " +
                             std::to_string(kMaximumCombinedGroups) + " can be combined; ";
    if (!c.groups_file.empty())
        return text + "give fewer groups in " + c.groups_file + " (a sequence may be in none: NA)";
    return text + "fix fewer groups with -k, or use fewer functions";
}

// Combinations of the basic groups, group points, residue ranking and the
// SDP decision; no SDP is a negative result.
phase_outcome predict_sdps(const run_configuration& c, run_findings& f) {
    if (f.groups.basic > kMaximumCombinedGroups)
        return failed(failure::cannot_analyse, std::string(), too_many_groups(c, f.groups.basic));
    add_group_combinations(f.groups, c.classification);
    const int threads = threads_in_effect(c.threads);
    f.cluster_coordinates =
        place_groups(f.groups.membership, f.table.row_totals, f.table.grand_total, f.analysis, f.table, threads);
    attach_residues(residue_points(f.analysis, f.table, threads), f.table.labels, f.cluster_coordinates,
                    f.groups.records);
    rank_group_residues(f.groups, f.initial_positions, c.residue_fraction, f.tables);
    f.predicted = predict_positions(f.groups, f.initial_positions, f.tables, c.minimum_group_size,
                                    c.average_rank_cutoff);
    return f.predicted.empty() ? negative_result() : go_on();
}

// The supervised groups, or the unsupervised axes, partition and groups.
phase_outcome find_groups(const run_configuration& c, run_findings& f, streams& s, const console& io) {
    if (c.classification == classification_mode::supervised) {
        phase_outcome o = c.groups_file.empty() ? load_supervised_groups(c, f) : load_labelled_groups(c, f);
        if (o.goes_on()) write_supervised_groups(s, f.groups, f.alignment.names);
        return o;
    }
    phase_outcome o = select_number_of_axes(c, f, io);
    if (!o.goes_on()) return o;
    if (c.verbose && !c.axes_fixed) write_wilcoxon_values(s.report, f.p_values);
    write_axes_selected(s, f.axes, informative_percentage(f));

    f.passes = passes_in_effect(c, f.alignment.n);
    if (c.groups_fixed)
        write_fixed_groups_start(s, fixed_number_of_groups(c, f.alignment.n));
    else
        write_search_start(s, searched_groups(c, f.alignment.n));
    seed_search(c, f, io);
    o = cluster_sequences(c, f, io);
    if (!o.goes_on()) {
        f.outcome = run_outcome::no_stable_groups;
        write_no_stable_result(s);
        return o;
    }
    if (c.verbose && !c.groups_fixed) write_stable_list(s.report, c, f.stable, f.passes);
    write_stable_result(s, c, f.chosen, f.passes, !c.groups_fixed);
    write_clustering(s.report, f.alignment.names, f.chosen.assignment);

    o = form_cluster_groups(c, f);
    if (!o.goes_on()) f.outcome = run_outcome::not_enough_group_diversity;
    write_group_diversity(s, c.minimum_group_size, f.small_groups, o.goes_on());
    return o;
}

// A line on standard error where the cleaning probably took more than the
// user meant; the run goes on unchanged.
void write_cleaning_hints(const run_configuration& c, const run_findings& f, std::ostream& err) {
    if (f.outliers_removed.notable) err << "Hint: " << outlier_share_text(f.outliers_removed) << std::endl;
    const int gappy = f.initial_positions - f.alignment.L;
    if (2 * gappy > f.initial_positions)
        err << "Hint: " << gappy << " of " << f.initial_positions << " columns were removed as gappy (more than "
            << 100 * c.gap_fraction << " % gaps); a higher -g keeps more" << std::endl;
}

// Sequences that share a name: the outputs name them alike, and -f gives
// them one function line, the first that names them.
void write_duplicate_names(const run_configuration& c, const run_findings& f, std::ostream& err) {
    for (const seqio::DuplicateName& d : seqio::duplicate_names(f.input_names)) {
        err << "Warning: the name " << d.name << " is carried by " << d.records << " sequences";
        if (!c.function_coding_file.empty())
            err << "; with -f they share one function line, the first that names " << d.name;
        err << std::endl;
    }
}

// The scores beside the report, for the outputs: after the SDP phase, on
// every complete run, negative ones included. The shuffles and the
// clustering draws start from the search's seed, so that the scores repeat
// with the run.
void score(const run_configuration& c, run_findings& f) {
    const int threads = threads_in_effect(c.threads);
    weight_settings weights;
    weights.kind = c.weights;
    weights.identity_percent = c.weight_identity;
    weights.threads = threads;
    specificity_settings specificity;
    specificity.seed = f.seeded ? f.seed : c.seed_given ? c.seed : 1;
    specificity.shuffles = c.shuffles;
    specificity.threads = threads;
    const std::vector<int> group_of = group_of_sequences(f.groups, f.kept, f.input_names.size());
    f.scores = score_columns(f.alignment.letters, group_of, kept_columns(f.alignment.labels), f.groups.basic,
                             weights, specificity);
    std::vector<int> sdp_columns;
    for (const global_position_structure& p : f.predicted) sdp_columns.push_back(p.position);
    f.scores_on_structure = score_structure(f.structure, f.mapping, f.input_names, sdp_columns,
                                            f.scores.specificity, f.scores.specificity_used.seed);
    if (f.scores_on_structure.present)
        f.logos = logos_of_columns(f.alignment.letters, group_of, f.scores.row_weights,
                                   marked_columns(f.scores_on_structure), f.groups.basic);
}

// More functions than can be combined fail the run at the SDP phase; the
// header says so before the alignment is even read.
phase_outcome check_function_count(const run_configuration& c) {
    if (c.classification != classification_mode::supervised) return go_on();
    const int functions = header_function_count(c.function_coding_file);
    if (functions <= kMaximumCombinedGroups) return go_on();
    return failed(failure::cannot_analyse, std::string(),
                  "Too many functions to combine: " + std::to_string(functions) + " in the header of " +
                      c.function_coding_file + ", at most " + std::to_string(kMaximumCombinedGroups) +
                      " can be combined; use fewer functions");
}

// The phases' outcome that ended the run, and the records that replace
// the file of -i (run_in_process).
struct run_extras {
    const alignment_records* records = nullptr;
    phase_outcome ended;
};

int run_phases(const run_configuration& c, run_findings& f, streams& s, const console& io, run_extras& x) {
    phase_progress progress(io.err, search_progress_mode(c, io), io.poll);
    phase_outcome o = check_function_count(c);
    if (!o.goes_on()) return end_run(s, x.ended = o);
    o = load(c, f, progress, x.records);
    if (!o.goes_on()) return end_run(s, x.ended = o);
    write_duplicate_names(c, f, io.err);
    if (!c.groups_file.empty()) {
        o = read_labels(c, f, io.err);
        if (!o.goes_on()) return end_run(s, x.ended = o);
    }
    if (!c.structure_file.empty()) {
        o = place_structure(c, f, io);
        if (!o.goes_on()) return end_run(s, x.ended = o);
    }
    write_initial_counts(s, f.alignment.n, f.alignment.L);

    o = clean(c, f, progress);
    write_cleaning(s, f.outlier_names, f.alignment.n, f.alignment.L);
    write_cleaning_hints(c, f, io.err);
    write_moved_reference(f, io.err);
    if (!o.goes_on()) return end_run(s, x.ended = o);

    o = code(c, f);
    write_disjunctive_columns(s, f.table.J);
    if (!o.goes_on()) return end_run(s, x.ended = o);

    o = analyse(c, f, progress);
    if (!o.goes_on()) return end_run(s, x.ended = o);
    if (c.verbose) write_coordinate_listing(s.report, f.analysis, f.alignment.names, f.table.labels);

    o = find_groups(c, f, s, io);
    if (!o.goes_on()) return end_run(s, x.ended = o);

    o = predict_sdps(c, f);
    if (o.end == phase_end::failure) return end_run(s, x.ended = o);
    if (c.verbose) {
        write_cluster_coordinates(s.report, f.cluster_coordinates, f.groups);
        write_rank_lists(s.report, f.groups, f.initial_positions, f.table.labels, f.tables);
    }
    f.outcome = o.goes_on() ? run_outcome::sdps_predicted : run_outcome::no_sdp_predicted;
    write_predictions(s, f.groups, f.tables, f.predicted);
    if (!o.goes_on()) return end_run(s, x.ended = o);
    f.closing_line_due = write_conserved_positions(s, f.table.conserved, c.conserved_identity);
    return kSuccess;
}

// The report would replace one of the run's inputs (by name, link or hard
// link): refused before any work, as the opt-in outputs are.
bool report_is_an_input(const run_configuration& c) {
    for (const std::string& input : run_inputs(c))
        if (!input.empty() && seqio::same_file(input, c.outfile)) return true;
    return false;
}

bool report_write_protected(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && seqio::write_protected(st, path);
}

// A device or a pipe (-o /dev/null) is written as it is, not replaced.
bool written_in_place(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// The report's stream: a temporary file beside it, renamed into place when
// the run commits, or the device or pipe it names. Null, with the classic
// lines and the cause on standard error, when it cannot be opened.
std::ostream* open_report(const run_configuration& c, seqio::staged_files& staged, std::ofstream& direct,
                          const console& io) {
    if (report_is_an_input(c)) {
        io.out << "\tError: " << c.outfile << " cannot be written: it is one of this run's input files\n"
               << "\tProgram not executed\n";
        return nullptr;
    }
    std::string reason;
    std::ostream* report = nullptr;
    if (report_write_protected(c.outfile)) {
        reason = "it is write-protected";
    } else if (written_in_place(c.outfile)) {
        direct.open(c.outfile);
        if (direct) report = &direct;
        else reason = std::strerror(errno);
    } else {
        report = staged.open(c.outfile, reason);
        if (!report && !seqio::folder_problem(c.outfile).empty()) reason = seqio::folder_problem(c.outfile);
    }
    if (report) return report;
    write_failure(io.out, nullptr, failed(failure::report_not_opened, c.outfile));
    io.err << "grovet: the report " << c.outfile << " cannot be written: " << reason << std::endl;
    return nullptr;
}

// The scores and the opt-in outputs of a complete run, staged beside the
// report.
int stage_outputs(const run_configuration& c, run_findings& f, seqio::staged_files& staged, std::ostream& out) {
    score(c, f);
    std::string file, reason;
    if (write_outputs(c, f, staged, file, reason)) return kSuccess;
    write_failure(out, nullptr, failed(failure::output_not_written, file, reason));
    return kFailure;
}

// The report and the outputs renamed into place together; the closing line
// only then, since it says they are written.
int commit_files(const run_configuration& c, const run_findings& f, seqio::staged_files& staged, std::ostream& report,
                 std::ostream& out, int status) {
    // A report that could not be written (a full disk) is not a result.
    std::string file, reason;
    if (!report.flush() || !staged.commit(file, reason)) {
        write_failure(out, nullptr, failed(failure::report_not_written, file.empty() ? c.outfile : file));
        return kFailure;
    }
    if (status == kSuccess && f.closing_line_due) write_finished(out);
    return status;
}

// The report is committed whenever it is whole: after a complete run, and
// after a failure whose lines it holds; a run whose outputs could not be
// written leaves the previous files in place.
int run_with_report(const run_configuration& c, streams& s, seqio::staged_files& staged, const console& io) {
    run_findings findings;
    run_extras extras;
    int status = kSuccess;
    try {
        status = run_phases(c, findings, s, io, extras);
        if (status == kSuccess && outputs_requested(c) && s.report.flush() &&
            stage_outputs(c, findings, staged, s.out) != kSuccess)
            return kFailure;
    } catch (const NEWMAT::BaseException&) {
        // A matrix-library error is a failed run, whatever the library calls it.
        const char* what = NEWMAT::BaseException::what();
        write_failure(s.out, nullptr,
                      failed(failure::matrix_library, std::string(), what ? what : "Matrix library error"));
        return kFailure;
    } catch (const threads_not_started& e) {
        findings.closing_line_due = false;
        status = end_run(s, failed(failure::cannot_analyse, std::string(), e.what()));
    } catch (const std::bad_alloc&) {
        findings.closing_line_due = false;
        status = end_run(s, failed(failure::cannot_analyse, std::string(), "Not enough memory for this alignment"));
    }
    return commit_files(c, findings, staged, s.report, s.out, status);
}

}  // namespace

int run(int argc, const char* const* argv, const console& io, const build_settings& settings) {
    std::ostream& out = io.out;
    run_configuration config = default_configuration(settings);
    start_server_mode(config);
    if (parse_command_line(argc, argv, config, out) != parse_status::ok) return kFailure;
    if (!check_output_folders(config, out)) return kFailure;
    config.command_line = seqio::command_text("grovet", argc, argv);

    if (config.threads > threads_in_effect(config.threads))
        io.err << "Threads: " << config.threads << " asked for, " << threads_in_effect(config.threads)
               << " used, the cores this run may use" << std::endl;
    seqio::staged_files staged;
    std::ofstream direct;
    std::ostream* report = open_report(config, staged, direct, io);
    if (!report) return kFailure;
    streams s{out, *report};
    return run_with_report(config, s, staged, io);
}

namespace {

// -o as the parser needs it, naming no file that is written.
const char* const kReportInMemory = "(report in memory)";

// The words after the program's name as an argument vector, with -o.
std::vector<const char*> argument_vector(const std::vector<std::string>& words, const std::string& report) {
    std::vector<const char*> argv{"grovet"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back("-o");
    argv.push_back(report.c_str());
    argv.push_back(nullptr);
    return argv;
}

// A failure the phases did not return: written as run() writes it, with
// the report as far as it got.
void end_in_process(in_process_run& r, const phase_outcome& o, std::ostream& out, std::ostream* report) {
    write_failure(out, report, o);
    r.end = input_failure(o.why) ? run_end::bad_input : run_end::failed_analysis;
    r.failure = failure_lines(o);
}

// The phases and the scores, with the failures of run() as values.
void run_phases_in_process(in_process_run& r, const alignment_records* records, const console& io) {
    std::ostringstream report;
    streams s{io.out, report};
    auto findings = std::make_shared<run_findings>();
    run_extras extras;
    extras.records = records;
    try {
        const int status = run_phases(r.config, *findings, s, io, extras);
        r.report = report.str();
        if (status != kSuccess) {
            r.end = input_failure(extras.ended.why) ? run_end::bad_input : run_end::failed_analysis;
            r.failure = failure_lines(extras.ended);
            return;
        }
        score(r.config, *findings);
        r.summary = std::make_shared<run_summary>(summarise(r.config, *findings));
        if (findings->closing_line_due) write_finished(io.out);
    } catch (const NEWMAT::BaseException&) {
        const char* what = NEWMAT::BaseException::what();
        end_in_process(r, failed(failure::matrix_library, std::string(), what ? what : "Matrix library error"), io.out,
                       nullptr);
        r.report = report.str();
    } catch (const threads_not_started& e) {
        end_in_process(r, failed(failure::cannot_analyse, std::string(), e.what()), io.out, &report);
        r.report = report.str();
    } catch (const std::bad_alloc&) {
        end_in_process(r, failed(failure::cannot_analyse, std::string(), "Not enough memory for this alignment"),
                       io.out, &report);
        r.report = report.str();
    }
}

}  // namespace

in_process_run run_in_process(const std::vector<std::string>& words, const alignment_records* records,
                              const console& io, const build_settings& settings,
                              const std::vector<std::string>* shown_words) {
    in_process_run r;
    r.words = words;
    r.settings = settings;
    forget_uniform_state();
    seqio::set_aln_form(seqio::AlnForm::detect);
    const std::string report = kReportInMemory;
    const std::vector<const char*> argv = argument_vector(words, report);
    r.config = default_configuration(settings);
    if (parse_command_line(static_cast<int>(argv.size()) - 1, argv.data(), r.config, io.out) != parse_status::ok) {
        r.end = run_end::bad_input;
        return r;
    }
    // The command that repeats the run, without the -o of the parser.
    const std::vector<const char*> shown = shown_words ? argument_vector(*shown_words, report) : argv;
    r.config.command_line = seqio::command_text("grovet", static_cast<int>(shown.size()) - 3, shown.data());
    run_phases_in_process(r, records, io);
    return r;
}

bool write_in_process(const in_process_run& run, const std::vector<std::string>& output_words,
                      const std::string& report_file, std::ostream& out) {
    std::vector<std::string> words = run.words;
    words.insert(words.end(), output_words.begin(), output_words.end());
    const std::string report = report_file.empty() ? std::string(kReportInMemory) : report_file;
    const std::vector<const char*> argv = argument_vector(words, report);
    run_configuration c = default_configuration(run.settings);
    if (parse_command_line(static_cast<int>(argv.size()) - 1, argv.data(), c, out) != parse_status::ok) return false;
    c.command_line = run.config.command_line;
    if (!check_output_folders(c, out)) return false;
    std::string file, reason;
    if (!report_file.empty() && !seqio::write_file_atomically(report_file, run.report, reason)) {
        write_failure(out, nullptr, failed(failure::output_not_written, report_file, reason));
        return false;
    }
    if (!run.summary || write_summary_outputs(c, *run.summary, file, reason)) return true;
    write_failure(out, nullptr, failed(failure::output_not_written, file, reason));
    return false;
}

}  // namespace grovet
