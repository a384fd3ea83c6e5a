// Residue codes: 0 for a gap or any non-amino-acid character, 1..20 for
// A V L I P F W M G S T C Y N Q D E K R H, in that order.
#pragma once

namespace seqio {

constexpr int kResidueCodes = 21;

// Upper-cases `ch` and returns its code; anything outside the 20 letters gives 0.
int aa_index(int ch);

// '.' for 0, the letter for 1..20, 'X' for any other value.
char aa_indexback(int code);

// Three-state secondary structure: B, E -> 'E'; G, H, I -> 'H'; anything else -> 'C'.
char secstr3(int ch);

}  // namespace seqio
