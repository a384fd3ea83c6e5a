// Complete disjunctive coding of the cleaned alignment.
#pragma once

#include <string>
#include <vector>

#include <newmat/newmat.h>

#include "fasta_loader.h"

namespace grovet {

// The residue alphabet of the coding, in column order within a position.
inline constexpr const char* kDisjunctiveAlphabet = "ARNDCQEGHILKMFPSTWYV#";

struct disjunctive_table {
    NEWMAT::Matrix Z;                       // n x J, 0/1
    std::vector<std::string> labels;        // "57/K": input column number, "/", symbol
    std::vector<double> counts;             // c_j, column sums of Z
    std::vector<double> row_totals;         // r_i, all equal to L
    double grand_total = 0;                 // N = n x L
    std::vector<int> conserved;             // input column numbers, in order
    // Z is 0/1 with exactly one 1 per row and position, so it is also kept as
    // that column: column_of[i * L + k] is the 0-based column of sequence i
    // (0-based) at position k (0-based). The analysis works on this form.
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

}  // namespace grovet
