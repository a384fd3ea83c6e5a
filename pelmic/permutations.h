// Random alignments: the seed, the permutations of the sequences, the
// random scores and the significance of the real scores.
#pragma once

#include <cstdio>
#include <string>

#include "correlation.h"

namespace pelmic {

// Largest value of the platform's rand(); the draws below are defined on it.
constexpr long long kRandMax = 2147483647LL;

// The seed carried by a line of `date` output: the characters at offsets 15
// and 18 (the units digits of the minute and the second) read as a decimal
// number; characters beyond the line count as absent.
int seed_from_date_line(const char* line);

// Seeds srand from the first line of the `date` command read through a pipe
// (its standard error discarded), and stores the seed in `seed` when not
// null. Returns 0, -1 when the command cannot be started, -2 when it prints
// nothing.
int setsrand(int* seed = nullptr);

// Draws one permutation of 1..n into perm[1..n] from rand(): each entry takes
// the k-th of the m numbers left, k = 1 + floor(m * R / kRandMax) (m when
// R = kRandMax). `pool` needs n + 1 entries.
void draw_permutation(int n, int* pool, int* perm);

// Diagnostic listing 3: the permutations sufix[1..count], each of n entries.
void list_permutations(std::FILE* out, int count, int n, int* const* sufix);

// First pair number of each row: row_base[a] + b is the number of the pair
// (a, b), a < b. `row_base` needs n + 1 entries.
void pair_row_bases(int n, long long* row_base);

// The pair vector y of the sequences taken in the order perm: out[k] for
// pair k = (i, j) is y of the pair {perm[i], perm[j]}. Since a permutation
// maps pairs onto pairs, the result is a rearrangement of y, and when y holds
// ranks they are the ranks of the permuted values. Returns the number of
// pairs written.
long long permute_pairs(int n, const int* perm, const long long* row_base, const float* y,
                        float* out);

// (x - mean) / standard deviation (m - 1 in the denominator) of values[0..m-1],
// in double precision.
double fzscore(float x, const float* values, long long m);

// Fraction of values[0..m-1] that are greater than or equal to x.
double fpval(float x, const float* values, long long m);

// The four significance columns of a result line, each text starting with a
// blank: Z-score and P-value against the position's own background, then
// against the global one. A marker score gets "        []" and 2.
// For the table, also the P-value (b + 1) / (m + 1) of the b shuffles of
// the position, out of m, that score at least as high: never 0.
struct Significance {
    std::string z_pos, p_pos, z_glob, p_glob;
    double p_value = 1.0;
};
Significance significance(float score, const float* position_bg, long long n_position,
                          const float* global_bg, long long n_global);

}  // namespace pelmic
