// Group records: one per basic group, then one per combination of groups;
// the index of a record is the index of its membership column.
#pragma once

#include <string>
#include <vector>

namespace grovet {

// One residue type (a disjunctive column) attached to a group.
struct position_aa_distance {
    double distance = 0;   // to the group's point
    int rank = 0;          // dense rank within the group, from 1
    int position = 0;      // input column number, 1-based
    std::string symbol;    // residue letter or "#"
};

struct function_information_structure {
    std::string name;               // function name, "Cluster_<g>" or a combined name
    std::vector<int> basic_groups;  // 1-based, ascending; a basic group lists itself
    int size = 0;                   // membership-column sum, truncated towards zero
    std::vector<position_aa_distance> residues;  // in order of attachment
    std::vector<position_aa_distance> sorted;    // by distance, ranked
    std::vector<int> selected_positions;
    std::vector<int> selected_ranks;             // densely renumbered from 1
    int selected_count = 0;
};

}  // namespace grovet
