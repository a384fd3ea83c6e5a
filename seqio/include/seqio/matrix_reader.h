// Amino-acid matrix loader: raw entries or a Maxhom table.
#pragma once

#include <cstdio>

#include "seqio/residue.h"

namespace seqio {

// 21 x 21 values indexed [row code][column code]; not necessarily symmetric.
struct AaMatrix {
    float v[kResidueCodes][kResidueCodes] = {};
};

// Loads the matrix file at `path`: raw entries, a Maxhom table, or, when
// neither gives a value, an NCBI table (comment lines starting with "#", a
// header row of one-character labels, then a row per label: the label and
// one number per column; used as written, row by column). When `type_report`
// is not null, the type found is reported on it ("AA. MATRIX. Type: Maxhom",
// "... Raw" or "... NCBI"). Ends the program on failure: a file that cannot be
// opened, a Maxhom file without column header (archivinc 100), a Maxhom
// header without a column for one of the 20 residues, an NCBI table with a
// fault of its layout (the message names the line) or without the column or
// the row of a residue, and a file from which no value was read for a pair of
// the 20 residues.
AaMatrix read_aa_mat(const char* path, std::FILE* type_report);

}  // namespace seqio
