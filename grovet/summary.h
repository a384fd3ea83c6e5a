// What a run found, per input column, per input sequence and per group, in
// the reference sequence's numbering: what the tables, viewer files and the
// page are written from.
#pragma once

#include <string>
#include <vector>

#include "run_configuration.h"
#include "run_findings.h"
#include "separation.h"

namespace grovet {

struct column_row {
    int column = 0;             // input column, 1-based
    char reference_residue = '-';
    long reference_number = 0;  // meaningful when the reference has a residue here
    bool reference_has_residue = false;
    double gap_fraction = 0;    // over all input sequences
    bool analysed = false;      // false: removed as gappy
    bool ranked = false;        // selected in some eligible group
    double average_rank = 0;    // over the eligible groups that selected it
    int groups_in_partition = 0;
    bool complete_partition = false;  // every large basic group covered exactly once
    std::string partition;      // "Cluster_1(rank:3) Cluster_2_3(rank:1)"
    std::vector<int> basic_ranks;     // per basic group, 0: not selected
    bool sdp = false;
    bool conserved = false;
    std::vector<std::string> residues;  // per basic group: "D:41,N:2,-:1"
    std::vector<char> consensus;        // per basic group: the commonest letter
};

struct sequence_row {
    std::string name;
    bool outlier = false;
    std::string group;                // "-" when the run found no groups
    std::string letters;              // aligned, as read: upper case, gaps as written
    std::vector<double> coordinates;  // axes 1..3 that exist
};

struct group_row {
    std::string name;
    double size = 0;
    std::vector<int> members;  // input sequence indices with a membership above 0
};

struct run_summary {
    std::string reference_name;
    int reference_index = 0;
    std::vector<column_row> columns;
    std::vector<sequence_row> sequences;
    std::vector<group_row> groups;  // basic groups
    std::vector<int> sdp_columns;   // in the report's order
    std::string outcome;            // "SDPs predicted", "no stable groups", ...
    std::vector<specificity_scores> specificity;  // per input column, for the basic groups
    specificity_settings specificity_used;
    double axis_percent[3] = {0, 0, 0};  // share of inertia of axes 1..3 (adjusted)
    int axes_available = 0;
};

// The index of the reference sequence among the input sequences (the first
// when no name is given), or -1 when the name is not there.
int find_reference(const run_configuration& c, const loaded_alignment& input);

// Everything the outputs show. `input` is the alignment as read.
run_summary summarise(const run_configuration& c, const run_findings& f, const std::string& outcome);

// The residue at a column of the reference, with its number: "D189", or "-".
std::string reference_label(const column_row& r);

}  // namespace grovet
