// Residue letters to codes and back.
#include "seqio/residue.h"

namespace seqio {

namespace {
// The 20 amino acids, then the other letters a kept sequence may carry.
constexpr char kLetters[] = ".AVLIPFWMGSTCYNQDEKRHBJOUXZ";

struct CodeTable {
    unsigned char code[256] = {};
    constexpr explicit CodeTable(int codes) {
        for (int k = 1; k < codes; ++k) {
            code[static_cast<unsigned char>(kLetters[k])] = static_cast<unsigned char>(k);
            code[static_cast<unsigned char>(kLetters[k] - 'A' + 'a')] = static_cast<unsigned char>(k);
        }
    }
};
constexpr CodeTable kCodes(kResidueCodes);
constexpr CodeTable kKeptCodes(kKeptLetterCodes);
}  // namespace

int aa_index(int ch) { return kCodes.code[static_cast<unsigned char>(ch)]; }

char aa_indexback(int code) {
    return code >= 0 && code < kResidueCodes ? kLetters[code] : 'X';
}

int aa_index_kept(int ch) { return kKeptCodes.code[static_cast<unsigned char>(ch)]; }

char aa_letter_kept(int code) { return code >= 0 && code < kKeptLetterCodes ? kLetters[code] : 'X'; }

char secstr3(int ch) {
    switch (ch) {
        case 'B': case 'b': case 'E': case 'e': return 'E';
        case 'G': case 'g': case 'H': case 'h': case 'I': case 'i': return 'H';
        default: return 'C';
    }
}

}  // namespace seqio
