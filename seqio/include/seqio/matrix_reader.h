// Amino-acid matrix loader: raw entries or a Maxhom table.
#pragma once

#include <cstdio>

#include "seqio/residue.h"

namespace seqio {

// 21 x 21 values indexed [row code][column code]; not necessarily symmetric.
struct AaMatrix {
    float v[kResidueCodes][kResidueCodes] = {};
};

enum class MatrixType { raw, maxhom };

// Loads the matrix file at `path`. When `type_report` is not null, the type
// found is reported on it ("AA. MATRIX. Type: Maxhom" / "... Raw"; nothing
// for an empty raw file). Ends the program on failure: a file that cannot be
// opened, a Maxhom file without column header (archivinc 100), a Maxhom
// header without a column for one of the 20 residues.
AaMatrix read_aa_mat(const char* path, std::FILE* type_report);

}  // namespace seqio
