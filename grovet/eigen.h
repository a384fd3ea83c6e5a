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

}  // namespace grovet
