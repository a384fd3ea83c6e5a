// Names that more than one record carries. Names cut at the first blank
// (as Stockholm, A3M and Clustal have them) make these likelier, and a
// program that looks sequences up by name would take the first of them.
#pragma once

#include <string>
#include <vector>

namespace seqio {

struct DuplicateName {
    std::string name;
    int records = 0;
};

// The names carried by more than one of names[first..], in the order of
// their first record.
std::vector<DuplicateName> duplicate_names(const std::vector<std::string>& names, std::size_t first = 0);

// One warning line per duplicated name on the warning stream:
// "** Warning: The name NAME is carried by K records."
void warn_duplicate_names(const std::vector<std::string>& names, std::size_t first);

}  // namespace seqio
