// Multiple correspondence analysis. Z has exactly one 1 per row and position,
// so every product with the standardised table B is a sum over positions:
// B(i, j) = 1 / sqrt(c_j L) where sequence i has column j, else 0.
#include "correspondence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "eigen.h"

namespace grovet {

namespace {

const std::string kCrossProductStage = "correspondence analysis: cross-product";

// The symmetric matrix whose lower triangle is that of the row-major d x d `g`.
NEWMAT::SymmetricMatrix lower_triangle(const std::vector<double>& g, int d) {
    NEWMAT::SymmetricMatrix G(d);
    double* store = G.Store();  // lower triangle, row by row
    for (int a = 0; a < d; ++a)
        for (int b = 0; b <= a; ++b) *store++ = g[static_cast<std::size_t>(a) * d + b];
    return G;
}

std::size_t cell(const disjunctive_table& t, int i, int k) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(t.L) + static_cast<std::size_t>(k);
}

// (B B^T)(i, i') = sum over positions where i and i' share a column j of
// 1 / (c_j L): each column's members pair up within that column only.
NEWMAT::SymmetricMatrix sequence_cross_product(const disjunctive_table& t, const analysis_progress& progress) {
    const int n = t.n;
    std::vector<double> g(static_cast<std::size_t>(n) * n, 0.0);
    std::vector<std::vector<int>> members(static_cast<std::size_t>(t.J));
    for (int k = 0; k < t.L; ++k) {
        if (progress) progress(kCrossProductStage, k, t.L);
        for (int i = 0; i < n; ++i) members[t.column_of[cell(t, i, k)]].push_back(i);
        for (int i = 0; i < n; ++i) {
            const int j = t.column_of[cell(t, i, k)];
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
    return lower_triangle(g, n);
}

// (B^T B)(j, j') = sum over sequences having both columns of 1 / (L sqrt(c_j c_j')).
NEWMAT::SymmetricMatrix column_cross_product(const disjunctive_table& t, const analysis_progress& progress) {
    const int J = t.J;
    std::vector<double> g(static_cast<std::size_t>(J) * J, 0.0);
    std::vector<double> scale(static_cast<std::size_t>(J));
    for (int j = 0; j < J; ++j) scale[j] = 1.0 / std::sqrt(t.counts[j] * t.L);
    for (int i = 0; i < t.n; ++i) {
        if (progress) progress(kCrossProductStage, i, t.n);
        for (int k = 0; k < t.L; ++k) {
            int a = t.column_of[cell(t, i, k)];
            for (int k2 = 0; k2 < t.L; ++k2) {
                int b = t.column_of[cell(t, i, k2)];
                if (b <= a) g[static_cast<std::size_t>(a) * J + b] += scale[a] * scale[b];
            }
        }
    }
    return lower_triangle(g, J);
}

}  // namespace

NEWMAT::SymmetricMatrix standardised_cross_product(const disjunctive_table& t, cross_product_route route,
                                                   const analysis_progress& progress) {
    return route == cross_product_route::sequences ? sequence_cross_product(t, progress)
                                                   : column_cross_product(t, progress);
}

double analysis_bytes(const disjunctive_table& t) {
    const double n = t.n, J = t.J, L = t.L;
    const double d = std::min(n, J);
    return 16 * d * d + 8 * d * (n + J + d) + 4 * n * L + 48 * J;
}

void eigen_descomposition(correspondence_results& r, const disjunctive_table& t) {
    eigen_descomposition(r, t, analysis_progress());
}

void eigen_descomposition(correspondence_results& r, const disjunctive_table& t, const analysis_progress& progress) {
    eigen_descomposition(r, t, t.n <= t.J ? cross_product_route::sequences : cross_product_route::columns, progress);
}

void eigen_descomposition(correspondence_results& r, const disjunctive_table& t, cross_product_route route,
                          const analysis_progress& progress) {
    const int n = t.n, L = t.L, J = t.J;
    const bool by_sequences = route == cross_product_route::sequences;
    NEWMAT::DiagonalMatrix mu;
    NEWMAT::Matrix vectors;
    {
        NEWMAT::SymmetricMatrix product = standardised_cross_product(t, route, progress);
        if (progress) {
            const std::string side = std::to_string(product.Nrows());
            progress("correspondence analysis: eigen-decomposition of a " + side + " x " + side + " matrix", 0, 0);
        }
        symmetric_eigen_releasing(product, mu, vectors);
    }
    const int d = mu.Nrows();

    // Count from the top while sqrt(mu) >= 1/L; a slightly negative
    // eigenvalue gives NaN and stops the count.
    const double floor = 1.0 / L;
    int q = 0;
    while (q < d && std::sqrt(mu.element(d - 1 - q)) >= floor) ++q;
    const int m = q > 0 ? q - 1 : 0;  // the top one is the trivial solution
    const int first = d - q;          // 0-based index of the lowest retained eigenvalue
    r.m = m;
    r.retained.ReSize(m);
    r.adjusted.ReSize(m);
    const double stretch = (static_cast<double>(L) / (L - 1)) * (static_cast<double>(L) / (L - 1));
    for (int a = 0; a < m; ++a) {
        double lambda = mu.element(first + a);
        r.retained.element(a) = lambda;
        r.adjusted.element(a) = stretch * (lambda - floor) * (lambda - floor);
    }

    // newmat keeps a Matrix row by row in one block: rows are indexed directly.
    const double* E = vectors.Store();  // d x d, eigenvector a in column a
    if (by_sequences) {
        r.V.ReSize(n, m);
        double* V = r.V.Store();
        for (int i = 0; i < n; ++i)
            for (int a = 0; a < m; ++a)
                V[static_cast<std::size_t>(i) * m + a] = E[static_cast<std::size_t>(i) * d + first + a];
        r.T.ReSize(0, 0);
    } else {
        r.V.ReSize(0, 0);
        r.T.ReSize(J, m);
        double* T = r.T.Store();
        for (int j = 0; j < J; ++j)
            for (int a = 0; a < m; ++a)
                T[static_cast<std::size_t>(j) * m + a] = E[static_cast<std::size_t>(j) * d + first + a];
    }
    vectors.ReSize(0, 0);

    // X = sqrt(n) V diag(sqrt(lambda*)), and
    // W = diag(w) B^T V diag(1 / sqrt(lambda)) diag(sqrt(lambda*)),
    // w_j = 1 / sqrt(c_j / N): every sequence adds its row of V to the rows
    // of its columns.
    std::vector<double> x_scale(static_cast<std::size_t>(m));
    for (int a = 0; a < m; ++a) x_scale[a] = std::sqrt(static_cast<double>(n)) * std::sqrt(r.adjusted.element(a));
    r.X.ReSize(n, m);
    double* X = r.X.Store();
    r.W.ReSize(J, m);
    r.W = 0.0;
    double* W = r.W.Store();
    std::vector<double> v(static_cast<std::size_t>(m));
    for (int i = 0; i < n; ++i) {
        if (progress && i % 256 == 0) progress("correspondence analysis: coordinates", i, n);
        sequence_vector(r, t, i, v.data());
        double* x = &X[static_cast<std::size_t>(i) * m];
        for (int a = 0; a < m; ++a) x[a] = v[a] * x_scale[a];
        for (int k = 0; k < L; ++k) {
            const int j = t.column_of[cell(t, i, k)];
            const double b = 1.0 / std::sqrt(t.counts[j] * L);
            double* w = &W[static_cast<std::size_t>(j) * m];
            for (int a = 0; a < m; ++a) w[a] += b * v[a];
        }
    }
    std::vector<double> w_scale(static_cast<std::size_t>(m));
    for (int a = 0; a < m; ++a)
        w_scale[a] = (1.0 / std::sqrt(r.retained.element(a))) * std::sqrt(r.adjusted.element(a));
    for (int j = 0; j < J; ++j) {
        const double w = 1.0 / std::sqrt(t.counts[j] / t.grand_total);
        double* row = &W[static_cast<std::size_t>(j) * m];
        for (int a = 0; a < m; ++a) row[a] *= w * w_scale[a];
    }
    if (m > 0) derive_axis_factors(r);
}

void sequence_vector(const correspondence_results& r, const disjunctive_table& t, int i, double* row) {
    const int m = r.m;
    if (r.T.Nrows() == 0) {
        const double* V = r.V.Store();
        for (int a = 0; a < m; ++a) row[a] = V[static_cast<std::size_t>(i) * m + a];
        return;
    }
    const int L = t.L;
    const double* T = r.T.Store();
    std::fill(row, row + m, 0.0);
    for (int k = 0; k < L; ++k) {
        const int j = t.column_of[cell(t, i, k)];
        const double b = std::sqrt(t.counts[j] * L);
        const double* column = &T[static_cast<std::size_t>(j) * m];
        for (int a = 0; a < m; ++a) row[a] += column[a] / b;
    }
    for (int a = 0; a < m; ++a) row[a] *= 1.0 / std::sqrt(r.retained.element(a));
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

}  // namespace grovet
