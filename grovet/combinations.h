// Basic group records, combinations of groups, and group points.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <newmat/newmat.h>

#include "correspondence.h"
#include "groups.h"
#include "run_configuration.h"

namespace grovet {

// The largest number of basic groups whose combinations are built: 2^K - 1
// groups are placed and every residue type is compared with each of them.
// Measured on a 500-sequence x 300-column family (bench/grovet/
// run_combinations.sh): 24 s and 125 MB at K = 12, 61 s and 317 MB at 14;
// each further group doubles both.
constexpr int kMaximumCombinedGroups = 14;

// The binomial coefficient as a 32-bit integer (0 when k < 0 or k > n).
int i4_choose(int n, int k);

// Unsupervised: the membership matrix (1 where a sequence is in a group),
// the records "Cluster_1".."Cluster_K", the small-group count and the group
// diversity lines. Returns false when there are not two groups of at least
// minimum_group_size: the run then ends with that negative result.
bool build_cluster_records(int K, const std::vector<int>& assignment, double minimum_group_size,
                           NEWMAT::Matrix& membership, std::vector<function_information_structure>& groups,
                           std::vector<std::string>& group_names, std::ostream& out, std::ostream& report);

// Appends one membership column and one record for every combination of two
// or more basic groups, in increasing order of their bit sets; the last is
// the whole family. Nothing is added for a single group.
void add_group_combinations(NEWMAT::Matrix& membership, std::vector<function_information_structure>& groups,
                            classification_mode classification, std::vector<std::string>& group_names);

// Group points by the transition formula that places the residue types: the
// membership-weighted mean of the sequences' standard coordinates, scaled
// like the residue points. Every group must have a non-zero membership sum.
void place_groups(const NEWMAT::Matrix& membership, const std::vector<double>& row_totals, double grand_total,
                  const correspondence_results& analysis, NEWMAT::Matrix& coordinates);

// The verbose "Cluster_Coordinates: " listing: every record but the last.
void write_cluster_coordinates(std::ostream& report, const NEWMAT::Matrix& coordinates,
                               const std::vector<std::string>& group_names);

}  // namespace grovet
