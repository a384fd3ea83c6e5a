// Why each removed sequence went: the rules of select_sequences asked again
// for the sequences they removed, in the same order.
#include "purlex.h"

namespace purlex {

namespace {

// The tests run in a fixed order and the first one that applies ends the search, so a sequence
// that breaks several rules is listed under one only. The value is the figure that was compared
// with the limit; when no test applies, the rule, value and earlier fields stay as Removal
// initialises them.
Removal reason(const Alignment& a, const Options& o, int w, int master_count) {
    Removal r;
    r.index = w;
    const unsigned char* row = a.aln[w];
    const float master_identity = identity(a.aln[1], row, a.l);
    if (master_identity < o.min_master_identity) {
        r.rule = "master_identity";
        r.value = master_identity;
        return r;
    }
    // With 60 residues against a master of 80 this gives 75.0, removed if the minimum is 80. A
    // master without residues would divide by zero, so the test is then skipped.
    const double length = master_count > 0 ? 100.0 * residue_count(row, a.l) / master_count : 100.0;
    if (master_count > 0 && o.min_relative_length > length) {
        r.rule = "length";
        r.value = length;
        return r;
    }
    // Every earlier sequence is compared, the master included and whether kept or not; the first
    // one above the limit is reported.
    for (int v = 1; v < w; ++v) {
        const float mutual = identity(a.aln[v], row, a.l);
        if (mutual > o.max_mutual_identity) {
            r.rule = "redundant";
            r.value = mutual;
            r.earlier = v;
            return r;
        }
    }
    return r;
}

}  // namespace

std::vector<Removal> removal_reasons(const Alignment& a, const Options& o, const std::vector<char>& keep) {
    std::vector<Removal> removed;
    // Sequences are numbered from 1, so an empty alignment has no aln[1] to count.
    const int master_count = a.n >= 1 ? residue_count(a.aln[1], a.l) : 0;
    for (int w = 1; w <= a.n; ++w) {
        if (keep[static_cast<std::size_t>(w)]) continue;
        if (w == 1) {
            Removal r;
            r.index = 1;
            r.rule = "master";
            r.value = 100;
            removed.push_back(r);
            continue;
        }
        removed.push_back(reason(a, o, w, master_count));
    }
    return removed;
}

}  // namespace purlex
