// Symmetric eigen-decomposition: LAPACK's dsyevr taken apart (reduction to
// tridiagonal form, MRRR on the tridiagonal, back-transformation), so that
// the reduction's full matrix can be released before the eigenvectors exist.
#include "pipeline/eigen.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// The Fortran interfaces; the trailing lengths are the hidden string
// arguments.
using dsyevr_t = void(const char* jobz, const char* range, const char* uplo, const int* n, double* a,
                      const int* lda, const double* vl, const double* vu, const int* il, const int* iu,
                      const double* abstol, int* m, double* w, double* z, const int* ldz, int* isuppz,
                      double* work, const int* lwork, int* iwork, const int* liwork, int* info, std::size_t,
                      std::size_t, std::size_t);
using dsytrd_t = void(const char* uplo, const int* n, double* a, const int* lda, double* d, double* e, double* tau,
                      double* work, const int* lwork, int* info, std::size_t);
using dstemr_t = void(const char* jobz, const char* range, const int* n, double* d, double* e, const double* vl,
                      const double* vu, const int* il, const int* iu, int* m, double* w, double* z, const int* ldz,
                      const int* nzc, int* isuppz, int* tryrac, double* work, const int* lwork, int* iwork,
                      const int* liwork, int* info, std::size_t, std::size_t);
using dlarft_t = void(const char* direct, const char* storev, const int* n, const int* k, double* v, const int* ldv,
                      const double* tau, double* t, const int* ldt, std::size_t, std::size_t);
using dlarfb_t = void(const char* side, const char* trans, const char* direct, const char* storev, const int* m,
                      const int* n, const int* k, const double* v, const int* ldv, const double* t, const int* ldt,
                      double* c, const int* ldc, double* work, const int* ldwork, std::size_t, std::size_t,
                      std::size_t, std::size_t);
using dlarf_t = void(const char* side, const int* m, const int* n, const double* v, const int* incv,
                     const double* tau, double* c, const int* ldc, double* work, std::size_t);
using ilaenv_t = int(const int* ispec, const char* name, const char* opts, const int* n1, const int* n2,
                     const int* n3, const int* n4, std::size_t, std::size_t);
using set_threads_t = void(int);

// LAPACK is loaded when the analysis first needs it, not with the program: a
// threaded BLAS (OpenBLAS) starts a thread per core as it loads, each with
// buffers of its own, and reads how many from the environment then only.
// Loaded with the program, under an address-space limit it failed to start
// them and stopped the program (SIGINT) before main, or retried its buffers
// for ever. The program calls it from one thread, by design.
struct lapack_library {
    dsyevr_t* dsyevr_ = nullptr;
    dsytrd_t* dsytrd_ = nullptr;
    dstemr_t* dstemr_ = nullptr;
    dlarft_t* dlarft_ = nullptr;
    dlarfb_t* dlarfb_ = nullptr;
    dlarf_t* dlarf_ = nullptr;
    ilaenv_t* ilaenv_ = nullptr;
    std::string problem;  // why it could not be loaded
};

template <class Function>
bool resolve(void* handle, const char* name, Function*& f) {
    f = reinterpret_cast<Function*>(dlsym(handle, name));
    return f != nullptr;
}

// OpenBLAS picks its kernels by the processor, and kernels of two kinds
// add in different orders: where two eigenvalues are equal (a small family
// with sequences alike), the axes they span then differ from one machine to
// the next. One kind on every processor that has it (AVX2 and FMA), unless
// the caller chose, so that a run repeats bit for bit across machines.
void same_kernels_everywhere() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) setenv("OPENBLAS_CORETYPE", "Haswell", 0);
#endif
}

lapack_library load_lapack() {
    for (const char* name : {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"})
        setenv(name, "1", 1);
    same_kernels_everywhere();
    lapack_library l;
    void* handle = nullptr;
    for (const char* file : {"liblapack.so.3", "libopenblas.so.0"})
        if ((handle = dlopen(file, RTLD_NOW | RTLD_LOCAL))) break;
    if (!handle) {
        const char* why = dlerror();
        l.problem = std::string("The linear-algebra library (liblapack.so.3) cannot be loaded: ") + (why ? why : "");
        return l;
    }
    if (!(resolve(handle, "dsyevr_", l.dsyevr_) && resolve(handle, "dsytrd_", l.dsytrd_) &&
          resolve(handle, "dstemr_", l.dstemr_) && resolve(handle, "dlarft_", l.dlarft_) &&
          resolve(handle, "dlarfb_", l.dlarfb_) && resolve(handle, "dlarf_", l.dlarf_) &&
          resolve(handle, "ilaenv_", l.ilaenv_))) {
        l.problem = "The linear-algebra library (liblapack.so.3) lacks a LAPACK routine grovet needs";
        return l;
    }
    set_threads_t* set_threads = nullptr;
    if (resolve(handle, "openblas_set_num_threads", set_threads)) set_threads(1);
    return l;
}

const lapack_library& lapack() {
    static const lapack_library library = load_lapack();
    if (!library.problem.empty()) throw NEWMAT::ProgramException(library.problem.c_str());
    return library;
}

}  // namespace

namespace grovet {

namespace {

// LAPACK's workspace for the block reflectors' triangular factors (xORMQL).
constexpr int kLargestBlock = 64;
constexpr int kFactorSpace = (kLargestBlock + 1) * kLargestBlock;

[[noreturn]] void solver_failed(const char* routine, int info) {
    throw NEWMAT::ConvergenceException((std::string("Symmetric eigen-decomposition failed (LAPACK ") + routine +
                                        " info " + std::to_string(info) + ")")
                                           .c_str());
}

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

// The workspace dsyevr asks for at this size: its parts' blockings follow
// from it, and are reproduced here from it.
int driver_workspace(int n, double* a) {
    const double unused_bound = 0.0, abstol = 0.0;
    const int unused_index = 0, query = -1;
    int found = 0, info = 0, iwork_query = 0;
    double work_query = 0, w = 0, z = 0;
    int isuppz[2];
    lapack().dsyevr_("V", "A", "U", &n, a, &n, &unused_bound, &unused_bound, &unused_index, &unused_index, &abstol,
            &found, &w, &z, &n, isuppz, &work_query, &query, &iwork_query, &query, &info, 1, 1, 1);
    if (info != 0) solver_failed("dsyevr", info);
    return static_cast<int>(work_query);
}

// The Householder vectors of the reduction (upper form): reflector i
// (1-based, i < n) has i - 1 stored components, A(1 .. i-1, i+1); its
// component i is 1 and the rest 0.
struct packed_reflectors {
    std::vector<double> values;
    std::vector<double> tau;

    static std::size_t offset(int i) { return static_cast<std::size_t>(i - 1) * (i - 2) / 2; }
    const double* stored(int i) const { return values.data() + offset(i); }
};

packed_reflectors pack_reflectors(const std::vector<double>& a, int n, std::vector<double>& tau) {
    packed_reflectors p;
    p.values.resize(packed_reflectors::offset(n));
    for (int i = 2; i < n; ++i) {
        const double* column = &a[static_cast<std::size_t>(i) * n];  // column i + 1
        std::copy(column, column + i - 1, p.values.begin() + static_cast<std::ptrdiff_t>(packed_reflectors::offset(i)));
    }
    p.tau.swap(tau);
    return p;
}

// Reflectors first .. first + count - 1 as the columns of a rows x count
// panel, as xORMQL reads them in place: unit component, zeros below.
void fill_panel(const packed_reflectors& p, int first, int count, int rows, std::vector<double>& panel) {
    panel.assign(static_cast<std::size_t>(rows) * count, 0.0);
    for (int c = 0; c < count; ++c) {
        const int i = first + c;
        double* column = &panel[static_cast<std::size_t>(c) * rows];
        std::copy(p.stored(i), p.stored(i) + i - 1, column);
        column[i - 1] = 1.0;
    }
}

// Z := Q Z for the n x n column-major Z, Q = H(n-1) ... H(1), as dormtr
// (upper, from the left) does it through dormql on rows 1 .. n-1, with the
// block size dormql takes from the workspace dsyevr hands it.
void apply_reflectors(const packed_reflectors& p, int n, int driver_lwork, std::vector<double>& z) {
    const int rows = n - 1, k = n - 1, columns = n;
    const int ispec_block = 1, ispec_minimum = 2, unused = -1;
    int nb = std::min(kLargestBlock, lapack().ilaenv_(&ispec_block, "DORMQL", "LN", &rows, &columns, &k, &unused, 6, 2));
    int nbmin = 2;
    const int lwork = driver_lwork - 2 * n;  // dsyevr's workspace past tau and the diagonal
    if (nb > 1 && nb < k && lwork < columns * nb + kFactorSpace) {
        nb = (lwork - kFactorSpace) / columns;
        nbmin = std::max(2, lapack().ilaenv_(&ispec_minimum, "DORMQL", "LN", &rows, &columns, &k, &unused, 6, 2));
    }
    std::vector<double> panel;
    const int ldc = n;
    if (nb < nbmin || nb >= k) {
        std::vector<double> work(static_cast<std::size_t>(columns));
        const int one = 1;
        for (int i = 1; i <= k; ++i) {
            fill_panel(p, i, 1, i, panel);
            lapack().dlarf_("L", &i, &columns, panel.data(), &one, &p.tau[static_cast<std::size_t>(i - 1)], z.data(), &ldc,
                   work.data(), 1);
        }
        return;
    }
    std::vector<double> factor(static_cast<std::size_t>(kFactorSpace));
    std::vector<double> work(static_cast<std::size_t>(columns) * nb);
    const int ldt = kLargestBlock + 1, ldwork = columns;
    for (int i = 1; i <= k; i += nb) {
        const int ib = std::min(nb, k - i + 1);
        const int mi = i + ib - 1;
        fill_panel(p, i, ib, mi, panel);
        lapack().dlarft_("B", "C", &mi, &ib, panel.data(), &mi, &p.tau[static_cast<std::size_t>(i - 1)], factor.data(), &ldt,
                1, 1);
        lapack().dlarfb_("L", "N", "B", "C", &mi, &columns, &ib, panel.data(), &mi, factor.data(), &ldt, z.data(), &ldc,
                work.data(), &ldwork, 1, 1, 1, 1);
    }
}

// Eigenvalues and eigenvectors of the tridiagonal (d, e) by MRRR, as
// dsyevr calls it when all are wanted.
void tridiagonal_eigen(int n, std::vector<double>& d, std::vector<double>& e, std::vector<double>& values,
                       std::vector<double>& z) {
    values.assign(static_cast<std::size_t>(n), 0.0);
    z.assign(static_cast<std::size_t>(n) * n, 0.0);
    e.resize(static_cast<std::size_t>(n));  // e(n) is the routine's workspace
    const double unused_bound = 0.0;
    const int unused_index = 0;
    int tryrac = 1;  // dsyevr asks for relative accuracy at its default tolerance
    const int lwork = 18 * n, liwork = 10 * n;
    std::vector<double> work(static_cast<std::size_t>(lwork));
    std::vector<int> iwork(static_cast<std::size_t>(liwork));
    std::vector<int> isuppz(2 * static_cast<std::size_t>(n));
    int found = 0, info = 0;
    lapack().dstemr_("V", "A", &n, d.data(), e.data(), &unused_bound, &unused_bound, &unused_index, &unused_index, &found,
            values.data(), z.data(), &n, &n, isuppz.data(), &tryrac, work.data(), &lwork, iwork.data(), &liwork,
            &info, 1, 1);
    if (info != 0 || found != n) solver_failed("dstemr", info);
}

}  // namespace

void symmetric_eigen_in_place(std::vector<double>& a, int n, std::vector<double>& values,
                              std::vector<double>& vectors) {
    if (n <= 1) {
        values.assign(a.begin(), a.begin() + n);
        vectors.assign(static_cast<std::size_t>(n), 1.0);
        std::vector<double>().swap(a);
        return;
    }
    const int driver_lwork = driver_workspace(n, a.data());
    std::vector<double> d(static_cast<std::size_t>(n)), e(static_cast<std::size_t>(n - 1)),
        tau(static_cast<std::size_t>(n - 1));
    {
        const int lwork = driver_lwork - 5 * n;  // what dsyevr leaves the reduction
        std::vector<double> work(static_cast<std::size_t>(std::max(lwork, 1)));
        int info = 0;
        lapack().dsytrd_("U", &n, a.data(), &n, d.data(), e.data(), tau.data(), work.data(), &lwork, &info, 1);
        if (info != 0) solver_failed("dsytrd", info);
    }
    const packed_reflectors reflectors = pack_reflectors(a, n, tau);
    std::vector<double>().swap(a);
    tridiagonal_eigen(n, d, e, values, vectors);
    apply_reflectors(reflectors, n, driver_lwork, vectors);
    for (int k = 0; k < n; ++k) {
        double* v = &vectors[static_cast<std::size_t>(k) * n];
        const double sign = sign_of_largest(v, n);
        for (int i = 0; i < n; ++i) v[i] *= sign;
    }
}

void symmetric_eigen(const NEWMAT::SymmetricMatrix& a, NEWMAT::DiagonalMatrix& values, NEWMAT::Matrix& vectors) {
    const int n = a.Nrows();
    // newmat stores the lower triangle row by row; read as columns of a
    // column-major array it is the upper triangle, which is symmetric to it.
    std::vector<double> full(static_cast<std::size_t>(n) * n);
    const double* packed = a.Store();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) full[static_cast<std::size_t>(i) * n + j] = *packed++;
    std::vector<double> w, z;
    symmetric_eigen_in_place(full, n, w, z);
    values.ReSize(n);
    vectors.ReSize(n, n);
    double* store = vectors.Store();  // row-major
    for (int k = 0; k < n; ++k) {
        values.element(k) = w[static_cast<std::size_t>(k)];
        for (int i = 0; i < n; ++i) store[static_cast<std::size_t>(i) * n + k] = z[static_cast<std::size_t>(k) * n + i];
    }
}

}  // namespace grovet
