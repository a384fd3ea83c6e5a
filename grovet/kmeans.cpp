// k-means engine. The order of random draws, the tie rules and the stopping
// rules are part of the results: with the same generator state two runs give
// the same partitions, so nothing here may reorder them.
#include "kmeans.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <new>
#include <vector>

namespace grovet {

// ---- random numbers ----

namespace {
std::int32_t s1 = 0;
std::int32_t s2 = 0;
constexpr std::int32_t m1 = 2147483563;
constexpr std::int32_t m2 = 2147483399;
}  // namespace

void seed_uniform(int seed1, int seed2) {
    s1 = seed1;
    s2 = seed2;
}

double uniform() {
    if (s1 == 0 || s2 == 0) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        s1 = std::rand();
        s2 = std::rand();
    }
    std::int32_t z;
    do {
        std::int32_t k = s1 / 53668;
        s1 = 40014 * (s1 - k * 53668) - k * 12211;
        if (s1 < 0) s1 += m1;
        k = s2 / 52774;
        s2 = 40692 * (s2 - k * 52774) - k * 3791;
        if (s2 < 0) s2 += m2;
        z = s1 - s2;
        if (z < 1) z += m1 - 1;
    } while (z == m1);
    return z * (1.0 / m1);
}

namespace {

// Inversion: walk the probabilities of 0, 1, 2 ... until u is used up. When
// rounding leaves u above the whole mass, the last value, n, is the answer
// (walking on would meet a zero probability and never end).
int binomial_by_inversion(int n, double p, double q) {
    const double s = p / q;
    const double a = (n + 1) * s;
    double r = std::exp(n * std::log(q));
    double u = uniform();
    int x = 0;
    while (u >= r) {
        if (x == n) break;
        u -= r;
        x += 1;
        r *= (a / x - s);
    }
    return x;
}

// BTPE: triangle, parallelograms and exponential tails, with the squeeze and
// Stirling bounds of the final acceptance test.
int binomial_btpe(int n, double p, double q) {
    const double np = n * p;
    const double npq = np * q;
    const double fm = np + p;
    const int m = static_cast<int>(fm);
    const double p1 = std::floor(2.195 * std::sqrt(npq) - 4.6 * q) + 0.5;
    const double xm = m + 0.5;
    const double xl = xm - p1;
    const double xr = xm + p1;
    const double c = 0.134 + 20.5 / (15.3 + m);
    double a = (fm - xl) / (fm - xl * p);
    const double xll = a * (1.0 + 0.5 * a);
    a = (xr - fm) / (xr * q);
    const double xlr = a * (1.0 + 0.5 * a);
    const double p2 = p1 * (1.0 + c + c);
    const double p3 = p2 + c / xll;
    const double p4 = p3 + c / xlr;
    while (true) {
        double u = uniform() * p4;
        double v = uniform();
        if (u <= p1) return static_cast<int>(xm - p1 * v + u);
        int y;
        if (u <= p2) {
            double x = xl + (u - p1) / c;
            v = v * c + 1.0 - std::fabs(m - x + 0.5) / p1;
            if (v > 1.0) continue;
            y = static_cast<int>(x);
        } else if (u <= p3) {
            y = static_cast<int>(xl + std::log(v) / xll);
            if (y < 0) continue;
            v = v * (u - p2) * xll;
        } else {
            y = static_cast<int>(xr - std::log(v) / xlr);
            if (y > n) continue;
            v = v * (u - p3) * xlr;
        }
        const int k = std::abs(y - m);
        if (k <= 20 || k >= npq / 2 - 1) {
            double f = 1.0;
            const double s = p / q;
            const double aa = s * (n + 1);
            if (m < y)
                for (int i = m + 1; i <= y; ++i) f *= (aa / i - s);
            else if (m > y)
                for (int i = y + 1; i <= m; ++i) f /= (aa / i - s);
            if (v > f) continue;
            return y;
        }
        const double amaxp = (k / npq) * ((k * (k / 3.0 + 0.625) + 0.1666666666666) / npq + 0.5);
        const double ynorm = -(static_cast<double>(k) * k) / (2.0 * npq);
        const double alv = std::log(v);
        if (alv < ynorm - amaxp) return y;
        if (alv > ynorm + amaxp) continue;
        const double x1 = y + 1.0;
        const double f1 = m + 1.0;
        const double z = n + 1.0 - m;
        const double w = n - y + 1.0;
        auto stirling = [](double x) {
            double x2 = x * x;
            return (13860. - (462. - (132. - (99. - 140. / x2) / x2) / x2) / x2) / x / 166320.;
        };
        const double bound = xm * std::log(f1 / x1) + (n - m + 0.5) * std::log(z / w) +
                             (y - m) * std::log(w * p / (x1 * q)) + stirling(f1) + stirling(z) +
                             stirling(x1) + stirling(w);
        if (alv > bound) continue;
        return y;
    }
}

}  // namespace

int binomial(int n, double p) {
    const double q = 1.0 - p;
    if (n * p < 30.0) return binomial_by_inversion(n, p, q);
    return binomial_btpe(n, p, q);
}

void randomassign(int nclusters, int nelements, int clusterid[]) {
    int remaining = nelements - nclusters;
    int position = 0;
    for (int j = 0; j < nclusters - 1; ++j) {
        double p = 1.0 / (nclusters - j);
        int x = binomial(remaining, p);
        if (x > remaining) x = remaining;  // cannot happen; keeps the writes in bounds
        remaining -= x;
        for (int i = 0; i <= x; ++i) clusterid[position++] = j;
    }
    for (; position < nelements; ++position) clusterid[position] = nclusters - 1;
    for (int i = 0; i < nelements; ++i) {
        int j = static_cast<int>(i + (nelements - i) * uniform());
        if (j >= nelements) j = nelements - 1;
        int t = clusterid[j];
        clusterid[j] = clusterid[i];
        clusterid[i] = t;
    }
}

// ---- means and distances ----

double euclid(int n, double** data1, double** data2, int** mask1, int** mask2, const double weight[],
              int index1, int index2, int transpose) {
    double result = 0.0;
    double tweight = 0.0;
    for (int i = 0; i < n; ++i) {
        bool present = transpose == 0 ? mask1[index1][i] && mask2[index2][i] : mask1[i][index1] && mask2[i][index2];
        if (!present) continue;
        double term = transpose == 0 ? data1[index1][i] - data2[index2][i] : data1[i][index1] - data2[i][index2];
        result += weight[i] * term * term;
        tweight += weight[i];
    }
    if (!tweight) return 0.0;
    return result / tweight;
}

metric_function setmetric(char /*dist*/) { return euclid; }

void getclustermeans(int nclusters, int nrows, int ncolumns, double** data, int** mask,
                     const int clusterid[], double** cdata, int** cmask, int /*transpose*/) {
    for (int g = 0; g < nclusters; ++g)
        for (int c = 0; c < ncolumns; ++c) {
            cdata[g][c] = 0.0;
            cmask[g][c] = 0;
        }
    for (int i = 0; i < nrows; ++i) {
        int g = clusterid[i];
        for (int c = 0; c < ncolumns; ++c)
            if (mask[i][c] != 0) {
                cdata[g][c] += data[i][c];
                cmask[g][c]++;
            }
    }
    for (int g = 0; g < nclusters; ++g)
        for (int c = 0; c < ncolumns; ++c)
            if (cmask[g][c] > 0) {
                cdata[g][c] /= cmask[g][c];
                cmask[g][c] = 1;
            }
}

int getclustercentroids(int nclusters, int nrows, int ncolumns, double** data, int** mask,
                        const int clusterid[], double** cdata, int** cmask, int transpose, char /*method*/) {
    getclustermeans(nclusters, nrows, ncolumns, data, mask, clusterid, cdata, cmask, transpose);
    return 1;
}

namespace {

// The working buffers of one kcluster call, allocated once.
struct workspace {
    int k = 0, n = 0, p = 0;
    bool plain = false;              // unit weights and full masks: the fast path
    std::vector<double> rows;        // n x p, row-major copy of the data (fast path)
    std::vector<double> means;       // k x p
    std::vector<int> mean_count;     // k x p present values per mean (general path)
    std::vector<int> members;        // k
    std::vector<int> work;           // n, the working assignment
    std::vector<int> saved;          // n, the checkpoint
    std::vector<int> map;            // k, best group -> pass group
    // Bounds (fast path with many rows and groups): per row, a lower bound on
    // the root of its undivided squared distance to every group but its own.
    bool bounded = false;
    std::vector<double> lower;       // n
    std::vector<double> old_means;   // k x p, the means of the step before
    double** data = nullptr;
    int** mask = nullptr;
    const double* weight = nullptr;
};

bool unit_weights_and_full_masks(const workspace& w) {
    for (int c = 0; c < w.p; ++c)
        if (w.weight[c] != 1.0) return false;
    for (int i = 0; i < w.n; ++i)
        for (int c = 0; c < w.p; ++c)
            if (w.mask[i][c] == 0) return false;
    return true;
}

// Means summed in row order, as getclustermeans does, so both paths agree.
void compute_means(workspace& w) {
    const int p = w.p;
    std::fill(w.means.begin(), w.means.end(), 0.0);
    std::fill(w.mean_count.begin(), w.mean_count.end(), 0);
    for (int i = 0; i < w.n; ++i) {
        const int g = w.work[i];
        double* mean = &w.means[static_cast<std::size_t>(g) * p];
        int* count = &w.mean_count[static_cast<std::size_t>(g) * p];
        if (w.plain) {
            const double* row = &w.rows[static_cast<std::size_t>(i) * p];
            for (int c = 0; c < p; ++c) {
                mean[c] += row[c];
                count[c]++;
            }
        } else {
            for (int c = 0; c < p; ++c)
                if (w.mask[i][c] != 0) {
                    mean[c] += w.data[i][c];
                    count[c]++;
                }
        }
    }
    for (std::size_t e = 0; e < w.means.size(); ++e)
        if (w.mean_count[e] > 0) w.means[e] /= w.mean_count[e];
}

double general_distance(const workspace& w, int i, int g) {
    const int p = w.p;
    const double* mean = &w.means[static_cast<std::size_t>(g) * p];
    const int* count = &w.mean_count[static_cast<std::size_t>(g) * p];
    double result = 0.0, tweight = 0.0;
    for (int c = 0; c < p; ++c) {
        if (w.mask[i][c] == 0 || count[c] == 0) continue;
        double d = w.data[i][c] - mean[c];
        result += w.weight[c] * d * d;
        tweight += w.weight[c];
    }
    return tweight ? result / tweight : 0.0;
}


// The squared differences of row and mean summed in column order; the
// column count is a template argument for the usual few axes, so that the
// loop is unrolled, and 0 for any other count (read from `p`).
template <int P>
inline double squared_sum(const double* row, const double* mean, int p) {
    const int columns = P > 0 ? P : p;
    double sum = 0.0;
    for (int c = 0; c < columns; ++c) {
        double d = row[c] - mean[c];
        sum += d * d;
    }
    return sum;
}

// Far above the relative rounding of a few sums and square roots.
constexpr double kBoundMargin = 1e-9;

// One reassignment step over all rows (full masks, unit weights). A row
// moves to the first group whose distance is strictly below the best so
// far. Distances are the sums divided by p; since dividing by p never
// reverses an order, a sum above the best sum cannot give a smaller
// distance and its division is skipped, which changes no comparison.
//
// Bounded: a row remembers how far (root of the undivided sum) the nearest
// group other than its own was at its last full scan, less the largest move
// of any mean since. When its own mean is clearly nearer than that bound, no
// other group can be strictly nearer and the scan is skipped: the row stays
// and adds the same distance as the full scan would.
template <int P, bool Bounded>
double reassign_plain(workspace& w) {
    const int n = w.n, k = w.k, p = w.p;
    const double* rows = w.rows.data();
    const double* means = w.means.data();
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const int g = w.work[i];
        if (w.members[g] == 1) continue;  // a lone member stays
        const double* row = rows + static_cast<std::size_t>(i) * p;
        double best_sum = squared_sum<P>(row, means + static_cast<std::size_t>(g) * p, p);
        double d = best_sum / p;
        if (Bounded && w.lower[i] > 0.0 &&
            std::sqrt(best_sum) * (1.0 + kBoundMargin) < w.lower[i] * (1.0 - kBoundMargin)) {
            total += d;
            continue;
        }
        int chosen = g;
        double second_sum = DBL_MAX;  // nearest group other than the chosen one
        for (int h = 0; h < k; ++h) {
            if (h == g) continue;
            double sum = squared_sum<P>(row, means + static_cast<std::size_t>(h) * p, p);
            if (sum <= best_sum) {
                double tdistance = sum / p;
                if (tdistance < d) {
                    d = tdistance;
                    if (Bounded) second_sum = std::min(second_sum, best_sum);
                    best_sum = sum;
                    chosen = h;
                    continue;
                }
            }
            if (Bounded) second_sum = std::min(second_sum, sum);
        }
        if (chosen != g) {
            w.members[g]--;
            w.members[chosen]++;
            w.work[i] = chosen;
        }
        if (Bounded) w.lower[i] = std::sqrt(second_sum);
        total += d;
    }
    return total;
}

// Lowers every row's bound by the largest distance any mean moved.
template <int P>
void lower_bounds(workspace& w) {
    double largest = 0.0;
    for (int g = 0; g < w.k; ++g) {
        const std::size_t at = static_cast<std::size_t>(g) * w.p;
        largest = std::max(largest, std::sqrt(squared_sum<P>(&w.means[at], &w.old_means[at], w.p)));
    }
    largest *= 1.0 + kBoundMargin;
    for (double& bound : w.lower) bound -= largest;
}

double reassign_general(workspace& w) {
    double total = 0.0;
    for (int i = 0; i < w.n; ++i) {
        const int g = w.work[i];
        if (w.members[g] == 1) continue;
        double d = general_distance(w, i, g);
        for (int h = 0; h < w.k; ++h) {
            if (h == g) continue;
            double tdistance = general_distance(w, i, h);
            if (tdistance < d) {
                d = tdistance;
                w.members[w.work[i]]--;
                w.work[i] = h;
                w.members[h]++;
            }
        }
        total += d;
    }
    return total;
}

template <int P>
double reassign_plain(workspace& w, bool first_step) {
    if (!w.bounded) return reassign_plain<P, false>(w);
    if (!first_step) lower_bounds<P>(w);
    return reassign_plain<P, true>(w);
}

double reassign(workspace& w, bool first_step) {
    if (!w.plain) return reassign_general(w);
    switch (w.p) {
        case 1: return reassign_plain<1>(w, first_step);
        case 2: return reassign_plain<2>(w, first_step);
        case 3: return reassign_plain<3>(w, first_step);
        case 4: return reassign_plain<4>(w, first_step);
        case 5: return reassign_plain<5>(w, first_step);
        case 6: return reassign_plain<6>(w, first_step);
        case 7: return reassign_plain<7>(w, first_step);
        case 8: return reassign_plain<8>(w, first_step);
        default: return reassign_plain<0>(w, first_step);
    }
}

// One pass from a random start until the total stops falling or the
// assignment returns to its checkpoint. Returns the total of the last step.
double run_pass(workspace& w) {
    const int n = w.n, k = w.k;
    randomassign(k, n, w.work.data());
    std::fill(w.members.begin(), w.members.end(), 0);
    for (int i = 0; i < n; ++i) w.members[w.work[i]]++;
    if (w.bounded) std::fill(w.lower.begin(), w.lower.end(), 0.0);
    double total = DBL_MAX;
    double previous;
    int period = 10;
    int step = 0;
    do {
        previous = total;
        if (step % period == 0) {
            w.saved = w.work;
            if (period < INT_MAX / 2) period *= 2;
        }
        ++step;
        if (w.bounded) w.old_means.swap(w.means);
        compute_means(w);
        total = reassign(w, step == 1);
        if (total >= previous) break;
    } while (w.work != w.saved);
    return total;
}

// Whether the pass reached the best partition, up to the numbering of groups.
bool same_partition(workspace& w, const int best[]) {
    std::fill(w.map.begin(), w.map.end(), -1);
    for (int i = 0; i < w.n; ++i) {
        int j = best[i];
        if (w.map[j] == -1)
            w.map[j] = w.work[i];
        else if (w.map[j] != w.work[i])
            return false;
    }
    return true;
}

int kmeans(workspace& w, int npass, int clusterid[], double* error) {
    int count = 0;
    *error = DBL_MAX;
    for (int pass = 0; pass < npass; ++pass) {
        double total = run_pass(w);
        if (pass == 0 || !same_partition(w, clusterid)) {
            if (pass == 0 || total < *error) {
                count = 1;
                *error = total;
                for (int i = 0; i < w.n; ++i) clusterid[i] = w.work[i];
            }
        } else {
            count++;
        }
    }
    return count;
}

}  // namespace

void kcluster(int nclusters, int nrows, int ncolumns, double** data, int** mask, double weight[],
              int /*transpose*/, int npass, char /*method*/, char dist, int clusterid[], double* error,
              int* ifound) {
    if (nrows < nclusters) {
        *ifound = 0;
        return;
    }
    *ifound = -1;
    (void)setmetric(dist);
    try {
        workspace w;
        w.k = nclusters;
        w.n = nrows;
        w.p = ncolumns;
        w.data = data;
        w.mask = mask;
        w.weight = weight;
        w.members.assign(static_cast<std::size_t>(nclusters), 0);
        w.work.assign(static_cast<std::size_t>(nrows), 0);
        w.map.assign(static_cast<std::size_t>(nclusters), 0);
        w.means.assign(static_cast<std::size_t>(nclusters) * ncolumns, 0.0);
        w.mean_count.assign(static_cast<std::size_t>(nclusters) * ncolumns, 0);
        w.plain = unit_weights_and_full_masks(w);
        // Bounds pay for their upkeep only with many rows and groups
        // (measured in bench/grovet/KMEANS.md).
        w.bounded = w.plain && static_cast<long>(nrows) * nclusters >= 10000;
        if (w.bounded) {
            w.lower.assign(static_cast<std::size_t>(nrows), 0.0);
            w.old_means.assign(w.means.size(), 0.0);
        }
        if (w.plain) {
            w.rows.resize(static_cast<std::size_t>(nrows) * ncolumns);
            for (int i = 0; i < nrows; ++i)
                for (int c = 0; c < ncolumns; ++c) w.rows[static_cast<std::size_t>(i) * ncolumns + c] = data[i][c];
        }
        w.saved.reserve(static_cast<std::size_t>(nrows));
        for (int i = 0; i < nrows; ++i) clusterid[i] = 0;
        *ifound = kmeans(w, npass, clusterid, error);
    } catch (const std::bad_alloc&) {
        *ifound = -1;
    }
}

}  // namespace grovet
