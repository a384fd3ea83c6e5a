// The score of a position: ranks of pair similarities and their correlation
// with the protein similarities over the pairs without a gap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "seqio/residue.h"

namespace pelmic {

// Pair order: the pairs (i, j) of sequences 1..n with i < j, i ascending and
// then j ascending, numbered k = 1 .. n(n-1)/2. Every pair vector uses it,
// 1-based (entry 0 unused). Counts are 64-bit: n(n-1)/2 exceeds 32 bits from
// 92,683 sequences on.
inline long long pair_count(long long n) { return n * (n - 1) / 2; }
inline long long pair_number(long long n, long long i, long long j) {
    return (i - 1) * (2 * n - i) / 2 + (j - i);
}

// Markers that take the place of a coefficient.
constexpr float kNoVariation = -2.0f;  // one side constant over the valid pairs
constexpr float kTooFewPairs = -3.0f;  // ten or fewer valid pairs

// A value per ordered residue-code pair [code of i][code of j], i < j: at one
// position, a pair's similarity depends on these two codes only, so the
// position's values, and their ranks, fit in such a table.
using PairValues = float[seqio::kResidueCodes][seqio::kResidueCodes];
struct PairTable {
    PairValues v;
};

// Rank of a block of `count` equal values that starts at 1-based position
// `first` of a vector sorted into descending order: the mean of its first
// and last positions, in single precision, formed without overflow.
float block_rank(long long first, long long count);

// Ranks of the similarities matrix[code i][code j] of all pairs of one
// position (gap pairs included, with their row-0 / column-0 values), in
// descending order with ties averaged, as a table by code pair. `col` holds
// the codes of sequences 1..n at col[1..n]. Counts the pairs per code pair
// and ranks the at most 441 distinct values: O(21 n), no sort over pairs.
// With `residue_pairs_only`, the pairs with a gap are left out of the
// ranking, so that a gappy position's pairs are ranked among themselves
// (--gaps).
void position_ranks(const unsigned char* col, int n, const PairValues& matrix, PairTable& ranks,
                    bool residue_pairs_only = false);

// Ranks of `count` values values[1..count] (descending, ties averaged, exact
// single-precision equality, -0 equal to 0) into ranks[1..count]. `scratch`
// and `spare` need count + 1 entries each. A radix sort of the values with
// their pair numbers, then one walk over the blocks of equal values.
void rank_descending(const float* values, long long count, float* ranks, std::uint64_t* scratch,
                     std::uint64_t* spare);

// Mean of a pair vector y[1..count], in double precision. A permuted vector
// has the same mean; the correlation sums are taken relative to it.
double pair_mean(const float* y, long long count);

// Work rows of the correlation for n sequences: per residue code, the
// position-side deviation of every sequence, and the gap weights.
inline std::size_t correlation_work_size(int n) {
    return static_cast<std::size_t>(seqio::kResidueCodes + 1) * (static_cast<std::size_t>(n) + 1);
}

// Correlation between x[code i][code j] (the position side) and y[k] (the
// protein side, a pair vector) over the pairs k = (i, j) where neither
// col[i] nor col[j] is 0, in double precision. `y_center` is the mean of the
// whole of y (pair_mean); `work` has correlation_work_size(n) entries.
// Returns kNoVariation when either side is constant over those pairs (or
// there are none), else kTooFewPairs when there are ten or fewer, else the
// coefficient rounded to single precision.
//
// The position side depends only on the code pair, so its mean and spread
// come from the pair counts per code pair, and one pass over the valid pairs
// gathers the protein-side sums.
float correlation(const unsigned char* col, int n, const PairValues& x, const float* y, double y_center,
                  double* work);

}  // namespace pelmic
