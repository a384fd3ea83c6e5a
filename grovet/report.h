// Every line grovet writes about a run: progress on standard output (each
// after a tab) and the report's tagged lines, from what the phases found.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <newmat/newmat.h>

#include "pipeline/correspondence.h"
#include "pipeline/grouping.h"
#include "pipeline/groups.h"
#include "pipeline/sdp.h"
#include "run_configuration.h"

namespace grovet {

struct streams {
    std::ostream& out;
    std::ostream& report;
};

// Sets a stream's precision for a scope and restores it after.
class precision_guard {
public:
    precision_guard(std::ostream& stream, std::streamsize precision)
        : stream_(stream), saved_(stream.precision(precision)) {}
    ~precision_guard() { stream_.precision(saved_); }
    precision_guard(const precision_guard&) = delete;
    precision_guard& operator=(const precision_guard&) = delete;

private:
    std::ostream& stream_;
    std::streamsize saved_;
};

void write_initial_counts(streams& s, int n, int L);

// The outliers, then the sizes left by the cleaning.
void write_cleaning(streams& s, const std::vector<std::string>& outlier_names, int n, int L);

void write_disjunctive_columns(streams& s, int J);

// The verbose "Sequence_Coordinates: " and "Residue_Coordinates: " listings:
// axes 1 to 10, or as many as exist.
void write_coordinate_listing(std::ostream& report, const correspondence_results& r,
                              const std::vector<std::string>& names,
                              const std::vector<std::string>& column_labels);

// The verbose list of R's p-values.
void write_wilcoxon_values(std::ostream& report, const std::vector<double>& p_values);

void write_axes_selected(streams& s, int axes, double informative_percentage);

// Before the k-means work starts, so that the user sees what is running.
void write_fixed_groups_start(streams& s, int K);
void write_search_start(streams& s, int k_max);

void write_no_stable_result(streams& s);

// The lines of the stable result chosen. `search`: found by the search over
// K (its average found count is printed as a real, and the number of groups
// selected is reported), rather than for the -k value.
void write_stable_result(streams& s, const run_configuration& c, const stable_partition& r, int passes,
                         bool search);

// The verbose list of every stable K of the search.
void write_stable_list(std::ostream& report, const run_configuration& c, const std::vector<stable_partition>& stable,
                       int passes);

// The "CL:" lines of a k-means partition.
void write_clustering(std::ostream& report, const std::vector<std::string>& names, const std::vector<int>& assignment);

// The small-group count and the "GD:" section.
void write_group_diversity(streams& s, double minimum_group_size, int small, bool enough);

// The number of functions, the fuzzy notice and the "CL:" lines of the
// supervised groups.
void write_supervised_groups(streams& s, const group_set& groups, const std::vector<std::string>& names);

// The verbose "Cluster_Coordinates: " listing: every record but the last.
void write_cluster_coordinates(std::ostream& report, const NEWMAT::Matrix& coordinates, const group_set& groups);

// The verbose residue lists and selections of every ranked group, then the
// rank table ("-" for positions removed by cleaning).
void write_rank_lists(std::ostream& report, const group_set& groups, int initial_positions,
                      const std::vector<std::string>& column_labels, const rank_tables& tables);

// The "PR:" section and its "RE:" lines.
void write_predictions(streams& s, const group_set& groups, const rank_tables& tables,
                       const std::vector<global_position_structure>& predicted);

// The "CN:" section; true when the closing line is due (there are conserved
// positions).
bool write_conserved_positions(streams& s, const std::vector<int>& conserved, int identity);

// The closing line, printed once every file of the run is in place.
void write_finished(std::ostream& out);

}  // namespace grovet
