// The scoring phase: what the outputs show beyond the report, computed once
// the SDP decision is made. Sequence weights, the specificity scores of
// every column with their label shuffles and q-values, and on a structure
// the residues' distances and the clustering tests.
#pragma once

#include <string>
#include <vector>

#include "scores/group_separation.h"
#include "scores/structure_scores.h"
#include "scores/weights.h"

namespace grovet {

struct column_scores {
    weight_settings weights_used;              // the sequence weights of the scores
    std::vector<double> effective_sizes;       // per basic group: the sum of its weights ...
    std::vector<int> scored_sizes;             // ... over this many sequences (their largest membership)
    specificity_settings specificity_used;
    std::vector<specificity_scores> specificity;  // per input column; empty below two groups
    int shuffled_rows = 0;                     // the sequences the shuffles moved ...
    int shuffled_units = 0;                    // ... as this many units (identity clusters within groups)
    double least_p_value = 1;                  // the least P-value those units let the shuffles give
    std::vector<double> row_weights;           // per input row; 0 outside the groups
};

// The scores of every column of `letters` (the input rows as read) for the
// `groups` basic groups of `group_of` (per row, -1: left out), the weights
// counted over `columns` (0-based, the analysed ones). Below two groups
// nothing is scored, and the settings stay at their defaults, as the
// outputs show them.
column_scores score_columns(const std::vector<std::string>& letters, const std::vector<int>& group_of,
                            const std::vector<int>& columns, int groups, const weight_settings& weights,
                            const specificity_settings& specificity);

}  // namespace grovet
