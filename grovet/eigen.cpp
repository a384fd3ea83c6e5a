// Symmetric eigen-decomposition through LAPACK's dsyevr.
#include "eigen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

extern "C" {
// Fortran interfaces; the trailing lengths are the hidden string arguments.
void dsyevr_(const char* jobz, const char* range, const char* uplo, const int* n, double* a,
             const int* lda, const double* vl, const double* vu, const int* il, const int* iu,
             const double* abstol, int* m, double* w, double* z, const int* ldz, int* isuppz,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info, std::size_t,
             std::size_t, std::size_t);
double dlamch_(const char* cmach, std::size_t);
// OpenBLAS threads by default; the program is single-threaded by design. Weak,
// so that another LAPACK works too.
void openblas_set_num_threads(int) __attribute__((weak));
}

namespace grovet {

namespace {

// The sign that makes the vector's largest component positive. Components
// equal in size up to rounding (common in alignments with identical
// sequences) are taken in order, so that every LAPACK build, whatever its
// rounding, settles on the same sign and the reports do not depend on it.
double sign_of_largest(const double* v, int n) {
    double largest = 0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(v[i]));
    for (int i = 0; i < n; ++i)
        if (std::fabs(v[i]) >= largest * (1 - 1e-9)) return v[i] < 0 ? -1.0 : 1.0;
    return 1.0;
}

}  // namespace

namespace {

// `released`, when given, is `a` itself, emptied once LAPACK has its copy.
// The vectors' matrix is taken only once LAPACK's copies are gone but one.
void decompose(const NEWMAT::SymmetricMatrix& a, NEWMAT::DiagonalMatrix& values, NEWMAT::Matrix& vectors,
               NEWMAT::SymmetricMatrix* released) {
    if (openblas_set_num_threads) openblas_set_num_threads(1);
    const int n = a.Nrows();
    values.ReSize(n);
    vectors.ReSize(0, 0);
    if (n == 0) {
        vectors.ReSize(n, n);
        return;
    }
    // Column-major full copy; the upper triangle is what LAPACK reads.
    std::vector<double> full(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    // newmat stores the lower triangle row by row; read as columns of a
    // column-major array it is the upper triangle, which is symmetric to it.
    const double* packed = a.Store();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) full[static_cast<std::size_t>(i) * n + j] = *packed++;
    if (released) released->ReSize(0);
    std::vector<double> w(static_cast<std::size_t>(n));
    std::vector<double> z(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    std::vector<int> isuppz(2 * static_cast<std::size_t>(n));
    const double abstol = dlamch_("S", 1);
    const double unused_bound = 0.0;
    const int unused_index = 0;
    int found = 0, info = 0;
    int lwork = -1, liwork = -1;
    double work_query = 0;
    int iwork_query = 0;
    dsyevr_("V", "A", "U", &n, full.data(), &n, &unused_bound, &unused_bound, &unused_index,
            &unused_index, &abstol, &found, w.data(), z.data(), &n, isuppz.data(), &work_query,
            &lwork, &iwork_query, &liwork, &info, 1, 1, 1);
    if (info == 0) {
        lwork = static_cast<int>(work_query);
        liwork = iwork_query;
        std::vector<double> work(static_cast<std::size_t>(lwork));
        std::vector<int> iwork(static_cast<std::size_t>(liwork));
        dsyevr_("V", "A", "U", &n, full.data(), &n, &unused_bound, &unused_bound, &unused_index,
                &unused_index, &abstol, &found, w.data(), z.data(), &n, isuppz.data(), work.data(),
                &lwork, iwork.data(), &liwork, &info, 1, 1, 1);
    }
    if (info != 0 || found != n)
        throw NEWMAT::ConvergenceException(
            ("Symmetric eigen-decomposition failed (LAPACK dsyevr info " + std::to_string(info) + ")")
                .c_str());
    std::vector<double>().swap(full);
    vectors.ReSize(n, n);
    double* store = vectors.Store();  // row-major
    for (int k = 0; k < n; ++k) {
        values.element(k) = w[k];
        const double* v = &z[static_cast<std::size_t>(k) * n];
        double sign = sign_of_largest(v, n);
        for (int i = 0; i < n; ++i) store[static_cast<std::size_t>(i) * n + k] = sign * v[i];
    }
}

}  // namespace

void symmetric_eigen(const NEWMAT::SymmetricMatrix& a, NEWMAT::DiagonalMatrix& values,
                     NEWMAT::Matrix& vectors) {
    decompose(a, values, vectors, nullptr);
}

void symmetric_eigen_releasing(NEWMAT::SymmetricMatrix& a, NEWMAT::DiagonalMatrix& values,
                               NEWMAT::Matrix& vectors) {
    decompose(a, values, vectors, &a);
}

}  // namespace grovet
