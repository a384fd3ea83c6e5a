// Symmetric eigen-decomposition in newmat types, computed by LAPACK.
#pragma once

#include <newmat/newmat.h>

namespace grovet {

// All eigenvalues of the symmetric matrix `a` in ascending order, with the
// orthonormal eigenvectors as the matching columns of `vectors`, as newmat's
// EigenValues gives them, each signed so that its largest component is
// positive. LAPACK's
// MRRR solver is an order of magnitude faster at the sizes real families
// reach. A solver failure throws NEWMAT::ConvergenceException, like newmat.
void symmetric_eigen(const NEWMAT::SymmetricMatrix& a, NEWMAT::DiagonalMatrix& values,
                     NEWMAT::Matrix& vectors);

// The same, releasing `a` once LAPACK has its copy: at the analysis's
// sizes the matrix is hundreds of megabytes.
void symmetric_eigen_releasing(NEWMAT::SymmetricMatrix& a, NEWMAT::DiagonalMatrix& values,
                               NEWMAT::Matrix& vectors);

}  // namespace grovet
