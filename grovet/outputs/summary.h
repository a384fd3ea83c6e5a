// What a run found, per input column, per input sequence and per group, in
// the reference sequence's numbering: the one source that the tables,
// viewer files and the page are written from. Values stay typed here; only
// the writers turn them into text.
#pragma once

#include <string>
#include <vector>

#include "run_configuration.h"
#include "run_findings.h"
#include "scores/logos.h"
#include "scores/scoring.h"

namespace grovet {

struct residue_count {
    char letter = '-';  // an upper-case residue, or '-' for a gap or any other character
    int count = 0;
};

// A group record (basic group or combination) that selected a column, and
// the rank it gave it.
struct partition_entry {
    int record = 0;  // index into run_summary::record_names
    double rank = 0;
};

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
    std::vector<partition_entry> partition;  // in record order
    std::vector<int> basic_ranks;     // per basic group, 0: not selected
    bool sdp = false;
    bool conserved = false;
    std::vector<std::vector<residue_count>> residues;  // per basic group: commonest first, then by letter
    std::vector<char> consensus;      // per basic group: the commonest residue letter
};

struct sequence_row {
    std::string name;
    bool outlier = false;
    int group = -1;                   // basic group of largest membership (the first on ties); -1: none
    std::vector<double> membership;   // per basic group; empty for an outlier or a run without groups
    std::string letters;              // aligned, as read: upper case, gaps as written
    std::vector<double> coordinates;  // axes 1..3 that exist
};

struct group_row {
    std::string name;
    double size = 0;
    std::vector<int> members;  // input sequence indices with a membership above 0
};

// The counts of the run as a whole.
struct run_counts {
    std::size_t sequences = 0;  // as read
    std::size_t outliers = 0;
    int columns = 0;            // as read
    int kept_columns = 0;       // after the gappy ones were removed
    int axes = 0;               // retained by the analysis
    int selected_axes = 0;      // chosen by the axis test; 0 when none was run
};

// Where the reference's numbers come from.
enum class numbering_source { first_residue_one, ref_start_option, name_range };

struct run_summary {
    std::string reference_name;
    int reference_index = 0;
    long reference_start = 1;                // the number of its first residue ...
    numbering_source numbering = numbering_source::first_residue_one;  // ... and why
    std::string removed_first;               // without --ref: the first sequence, when the cleaning
                                             // removed it and the reference moved on; else empty
    run_outcome outcome = run_outcome::sdps_predicted;
    run_counts counts;
    std::vector<std::string> outlier_names;  // as the cleaning removed them
    outlier_share outliers_removed;          // their number, when notable
    search_estimate estimate;                // the search's cost, estimated before it started
    bool seeded = false;                     // the search's generator was seeded ...
    unsigned seed = 0;                       // ... with this number
    std::vector<column_row> columns;
    std::vector<sequence_row> sequences;
    std::vector<group_row> groups;           // basic groups
    int ungrouped = 0;                       // --groups: kept sequences of no group (NA)
    std::vector<std::string> record_names;   // every group record: basic groups, then combinations
    std::vector<int> sdp_columns;            // in the report's order
    std::vector<specificity_scores> specificity;  // per input column, for the basic groups
    specificity_settings specificity_used;
    weight_settings weights_used;                 // the sequence weights of the scores
    std::vector<double> effective_sizes;          // per basic group: the sum of its weights ...
    std::vector<int> scored_sizes;                // ... over this many sequences (their largest membership)
    int shuffled_rows = 0;                        // the sequences the shuffles moved ...
    int shuffled_units = 0;                       // ... as this many identity clusters within groups
    double least_p_value = 1;                     // the least P-value the shuffles can give with them
    double axis_percent[3] = {0, 0, 0};  // share of inertia of axes 1..3 (adjusted)
    int axes_available = 0;
    structure_scores structure;          // --structure: each column's residue and distances
    std::vector<column_logo> logos;      // --structure: the groups' logos at the SDPs and top columns
};

// Everything the outputs show.
run_summary summarise(const run_configuration& c, const run_findings& f);

}  // namespace grovet
