// Alignment cleaning: gappy columns and outliers.
#include "pipeline/cleaning.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

namespace grovet {

namespace {

struct pair_counts {
    long common = 0;     // columns where neither holds '#'
    long identical = 0;  // among those, columns with the same residue
};

pair_counts compare_rows(const std::string& a, const std::string& b) {
    pair_counts c;
    const std::size_t n = a.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Branch-free: this loop runs N^2/2 times over every column.
        int both = static_cast<int>(a[k] != '#') & static_cast<int>(b[k] != '#');
        c.common += both;
        c.identical += both & static_cast<int>(a[k] == b[k]);
    }
    return c;
}

}  // namespace

void removing_gappy_columns(alignment_table& alignment, double gap_threshold,
                            std::vector<std::string>& labels, int n, int& L, int& removed) {
    removed = 0;
    if (n == 0) return;
    std::vector<char> keep(static_cast<std::size_t>(L));
    for (int k = 0; k < L; ++k) {
        int gaps = 0;
        for (const std::string& row : alignment) gaps += row[k] == '#';
        keep[k] = !(static_cast<double>(gaps) / n > gap_threshold);
        removed += !keep[k];
    }
    if (removed == 0) return;
    for (std::string& row : alignment) {
        std::string kept;
        kept.reserve(static_cast<std::size_t>(L - removed));
        for (int k = 0; k < L; ++k)
            if (keep[k]) kept += row[k];
        row.swap(kept);
    }
    std::vector<std::string> kept_labels;
    for (int k = 0; k < L; ++k)
        if (keep[k]) kept_labels.push_back(labels[k]);
    labels.swap(kept_labels);
    L -= removed;
}

// A sequence stays when some other sequence is a witness for it: at or
// above the threshold, or sharing no residue-bearing column. Each pair is
// compared once and counts for both; a pair whose two sequences are both
// settled is not compared, so a family where every sequence has a close
// relative costs about n comparisons, not n^2 / 2. The identity matrix
// itself is never needed.
long long removing_outliers(alignment_table& alignment, double identity_threshold, int& n, int /*L*/,
                            int& outliers, std::vector<std::string>& names,
                            std::vector<std::string>& outlier_names, std::vector<int>* kept,
                            const std::function<void(double, double)>& progress,
                            std::vector<double>* outlier_identity) {
    // An outlier has this many witnesses. A sequence's identity with itself
    // is 1, below the threshold only when that is above 1, which the command
    // line never allows: then it takes the place of one of the others.
    const int outlier_witnesses = 1.0 < identity_threshold ? 1 : 0;
    std::vector<int> witnesses(static_cast<std::size_t>(n), 0);
    std::vector<double> best(outlier_identity ? static_cast<std::size_t>(n) : 0, 0.0);
    const auto settled = [&](int i) { return witnesses[i] > outlier_witnesses; };
    long long compared = 0;
    for (int i = 0; i < n; ++i) {
        if (progress) progress(i, n);
        for (int j = i + 1; j < n; ++j) {
            if (settled(i) && settled(j)) continue;
            ++compared;
            pair_counts c = compare_rows(alignment[i], alignment[j]);
            if (outlier_identity && c.common > 0) {
                const double identity = static_cast<double>(c.identical) / c.common;
                best[i] = std::max(best[i], identity);
                best[j] = std::max(best[j], identity);
            }
            if (c.common == 0 || !(static_cast<double>(c.identical) / c.common < identity_threshold)) {
                ++witnesses[i];
                ++witnesses[j];
            }
        }
    }
    alignment_table kept_rows;
    std::vector<std::string> kept_names;
    outliers = 0;
    for (int i = 0; i < n; ++i) {
        if (witnesses[i] == outlier_witnesses) {
            outlier_names.push_back(names[i]);
            if (outlier_identity) outlier_identity->push_back(best[i]);
            ++outliers;
        } else {
            kept_rows.push_back(std::move(alignment[i]));
            kept_names.push_back(std::move(names[i]));
            if (kept) kept->push_back(i);
        }
    }
    alignment.swap(kept_rows);
    names.swap(kept_names);
    n -= outliers;
    return compared;
}

int largest_keeping_threshold(const std::vector<double>& outlier_identity, int kept, int sequences, double share,
                              int& kept_then) {
    std::vector<double> best = outlier_identity;
    std::sort(best.begin(), best.end(), std::greater<double>());
    const int wanted = static_cast<int>(std::ceil(share * sequences - 1e-9));
    const int back = std::min(std::max(wanted - kept, 0), static_cast<int>(best.size()));
    if (back == 0) {
        kept_then = kept;
        return 100;
    }
    const double needed = best[static_cast<std::size_t>(back) - 1];
    // As the command line reads -s: a sequence stays unless below s / 100.
    int s = static_cast<int>(std::floor(100 * needed + 1e-9));
    while (s > 0 && needed < s / 100.0) --s;
    kept_then = kept;
    for (double b : best) kept_then += !(b < s / 100.0);
    return s;
}

outlier_share share_of_outliers(const std::vector<double>& outlier_identity, int kept, double identity_threshold) {
    outlier_share o;
    o.removed = static_cast<int>(outlier_identity.size());
    o.sequences = kept + o.removed;
    o.threshold = static_cast<int>(std::lround(100 * identity_threshold));
    // A lone sequence is its own outlier at any -s: nothing to suggest.
    o.notable = o.sequences > 1 && 10 * o.removed >= o.sequences;
    if (!o.notable) return o;
    o.keeping_threshold = largest_keeping_threshold(outlier_identity, kept, o.sequences, 0.9, o.kept_then);
    o.suggested = o.keeping_threshold < o.threshold;
    return o;
}

std::vector<int> kept_columns(const std::vector<std::string>& labels) {
    std::vector<int> kept;
    for (const std::string& label : labels) kept.push_back(std::stoi(label) - 1);
    return kept;
}

}  // namespace grovet
