// Removal of gappy columns and of outlier sequences.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pipeline/fasta_loader.h"

namespace grovet {

// Removes the columns whose share of '#' exceeds `gap_threshold` (a
// fraction), with their labels; L becomes the number kept. With no sequence
// there is no share to judge and nothing is removed.
void removing_gappy_columns(alignment_table& alignment, double gap_threshold,
                            std::vector<std::string>& labels, int n, int& L, int& removed);

// Removes the sequences whose identity with every other sequence is below
// `identity_threshold` (a fraction). Identity counts the columns where both
// have a residue; a pair with no such column never counts as below. All are
// judged before any is removed; names of the removed move to `outlier_names`.
// `kept`, when given, receives the 0-based indices of the rows kept;
// `progress`, when given, hears how many sequences of how many have been
// judged; `outlier_identity`, when given, receives each removed sequence's
// best identity with any other (a fraction; every pair of an outlier is
// compared), in the order of `outlier_names`. Returns the pairs compared.
long long removing_outliers(alignment_table& alignment, double identity_threshold, int& n, int L,
                            int& outliers, std::vector<std::string>& names,
                            std::vector<std::string>& outlier_names, std::vector<int>* kept = nullptr,
                            const std::function<void(double, double)>& progress = nullptr,
                            std::vector<double>* outlier_identity = nullptr);

// The largest -s (a whole percentage) at which the cleaning would keep at
// least `share` of `sequences`, `kept` of them kept now and the others with
// the best identities `outlier_identity`; the sequences it keeps at that
// -s in `kept_then`.
int largest_keeping_threshold(const std::vector<double>& outlier_identity, int kept, int sequences, double share,
                              int& kept_then);

// What the outlier removal took, when it took at least a tenth of the
// sequences: said on standard error and in the outputs' "#" lines.
struct outlier_share {
    bool notable = false;     // at least 10 % of the sequences removed
    int removed = 0;
    int sequences = 0;
    int threshold = 0;        // -s, percent
    bool suggested = false;   // a lower -s keeps 90 %: ...
    int keeping_threshold = 0;  // ... the largest such -s ...
    int kept_then = 0;          // ... and the sequences it keeps
};

outlier_share share_of_outliers(const std::vector<double>& outlier_identity, int kept, double identity_threshold);

// The input columns that the cleaning kept, 0-based, from their labels.
std::vector<int> kept_columns(const std::vector<std::string>& labels);

}  // namespace grovet
