// Everything a grovet run finds, phase after phase: what the report, the
// standard-output lines and any other output are written from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <newmat/newmat.h>

#include "pipeline/cleaning.h"
#include "pipeline/correspondence.h"
#include "pipeline/disjunctive_coding.h"
#include "pipeline/fasta_loader.h"
#include "pipeline/group_labels.h"
#include "pipeline/grouping.h"
#include "pipeline/groups.h"
#include "pipeline/sdp.h"
#include "scores/logos.h"
#include "scores/scoring.h"
#include "structure/structure.h"
#include "structure/structure_mapping.h"

namespace grovet {

// How a complete run ended: with SDPs, or with one of the negative results.
enum class run_outcome { sdps_predicted, no_sdp_predicted, no_stable_groups, not_enough_group_diversity };

// The k-means search's cost as estimated before it started, from passes
// timed on its own points (see search_cost.h).
struct search_estimate {
    bool made = false;        // a search (or -k clustering) was estimated
    double cpu_seconds = 0;   // CPU time of all its threads
    double wall_seconds = 0;  // wall-clock time
    int threads = 0;          // threads it runs on
};

struct run_findings {
    loaded_alignment alignment;              // cleaned in place, then released by the coding;
                                             // its letters stay as read
    std::vector<std::string> input_names;    // every sequence as read
    std::vector<int> kept;                   // input index of each sequence after cleaning
    int reference = 0;                       // input index of the reference sequence
    int removed_first_reference = -1;        // without --ref: the first sequence, when the cleaning
                                             // removed it and `reference` became the first kept one
    int initial_positions = 0;
    std::vector<std::string> outlier_names;
    std::vector<double> outlier_identity;    // each outlier's best identity with any other
    outlier_share outliers_removed;          // what the outlier removal took, in numbers
    group_labels labels;                     // --groups: each input sequence's group, -1 for none
    disjunctive_table table;
    correspondence_results analysis;
    std::vector<double> p_values;            // R's Wilcoxon tests (unsupervised, no -x)
    int axes = 0;                            // selected axes (unsupervised)
    bool seeded = false;                     // the generator was seeded for the search
    unsigned seed = 0;                       // with this number
    int passes = 0;                          // k-means restarts per call
    search_estimate estimate;                // the search's cost, before it started
    std::vector<stable_partition> stable;    // every stable K of the search
    stable_partition chosen;                 // the partition kept (unsupervised)
    group_set groups;
    int small_groups = 0;                    // basic groups below the minimum size
    NEWMAT::Matrix cluster_coordinates;      // group points, records x retained axes
    rank_tables tables;
    std::vector<global_position_structure> predicted;
    run_outcome outcome = run_outcome::sdps_predicted;
    bool closing_line_due = false;           // "Program finished OK", once every file is in place
    std::shared_ptr<const loaded_structure> structure;  // --structure, read before the analysis
    structure_mapping mapping;                           // its residues per input column
    column_scores scores;                    // the scoring phase: specificity over weighted sequences
    structure_scores scores_on_structure;    // ... and on the structure of --structure
    std::vector<column_logo> logos;          // ... and the groups' logos at its SDPs and top columns
};

}  // namespace grovet
