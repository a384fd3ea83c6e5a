// The residue range that a sequence's name carries at the end of its first
// word, "/start-end", as Pfam, HH-suite and UniProt write it
// ("CDC15_YEAST/25-272"): the sequence's own number of its first residue.
#pragma once

#include <string>

namespace seqio {

struct NameRange {
    bool present = false;
    std::string id;  // the first word without its range (the whole first word when there is none)
    long start = 1;  // meaningful when present
    long end = 0;
};

// The range of a name's first word (after leading blanks): "/start-end" in
// digits, 1 <= start <= end <= 2147483647. Anything else is no range, the
// way Jalview reads FASTA names, so that both number a residue alike.
NameRange name_range(const std::string& name);

}  // namespace seqio
