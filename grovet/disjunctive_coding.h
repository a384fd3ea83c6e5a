// Complete disjunctive coding of the cleaned alignment.
#pragma once

#include <string>
#include <vector>

#include <newmat/newmat.h>

#include "fasta_loader.h"

namespace grovet {

// The residue alphabet of the coding, in column order within a position.
inline constexpr const char* kDisjunctiveAlphabet = "ARNDCQEGHILKMFPSTWYV#";

// The complete disjunctive table Z (n x J, 0/1) has exactly one 1 per row
// and position, so it is kept in that form only (column_of below); every
// product with it is a sum over positions.
struct disjunctive_table {
    std::vector<std::string> labels;        // "57/K": input column number, "/", symbol
    std::vector<double> counts;             // c_j, column sums of Z
    std::vector<double> row_totals;         // r_i, all equal to L
    double grand_total = 0;                 // N = n x L
    std::vector<int> conserved;             // input column numbers, in order
    // column_of[i * L + k]: the 0-based column of Z holding the 1 of
    // sequence i (0-based) at position k (0-based).
    std::vector<int> column_of;
    int n = 0;
    int L = 0;
    int J = 0;
};

// Codes the alignment (released on return) into `table`. A position is
// conserved when one symbol, the gap symbol included, occurs more than
// ceil(p n / 100) times.
void disjunctive_coding(disjunctive_table& table, alignment_table& alignment,
                        const std::vector<std::string>& labels, int n, int L,
                        int conserved_percentage);

// Z as a dense matrix, for checks against the dense formulas.
NEWMAT::Matrix dense_disjunctive_table(const disjunctive_table& table);

}  // namespace grovet
