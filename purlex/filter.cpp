// Removal rules. Identities are computed on demand, never stored: the rules
// need each pair at most once, and most pairs not at all.
#include <cstddef>
#include <cstdint>

#include "purlex.h"
#include "seqio/aln_reader.h"
#include "seqio/residue.h"

namespace purlex {

namespace {

struct PairCounts {
    std::uint32_t same = 0;  // positions where both have the same residue
    std::uint32_t both = 0;  // positions where both have a residue
};

// A residue: codes 1..20, positive as signed bytes; code 0 (gap) and the
// kept letter codes, which have the high bit set, are not.
inline unsigned char is_residue(unsigned char code) { return static_cast<signed char>(code) > 0; }

// Rows are zero-padded to whole 64-byte blocks, and only residues add to the
// counts, so whole blocks are compared. Byte counters cannot overflow within
// one block; the compiler turns the block loop into vector compares.
__attribute__((target_clones("avx2", "default")))
PairCounts count_pair(const unsigned char* a, const unsigned char* b, std::size_t bytes) {
    PairCounts c;
    for (std::size_t start = 0; start < bytes; start += 64) {
        unsigned char same = 0, both = 0;
        for (std::size_t i = start; i < start + 64; ++i) {
            unsigned char x = a[i], y = b[i];
            unsigned char present = static_cast<unsigned char>(is_residue(x) & is_residue(y));
            both = static_cast<unsigned char>(both + present);
            same = static_cast<unsigned char>(same + (present & (x == y)));
        }
        c.same += same;
        c.both += both;
    }
    return c;
}

float percentage(std::uint32_t part, std::uint32_t whole) {
    if (part == 0 || whole == 0) return 0.0f;
    return static_cast<float>(100.0 * part / whole);
}

}  // namespace

float identity(const unsigned char* a, const unsigned char* b, int l) {
    PairCounts c = count_pair(a, b, seqio::aln_row_bytes(l));
    return percentage(c.same, c.both);
}

int residue_count(const unsigned char* row, int l) {
    int count = 0;
    for (int w = 1; w <= l; ++w) count += seqio::is_residue_code(row[w]);
    return count;
}

// Sequence w (2..n) goes when its identity with the master is below M, when
// it is shorter than F % of the master, or when its identity with any earlier
// sequence, removed or not, is above R. The last rule needs no pair once w is
// gone, and no pair at all when R is 100 or more (identities never exceed 100).
std::vector<char> select_sequences(const Alignment& a, const Options& o) {
    std::vector<char> keep(static_cast<std::size_t>(a.n) + 1, 1);
    const unsigned char* master = a.aln[1];
    int master_count = a.n >= 1 ? residue_count(master, a.l) : 0;
    bool check_mutual = o.max_mutual_identity < 100.0f;
    for (int w = 2; w <= a.n; ++w) {
        const unsigned char* row = a.aln[w];
        bool gone = identity(master, row, a.l) < o.min_master_identity;
        if (!gone && master_count > 0)
            gone = o.min_relative_length > 100.0 * residue_count(row, a.l) / master_count;
        for (int v = 1; !gone && check_mutual && v < w; ++v)
            gone = identity(a.aln[v], row, a.l) > o.max_mutual_identity;
        keep[static_cast<std::size_t>(w)] = !gone;
    }
    if (o.skip_master && a.n >= 1) keep[1] = 0;
    return keep;
}

}  // namespace purlex
