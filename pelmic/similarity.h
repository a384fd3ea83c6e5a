// Protein similarities: derived from the alignment or imported from a file,
// as a matrix and as a pair vector; gap percentages; diagnostic listings.
#pragma once

#include <cstddef>
#include <cstdio>

#include "correlation.h"

namespace pelmic {

// Column-wise copy of the alignment, so that a position's codes are
// contiguous: column p (1..l) holds the code of sequence j at [j], j = 1..n.
struct Columns {
    int n = 0;
    int l = 0;
    unsigned char* codes = nullptr;  // l blocks of n + 1 bytes
    const unsigned char* column(int p) const {
        return codes + static_cast<std::size_t>(p - 1) * (static_cast<std::size_t>(n) + 1);
    }
};

// Fills `cols` (sized n, l, codes allocated) from the rows aln[1..n][1..l].
void fill_columns(unsigned char* const* aln, Columns& cols);

// Percentage of sequences with code 0 in a column, single precision.
float gap_percentage(const unsigned char* col, int n);

// A position is scored when fewer than `limit` % of its sequences have a
// gap: 10 % classically, --gaps PERCENT otherwise.
constexpr float kClassicGapLimit = 10.0f;
inline bool is_scored(float gap_pct, float limit = kClassicGapLimit) { return gap_pct < limit; }

// The alignment-derived protein similarity of every pair i < j: the sum over
// positions, in position order and in single precision, of
// matrix[code of i][code of j], divided by the number of positions where both
// have a residue; 0 when the sum or that number is 0. Written to
// identities[i][j] and [j][i]. `sum` and `shared` are work rows of n + 1
// entries. Shows "\rProtein sim. matrix (i/n)...  " on `progress` per row.
void protein_similarity(unsigned char* const* aln, const Columns& cols, const PairValues& matrix,
                        float* const* identities, float* sum, int* shared, std::FILE* progress);

// The first pair i < j whose similarity is not a finite number, or false.
bool find_non_finite(int n, float* const* identities, int& i, int& j);

// Imports the protein similarities from a file of lines "i<TAB>j<TAB>value",
// replacing every pair. Returns 0, or after a message on `messages`:
// 1 file not readable, 2 line without a tab, 3 line without a second tab,
// 4 sequence number outside 1..n, 5 pairs left without a value (each listed
// as "(i,j) "), 6 a value that is not a finite single-precision number.
int read_sim_mat(const char* path, int n, float* const* identities, std::FILE* messages);

// The pair vector of the matrix: pairs[k] = identities[i][j], k = 1..P.
void pair_vector(int n, float* const* identities, float* pairs);

// Diagnostic listings 1 (similarities), 2 (first half of the sequences as one
// class) and 5 (the alignment).
void list_similarities(std::FILE* out, int n, float* const* identities);
void list_two_class(std::FILE* out, int n);
void list_alignment(std::FILE* out, int n, int l, unsigned char* const* aln);

}  // namespace pelmic
