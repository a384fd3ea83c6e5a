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

// Kept letters: a reader that must write the sequences out as they came
// (purlex) also codes the six letters that are not among the 20 amino acids,
// B J O U X Z, as kKeptLetterBase + 1 .. + 6. They are not residues: every
// computation treats them as code 0 does. With the high bit set, a residue is
// exactly a code that is positive as a signed byte.
constexpr int kKeptLetterBase = 0x80;
constexpr int kKeptLetters = 6;

// Like aa_index, but B J O U X Z (either case) give kKeptLetterBase + 1 .. + 6.
int aa_index_kept(int ch);

// '.' for 0, the upper-case letter for 1..20 and for the kept letter codes,
// 'X' for any other value.
char aa_letter_kept(int code);

// True for the codes of the 20 amino acids.
inline bool is_residue_code(int code) { return code >= 1 && code < kResidueCodes; }

// True for the codes of the kept letters.
inline bool is_kept_letter_code(int code) { return code > kKeptLetterBase && code <= kKeptLetterBase + kKeptLetters; }

}  // namespace seqio
