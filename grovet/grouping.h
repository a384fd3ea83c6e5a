// Stability-driven k-means: a number of groups counts only when repeated
// runs agree on its partition.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace grovet {

// Evaluates K groups over the n x a coordinates: `repeats` kcluster calls of
// `passes` restarts each. Rejected (unstable = 1) when a call finds its best
// partition in fewer than minimum_found_fraction of the passes, or when two
// consecutive calls disagree on any pair of sequences. When accepted, writes
// the first call's partition renumbered by first appearance, the average
// found count, the index named `index_name` ("CH_Index": between- over
// within-group sums of plain distances) and the F-Fisher value (the same on
// squared distances).
void kmeans_v2_2(int n, int a, double** coordinates, int** mask, int K, const std::string& index_name,
                 int passes, double minimum_found_fraction, int repeats, int& unstable,
                 std::vector<int>& assignment, int& average_found, double& index_value,
                 double& f_fisher);

// Renumbers groups in order of first appearance: the first row is group 0.
void renumber_by_first_appearance(std::vector<int>& assignment);

// The number of k-means restarts: the largest of 10 n, 500 and the -n value.
int kmeans_passes(int n, int iterations_option);

// The largest number of groups searched: n / 4 rounded up, at most 50.
int maximum_groups(int n);

}  // namespace grovet
