// Multiple correspondence analysis. Z has exactly one 1 per row and position,
// so every product with the standardised table B is a sum over positions:
// B(i, j) = 1 / sqrt(c_j L) where sequence i has column j, else 0.
#include "pipeline/correspondence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <stdexcept>

#include "pipeline/eigen.h"
#include "seqio/memory.h"
#include "threads.h"

namespace grovet {

namespace {

const std::string kCrossProductStage = "correspondence analysis: cross-product";

// Axes of V computed together: T's columns for them are gathered into rows
// that stay in cache while the sequences go by.
constexpr int kAxisBlock = 32;

// The symmetric matrix whose lower triangle is that of the row-major d x d `g`.
NEWMAT::SymmetricMatrix lower_triangle(const std::vector<double>& g, int d) {
    NEWMAT::SymmetricMatrix G(d);
    double* store = G.Store();  // lower triangle, row by row
    for (int a = 0; a < d; ++a)
        for (int b = 0; b <= a; ++b) *store++ = g[static_cast<std::size_t>(a) * d + b];
    return G;
}

// (B B^T)(i, i') = sum over positions where i and i' share a column j of
// 1 / (c_j L): each column's members pair up within that column only. The
// lower triangle, row-major (the upper one column-major, as the solver reads it).
std::vector<double> sequence_cross_product(const disjunctive_table& t, const analysis_progress& progress) {
    const int n = t.n;
    std::vector<double> g(static_cast<std::size_t>(n) * n, 0.0);
    std::vector<std::vector<int>> members(static_cast<std::size_t>(t.J));
    for (int k = 0; k < t.L; ++k) {
        if (progress) progress(kCrossProductStage, k, t.L);
        for (int i = 0; i < n; ++i) members[t.column(i, k)].push_back(i);
        for (int i = 0; i < n; ++i) {
            const int j = t.column(i, k);
            std::vector<int>& group = members[j];
            if (group.empty()) continue;  // already paired up
            const double v = 1.0 / (t.counts[j] * t.L);
            // Members are in increasing order: the lower triangle of each pair.
            for (std::size_t x = 0; x < group.size(); ++x) {
                double* row = &g[static_cast<std::size_t>(group[x]) * n];
                for (std::size_t y = 0; y <= x; ++y) row[group[y]] += v;
            }
            group.clear();
        }
    }
    return g;
}

// (B^T B)(j, j') = sum over sequences having both columns of 1 / (L sqrt(c_j c_j')),
// laid out as sequence_cross_product's.
std::vector<double> column_cross_product(const disjunctive_table& t, const analysis_progress& progress) {
    const int J = t.J;
    std::vector<double> g(static_cast<std::size_t>(J) * J, 0.0);
    std::vector<double> scale(static_cast<std::size_t>(J));
    for (int j = 0; j < J; ++j) scale[j] = 1.0 / std::sqrt(t.counts[j] * t.L);
    std::vector<int> columns(static_cast<std::size_t>(t.L));
    for (int i = 0; i < t.n; ++i) {
        if (progress) progress(kCrossProductStage, i, t.n);
        t.columns_of(i, columns.data());
        for (int k = 0; k < t.L; ++k) {
            int a = columns[k];
            for (int k2 = 0; k2 < t.L; ++k2) {
                int b = columns[k2];
                if (b <= a) g[static_cast<std::size_t>(a) * J + b] += scale[a] * scale[b];
            }
        }
    }
    return g;
}

std::vector<double> cross_product(const disjunctive_table& t, cross_product_route route,
                                  const analysis_progress& progress) {
    return route == cross_product_route::sequences ? sequence_cross_product(t, progress)
                                                   : column_cross_product(t, progress);
}

// sqrt(c_j L) and its inverse, per column of the table.
std::vector<double> column_roots(const disjunctive_table& t) {
    std::vector<double> roots(static_cast<std::size_t>(t.J));
    for (int j = 0; j < t.J; ++j) roots[j] = std::sqrt(t.counts[j] * t.L);
    return roots;
}

std::vector<double> inverse_column_roots(const disjunctive_table& t) {
    std::vector<double> inverse(static_cast<std::size_t>(t.J));
    for (int j = 0; j < t.J; ++j) inverse[j] = 1.0 / std::sqrt(t.counts[j] * t.L);
    return inverse;
}

// W on the axes [first, first + count) before its final scaling, as rows of
// `count` values: every sequence adds b_j V(i, a) to the rows of its columns.
struct residue_sums {
    int first = 0, count = 0;
    std::vector<double> rows;  // J x count
    std::vector<double> inverse_roots;
    std::vector<int> columns;

    residue_sums(const disjunctive_table& t, int first_axis, int axes)
        : first(first_axis), count(axes), rows(static_cast<std::size_t>(t.J) * axes, 0.0),
          inverse_roots(inverse_column_roots(t)), columns(static_cast<std::size_t>(t.L)) {}

    // V(i, a + c) for c < block; the axes outside these sums are passed over.
    void add(const disjunctive_table& t, int i, int a, int block, const double* v) {
        const int from = std::max(a, first), to = std::min(a + block, first + count);
        if (from >= to) return;
        t.columns_of(i, columns.data());
        for (int k = 0; k < t.L; ++k) {
            const int j = columns[k];
            const double b = inverse_roots[j];
            double* row = &rows[static_cast<std::size_t>(j) * count];
            for (int axis = from; axis < to; ++axis) row[axis - first] += b * v[axis - a];
        }
    }

    // W = diag(w) (the sums) diag(1 / sqrt(lambda)) diag(sqrt(lambda*)),
    // w_j = 1 / sqrt(c_j / N).
    void scale(const correspondence_results& r, const disjunctive_table& t) {
        if (count == 0) return;
        std::vector<double> w_scale(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c)
            w_scale[c] = (1.0 / std::sqrt(r.retained.element(first + c))) * std::sqrt(r.adjusted.element(first + c));
        for (int j = 0; j < t.J; ++j) {
            const double w = 1.0 / std::sqrt(t.counts[j] / t.grand_total);
            double* row = &rows[static_cast<std::size_t>(j) * count];
            for (int c = 0; c < count; ++c) row[c] *= w * w_scale[c];
        }
    }
};

// X on the leading axes and W on the listed ones: X = sqrt(n) V
// diag(sqrt(lambda*)).
void leading_coordinates(correspondence_results& r, const disjunctive_table& t, int leading_axes,
                         const analysis_progress& progress) {
    const int n = t.n, m = r.m;
    const int kept = leading_axes > 0 && leading_axes < m ? leading_axes : m;
    const int listed = kListedAxes < m ? kListedAxes : m;
    const int first_kept = m - kept, first_listed = m - listed;
    std::vector<double> x_scale(static_cast<std::size_t>(m));
    for (int a = 0; a < m; ++a) x_scale[a] = std::sqrt(static_cast<double>(n)) * std::sqrt(r.adjusted.element(a));
    r.X.ReSize(n, kept);
    double* X = r.X.Store();
    residue_sums sums(t, first_listed, listed);
    const int first = std::min(first_kept, first_listed);
    visit_sequence_vectors(r, t, first, m, [&](int i, int a, int block, const double* v) {
        if (progress && i % 256 == 0)
            progress("correspondence analysis: coordinates", static_cast<double>(a - first) * n + i,
                     static_cast<double>(m - first) * n);
        double* x = &X[static_cast<std::size_t>(i) * kept];
        for (int c = 0; c < block; ++c)
            if (a + c >= first_kept) x[a + c - first_kept] = v[c] * x_scale[a + c];
        sums.add(t, i, a, block, v);
    });
    sums.scale(r, t);
    r.W.ReSize(t.J, listed);
    std::copy(sums.rows.begin(), sums.rows.end(), r.W.Store());
}

}  // namespace

NEWMAT::SymmetricMatrix standardised_cross_product(const disjunctive_table& t, cross_product_route route,
                                                   const analysis_progress& progress) {
    const int d = route == cross_product_route::sequences ? t.n : t.J;
    return lower_triangle(cross_product(t, route, progress), d);
}

double analysis_bytes(const disjunctive_table& t) {
    const double n = t.n, J = t.J, L = t.L;
    const double d = std::min(n, J);
    const double residue_points = n <= J ? 8 * J * d : 0;
    return 12 * d * d + residue_points + 8 * n * std::min(d, 64.0) + 8 * J * kAxisBlock + n * L + 48 * J;
}

void eigen_descomposition(correspondence_results& r, const disjunctive_table& t) {
    eigen_descomposition(r, t, analysis_progress());
}

void eigen_descomposition(correspondence_results& r, const disjunctive_table& t, const analysis_progress& progress,
                          int leading_axes) {
    eigen_descomposition(r, t, t.n <= t.J ? cross_product_route::sequences : cross_product_route::columns, progress,
                         leading_axes);
}

void eigen_descomposition(correspondence_results& r, const disjunctive_table& t, cross_product_route route,
                          const analysis_progress& progress, int leading_axes) {
    const int L = t.L;
    const bool by_sequences = route == cross_product_route::sequences;
    const int d = by_sequences ? t.n : t.J;
    std::vector<double> mu;
    {
        std::vector<double> product = cross_product(t, route, progress);
        if (progress) {
            const std::string side = std::to_string(d);
            progress("correspondence analysis: eigen-decomposition of a " + side + " x " + side + " matrix", 0, 0);
        }
        symmetric_eigen_in_place(product, d, mu, r.vectors);
    }

    // Count from the top while sqrt(mu) >= 1/L; a slightly negative
    // eigenvalue gives NaN and stops the count.
    const double floor = 1.0 / L;
    int q = 0;
    while (q < d && std::sqrt(mu[static_cast<std::size_t>(d - 1 - q)]) >= floor) ++q;
    const int m = q > 0 ? q - 1 : 0;  // the top one is the trivial solution
    const int first = d - q;          // 0-based index of the lowest retained eigenvalue
    r.m = m;
    r.retained.ReSize(m);
    r.adjusted.ReSize(m);
    const double stretch = (static_cast<double>(L) / (L - 1)) * (static_cast<double>(L) / (L - 1));
    for (int a = 0; a < m; ++a) {
        double lambda = mu[static_cast<std::size_t>(first + a)];
        r.retained.element(a) = lambda;
        r.adjusted.element(a) = stretch * (lambda - floor) * (lambda - floor);
    }
    r.by_sequences = by_sequences;
    r.vector_length = d;
    r.first_vector = first;
    r.residue_points_done = false;
    r.residue_storage.clear();
    leading_coordinates(r, t, leading_axes, progress);
    if (m > 0) derive_axis_factors(r);
}

void visit_sequence_vectors(const correspondence_results& r, const disjunctive_table& t, int first, int last,
                            const sequence_visitor& visit) {
    if (!r.by_sequences && r.residue_points_done)
        throw std::logic_error("the column eigenvectors were turned into residue points");
    const int n = t.n, L = t.L, d = r.vector_length;
    const std::vector<double> roots = r.by_sequences ? std::vector<double>() : column_roots(t);
    std::vector<double> block_rows, v(static_cast<std::size_t>(kAxisBlock)), inverse_root(kAxisBlock);
    std::vector<int> columns(static_cast<std::size_t>(L));
    for (int a = first; a < last; a += kAxisBlock) {
        const int block = std::min(kAxisBlock, last - a);
        const double* vectors = &r.vectors[static_cast<std::size_t>(r.first_vector + a) * d];
        if (r.by_sequences) {
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < block; ++c) v[c] = vectors[static_cast<std::size_t>(c) * d + i];
                visit(i, a, block, v.data());
            }
            continue;
        }
        // T's columns for the block, a row per residue column.
        block_rows.resize(static_cast<std::size_t>(d) * block);
        for (int c = 0; c < block; ++c)
            for (int j = 0; j < d; ++j)
                block_rows[static_cast<std::size_t>(j) * block + c] = vectors[static_cast<std::size_t>(c) * d + j];
        for (int c = 0; c < block; ++c) inverse_root[c] = 1.0 / std::sqrt(r.retained.element(a + c));
        for (int i = 0; i < n; ++i) {
            std::fill(v.begin(), v.begin() + block, 0.0);
            t.columns_of(i, columns.data());
            for (int k = 0; k < L; ++k) {
                const int j = columns[k];
                const double b = roots[j];
                const double* row = &block_rows[static_cast<std::size_t>(j) * block];
                for (int c = 0; c < block; ++c) v[c] += row[c] / b;
            }
            for (int c = 0; c < block; ++c) v[c] *= inverse_root[c];
            visit(i, a, block, v.data());
        }
    }
}

void for_each_axis_block(int m, int threads, const std::function<void(int a, int count)>& work) {
    const int blocks = (m + kAxisBlock - 1) / kAxisBlock;
    threads = std::max(1, std::min(threads, blocks));
    run_on_threads(threads, [&](int thread) {
        for (int b = thread; b < blocks; b += threads) {
            const int a = b * kAxisBlock;
            work(a, std::min(kAxisBlock, m - a));
        }
    });
}

axis_columns residue_points(correspondence_results& r, const disjunctive_table& t, int threads) {
    const int J = t.J, m = r.m;
    axis_columns points;
    points.stride = static_cast<std::size_t>(J);
    points.rows = J;
    points.axes = m;
    if (m == 0) return points;
    if (r.by_sequences && !r.residue_points_done) r.residue_storage.assign(static_cast<std::size_t>(J) * m, 0.0);
    double* storage = r.by_sequences ? r.residue_storage.data()
                                     : &r.vectors[static_cast<std::size_t>(r.first_vector) * J];
    points.data = storage;
    if (r.residue_points_done) return points;
    // Each block of W needs T's columns for the same axes only, and takes
    // their place once they are read.
    for_each_axis_block(m, threads, [&](int a, int block) {
        residue_sums sums(t, a, block);
        visit_sequence_vectors(r, t, a, a + block,
                               [&](int i, int first, int count, const double* v) { sums.add(t, i, first, count, v); });
        sums.scale(r, t);
        for (int c = 0; c < block; ++c)
            for (int j = 0; j < J; ++j)
                storage[static_cast<std::size_t>(a + c) * J + j] = sums.rows[static_cast<std::size_t>(j) * block + c];
    });
    r.residue_points_done = true;
    return points;
}

void derive_axis_factors(correspondence_results& r) {
    const int m = r.m;
    r.inverse_singular.ReSize(m);
    r.adjusted_scale.ReSize(m);
    r.cumulative_shares.ReSize(m);
    double total = 0;
    for (int a = m - 1; a >= 0; --a) {
        r.inverse_singular.element(a) = 1.0 / std::sqrt(r.retained.element(a));
        r.adjusted_scale.element(a) = std::sqrt(r.adjusted.element(a));
        total += r.adjusted.element(a);
    }
    double inverse_total = 1.0 / total;
    for (int a = m - 1; a >= 0; --a) {
        double share = r.adjusted.element(a) * inverse_total;
        r.cumulative_shares.element(a) = a == m - 1 ? share : share + r.cumulative_shares.element(a + 1);
    }
}

namespace {

// OpenBLAS's buffer for a thread (Debian's build): 128 MiB and a page.
constexpr double kBlasBufferBytes = 134225920;

}  // namespace

std::string analysis_too_large(const disjunctive_table& t) {
    const int side = std::min(t.n, t.J);
    const double gigabyte = 1e9;
    std::ostringstream text;
    text.precision(3);
    if (side > kMaximumAnalysisSide) {
        text << "Too large to analyse: " << t.n << " sequences and " << t.J
             << " disjunctive columns; the analysis takes at most " << kMaximumAnalysisSide << " of the fewer";
        return text.str();
    }
    // Under an address-space limit the BLAS's work buffer counts too: when
    // it does not fit, OpenBLAS retries its allocation for ever.
    const double needed = analysis_bytes(t) + (seqio::address_space_limited() ? kBlasBufferBytes : 0);
    const double available = static_cast<double>(seqio::memory_available());
    if (needed <= available) return std::string();
    text << "Not enough memory for this alignment: the analysis of " << t.n << " sequences and " << t.J
         << " disjunctive columns needs about " << needed / gigabyte << " GB, " << available / gigabyte
         << " GB are available";
    return text.str();
}

}  // namespace grovet
