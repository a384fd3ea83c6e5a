// Multiple correspondence analysis of the disjunctive table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <newmat/newmat.h>

#include "disjunctive_coding.h"

namespace grovet {

// Every per-axis result keeps its axes in ascending order of inertia: the
// last column (or diagonal entry) is axis 1, the one before it axis 2.
struct correspondence_results {
    int m = 0;                               // retained axes
    NEWMAT::DiagonalMatrix retained;         // lambda_k
    NEWMAT::DiagonalMatrix adjusted;         // lambda*_k, Benzecri-adjusted
    NEWMAT::Matrix V;                        // n x m singular vectors, kept on the sequences
                                             // route only (see sequence_vector)
    NEWMAT::Matrix T;                        // J x m retained column eigenvectors, on the
                                             // columns route, whose V is computed row by row
    NEWMAT::Matrix X;                        // n x m sequence coordinates
    NEWMAT::Matrix W;                        // J x m residue coordinates
    // Derived from the inertias (when m > 0).
    NEWMAT::DiagonalMatrix inverse_singular;   // 1 / sqrt(lambda_k)
    NEWMAT::DiagonalMatrix adjusted_scale;     // sqrt(lambda*_k)
    NEWMAT::DiagonalMatrix cumulative_shares;  // C_k; C_m is axis 1's share alone
};

// The analysis: eigen-decomposition of the smaller cross-product of the
// standardised table, retained axes counted from the top, Benzecri
// adjustment, coordinates X and W, and the derived axis factors. Needs
// n >= 2 and L >= 2; m may come out 0.
void eigen_descomposition(correspondence_results& out, const disjunctive_table& table);

// Hears the analysis advance: the stage under way, and how much of it is
// done of how much (0 of 0 when the stage cannot tell).
using analysis_progress = std::function<void(const std::string& stage, double done, double total)>;
void eigen_descomposition(correspondence_results& out, const disjunctive_table& table,
                          const analysis_progress& progress);

// Storage the analysis of `table` holds at its peak, in bytes: some 16 bytes
// per cell of the min(n, J) square (LAPACK's copy and eigenvectors, then
// those and newmat's copy of them), the coordinate matrices X and W with the
// retained eigenvectors (V on the sequences route, T on the columns route),
// and the table itself.
double analysis_bytes(const disjunctive_table& table);

// Largest min(n, J) the analysis takes: newmat counts a matrix's elements in
// an int, and the square of a larger side does not fit one.
inline constexpr int kMaximumAnalysisSide = 46340;

// The two routes of the analysis: the n x n cross-product (taken when
// n <= J) or the J x J one. Both give the same results up to the sign of each
// axis; exposed so that the agreement can be checked.
enum class cross_product_route { sequences, columns };
void eigen_descomposition(correspondence_results& out, const disjunctive_table& table,
                          cross_product_route route, const analysis_progress& progress = nullptr);

// Row i of V into `row` (m values): read from V on the sequences route; on
// the columns route computed from T and the table, so that no n x m matrix
// besides X is held (V = B T diag(1 / sqrt(lambda))).
void sequence_vector(const correspondence_results& r, const disjunctive_table& table, int i, double* row);

// The inverse singular values, adjusted scale and cumulative shares.
void derive_axis_factors(correspondence_results& r);

// The cross-product of the standardised table B (B(i,j) = Z(i,j) /
// sqrt(c_j r_i)) on one route, computed from the table's
// one-column-per-position form. Exposed for the check against dense products.
NEWMAT::SymmetricMatrix standardised_cross_product(const disjunctive_table& table,
                                                   cross_product_route route,
                                                   const analysis_progress& progress = nullptr);

}  // namespace grovet
