// Positional entropy: the Shannon entropy, in bits, of the residues of a column.
#pragma once

namespace pelmic {

// Entropy column value of positions that get none.
constexpr float kNoEntropy = -1.0f;

// Base-2 logarithm of a single-precision value, as log10(x) / log10(2).
float log2_single(float x);

// Entropy of the codes col[1..n], accumulated in single precision over the
// residue codes 1..20 in order; kNoEntropy when the column has no residue or
// more than one gap (code 0) per ten residues.
// With `any_gaps` (--gaps), the entropy of the residues whatever the gaps.
float calc_entrop(const unsigned char* col, int n, bool any_gaps = false);

}  // namespace pelmic
