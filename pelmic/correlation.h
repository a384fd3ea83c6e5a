// The score of a position: ranks of pair similarities and their correlation
// with the protein similarities over the pairs without a gap.
#pragma once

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
void position_ranks(const unsigned char* col, int n, const PairValues& matrix, PairTable& ranks);

// Ranks of `count` values values[1..count] (descending, ties averaged, exact
// single-precision equality) into ranks[1..count]. `work` needs count + 1
// entries and ends up holding the values sorted.
void rank_descending(const float* values, long long count, float* ranks, float* work);

// Correlation between x[code i][code j] (the position side) and y[k] (the
// protein side, a pair vector) over the pairs k = (i, j) where neither
// col[i] nor col[j] is 0. Means and sums in double precision, in pair order.
// Returns kNoVariation when either side is constant over those pairs (or
// there are none), else kTooFewPairs when there are ten or fewer, else the
// coefficient rounded to single precision.
float correlation(const unsigned char* col, int n, const PairValues& x, const float* y);

}  // namespace pelmic
