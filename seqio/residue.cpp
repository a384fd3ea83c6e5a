// Residue letters to codes and back.
#include "seqio/residue.h"

namespace seqio {

namespace {
constexpr char kLetters[] = ".AVLIPFWMGSTCYNQDEKRH";

struct CodeTable {
    unsigned char code[256] = {};
    constexpr CodeTable() {
        for (int k = 1; k < kResidueCodes; ++k) {
            code[static_cast<unsigned char>(kLetters[k])] = static_cast<unsigned char>(k);
            code[static_cast<unsigned char>(kLetters[k] - 'A' + 'a')] = static_cast<unsigned char>(k);
        }
    }
};
constexpr CodeTable kCodes;
}  // namespace

int aa_index(int ch) { return kCodes.code[static_cast<unsigned char>(ch)]; }

char aa_indexback(int code) {
    return code >= 0 && code < kResidueCodes ? kLetters[code] : 'X';
}

char secstr3(int ch) {
    switch (ch) {
        case 'B': case 'b': case 'E': case 'e': return 'E';
        case 'G': case 'g': case 'H': case 'h': case 'I': case 'i': return 'H';
        default: return 'C';
    }
}

}  // namespace seqio
