// k-means engine. The order of random draws, the tie rules and the stopping
// rules are part of the results: with the same generator state two runs give
// the same partitions, so nothing here may reorder them.
#include "kmeans.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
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

void seed_uniform_from(unsigned seed) {
    std::srand(seed);
    s1 = std::rand();
    s2 = std::rand();
}

bool uniform_seeded() { return s1 != 0 && s2 != 0; }

double uniform() {
    if (!uniform_seeded()) seed_uniform_from(static_cast<unsigned>(std::time(nullptr)));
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

// ---- means and passes ----

std::vector<double> getclustercentroids(int nclusters, const point_table& points, const std::vector<int>& clusterid) {
    const int a = points.a;
    std::vector<double> means(static_cast<std::size_t>(nclusters) * a, 0.0);
    std::vector<int> members(static_cast<std::size_t>(nclusters), 0);
    for (int i = 0; i < points.n; ++i) {
        double* mean = &means[static_cast<std::size_t>(clusterid[i]) * a];
        const double* row = points.row(i);
        for (int c = 0; c < a; ++c) mean[c] += row[c];
        members[clusterid[i]]++;
    }
    for (int g = 0; g < nclusters; ++g)
        if (members[g] > 0)
            for (int c = 0; c < a; ++c) means[static_cast<std::size_t>(g) * a + c] /= members[g];
    return means;
}

namespace {

// The buffers of one pass, reused from pass to pass. The points are shared
// and only read, so passes with workspaces of their own can run at once.
struct pass_workspace {
    int k = 0, n = 0, p = 0;
    const double* rows = nullptr;    // n x p
    std::vector<double> means;       // k x p
    std::vector<int> members;        // k
    std::vector<int> work;           // n, the working assignment
    std::vector<int> saved;          // n, the checkpoint
    // Bounds (many rows and groups): per row, a lower bound on the root of
    // its undivided squared distance to every group but its own.
    bool bounded = false;
    std::vector<double> lower;       // n
    std::vector<double> old_means;   // k x p, the means of the step before

    pass_workspace(int nclusters, const point_table& points)
        : k(nclusters), n(points.n), p(points.a), rows(points.values.data()),
          means(static_cast<std::size_t>(nclusters) * points.a, 0.0),
          members(static_cast<std::size_t>(nclusters), 0),
          work(static_cast<std::size_t>(points.n), 0) {
        saved.reserve(static_cast<std::size_t>(n));
        // Bounds pay for their upkeep only with many rows and groups
        // (measured in bench/grovet/KMEANS.md).
        bounded = static_cast<long>(n) * k >= 10000;
        if (bounded) {
            lower.assign(static_cast<std::size_t>(n), 0.0);
            old_means.assign(means.size(), 0.0);
        }
    }
};

// Means summed in row order, as getclustercentroids does, so both agree.
void compute_means(pass_workspace& w) {
    const int p = w.p;
    std::fill(w.means.begin(), w.means.end(), 0.0);
    for (int i = 0; i < w.n; ++i) {
        double* mean = &w.means[static_cast<std::size_t>(w.work[i]) * p];
        const double* row = w.rows + static_cast<std::size_t>(i) * p;
        for (int c = 0; c < p; ++c) mean[c] += row[c];
    }
    for (int g = 0; g < w.k; ++g) {
        if (w.members[g] == 0) continue;
        double* mean = &w.means[static_cast<std::size_t>(g) * p];
        for (int c = 0; c < p; ++c) mean[c] /= w.members[g];
    }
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

// One reassignment step over all rows. A row moves to the first group whose
// distance is strictly below the best so far; a lone member stays. Distances
// are the sums divided by p; since dividing by p never reverses an order, a
// sum above the best sum cannot give a smaller distance and its division is
// skipped, which changes no comparison.
//
// Bounded: a row remembers how far (root of the undivided sum) the nearest
// group other than its own was at its last full scan, less the largest move
// of any mean since. When its own mean is clearly nearer than that bound, no
// other group can be strictly nearer and the scan is skipped: the row stays
// and adds the same distance as the full scan would.
template <int P, bool Bounded>
double reassign(pass_workspace& w) {
    const int n = w.n, k = w.k, p = w.p;
    const double* means = w.means.data();
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const int g = w.work[i];
        if (w.members[g] == 1) continue;
        const double* row = w.rows + static_cast<std::size_t>(i) * p;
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
void lower_bounds(pass_workspace& w) {
    double largest = 0.0;
    for (int g = 0; g < w.k; ++g) {
        const std::size_t at = static_cast<std::size_t>(g) * w.p;
        largest = std::max(largest, std::sqrt(squared_sum<P>(&w.means[at], &w.old_means[at], w.p)));
    }
    largest *= 1.0 + kBoundMargin;
    for (double& bound : w.lower) bound -= largest;
}

template <int P>
double reassign_step(pass_workspace& w, bool first_step) {
    if (!w.bounded) return reassign<P, false>(w);
    if (!first_step) lower_bounds<P>(w);
    return reassign<P, true>(w);
}

double reassign_step(pass_workspace& w, bool first_step) {
    switch (w.p) {
        case 1: return reassign_step<1>(w, first_step);
        case 2: return reassign_step<2>(w, first_step);
        case 3: return reassign_step<3>(w, first_step);
        case 4: return reassign_step<4>(w, first_step);
        case 5: return reassign_step<5>(w, first_step);
        case 6: return reassign_step<6>(w, first_step);
        case 7: return reassign_step<7>(w, first_step);
        case 8: return reassign_step<8>(w, first_step);
        default: return reassign_step<0>(w, first_step);
    }
}

// One pass from the start in w.work until the total stops falling or the
// assignment returns to its checkpoint. Draws nothing. Returns the total of
// the last step; the partition is left in w.work.
double run_pass(pass_workspace& w) {
    std::fill(w.members.begin(), w.members.end(), 0);
    for (int i = 0; i < w.n; ++i) w.members[w.work[i]]++;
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
        total = reassign_step(w, step == 1);
        if (total >= previous) break;
    } while (w.work != w.saved);
    return total;
}

// Whether a pass's partition is the best one, up to the numbering of groups.
bool same_partition(const std::vector<int>& partition, const std::vector<int>& best, std::vector<int>& map) {
    std::fill(map.begin(), map.end(), -1);
    for (std::size_t i = 0; i < best.size(); ++i) {
        int j = best[i];
        if (map[j] == -1)
            map[j] = partition[i];
        else if (map[j] != partition[i])
            return false;
    }
    return true;
}

// The bookkeeping of the best partition, applied pass after pass in order.
struct best_partition {
    kcluster_result& result;
    std::vector<int> map;
    int passes_seen = 0;

    best_partition(kcluster_result& r, int nclusters) : result(r), map(static_cast<std::size_t>(nclusters), -1) {
        result.error = DBL_MAX;
        result.ifound = 0;
    }

    void add(const std::vector<int>& partition, double total) {
        const bool first = passes_seen++ == 0;
        if (!first && same_partition(partition, result.clusterid, map)) {
            result.ifound++;
        } else if (first || total < result.error) {
            result.ifound = 1;
            result.error = total;
            result.clusterid = partition;
        }
    }
};

}  // namespace

namespace {

// ---- passes on several threads ----

// Passes in flight: their starts, drawn in pass order on the calling
// thread, then the partitions and totals the passes end with.
struct pass_batch {
    std::vector<std::vector<int>> partitions;
    std::vector<double> totals;
    int size = 0;
    std::atomic<int> next{0};  // the next pass to take
    int completed = 0;         // passes done, under the pool's lock
    int active = 0;            // threads inside the batch, under the pool's lock
    bool out_of_memory = false;

    pass_batch(int capacity, int n)
        : partitions(static_cast<std::size_t>(capacity), std::vector<int>(static_cast<std::size_t>(n))),
          totals(static_cast<std::size_t>(capacity), 0.0) {}

    void draw(int nclusters, int n, int count) {
        size = count;
        next = 0;
        completed = 0;
        for (int b = 0; b < count; ++b) randomassign(nclusters, n, partitions[static_cast<std::size_t>(b)].data());
    }
};

// Worker threads that run the passes of one batch at a time alongside the
// calling thread, which meanwhile draws the next batch. Only the calling
// thread draws and books, so the generator and the best partition see the
// passes in order whatever the number of threads.
class pass_pool {
public:
    pass_pool(int workers, int nclusters, const point_table& points) {
        for (int t = 0; t < workers; ++t) spaces_.emplace_back(nclusters, points);
        try {
            for (int t = 0; t < workers; ++t) threads_.emplace_back([this, t] { work(spaces_[static_cast<std::size_t>(t)]); });
        } catch (const std::system_error&) {
            // Fewer threads than asked: the passes still all run.
        }
    }

    ~pass_pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        start_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    void start(pass_batch& batch) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            current_ = &batch;
            ++generation_;
        }
        start_.notify_all();
    }

    // The calling thread's share of the batch, then the wait for the rest.
    void finish(pass_batch& batch, pass_workspace& own) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++batch.active;
        }
        run_passes(batch, own);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return batch.completed == batch.size && batch.active == 0; });
    }

    // A batch is drawn anew only once no thread is inside it: a thread may
    // find a batch just finished, before the next one is started.
    void wait_until_left(pass_batch& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return batch.active == 0; });
    }

private:
    // The caller has entered the batch (counted in `active`) under the lock,
    // together with finding it: a thread that found a batch after it was
    // finished and reused would take passes still being drawn.
    void run_passes(pass_batch& batch, pass_workspace& w) {
        int done = 0;
        bool failed = false;
        for (int b = batch.next++; b < batch.size; b = batch.next++) {
            std::vector<int>& partition = batch.partitions[static_cast<std::size_t>(b)];
            try {
                std::swap(w.work, partition);
                batch.totals[static_cast<std::size_t>(b)] = run_pass(w);
                std::swap(w.work, partition);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            ++done;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch.completed += done;
            batch.out_of_memory = batch.out_of_memory || failed;
            --batch.active;
        }
        done_.notify_all();
    }

    void work(pass_workspace& w) {
        long seen = 0;
        while (true) {
            pass_batch* batch;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
                batch = current_;
                ++batch->active;
            }
            run_passes(*batch, w);
        }
    }

    std::vector<pass_workspace> spaces_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    pass_batch* current_ = nullptr;
    long generation_ = 0;
    bool stopping_ = false;
};

// Passes per batch: enough to keep every thread busy between two meetings,
// few enough that the starts of two batches stay small beside the points.
int batch_capacity(int threads, int n, int npass) {
    const long by_memory = std::max(1L, (1L << 22) / std::max(1, n));
    const long wanted = std::max(64L, 32L * threads);
    return static_cast<int>(std::max(1L, std::min({wanted, by_memory, static_cast<long>(npass)})));
}

void run_in_order(int nclusters, const point_table& points, int npass, const kcluster_options& options,
                  best_partition& best) {
    pass_workspace w(nclusters, points);
    for (int pass = 0; pass < npass; ++pass) {
        randomassign(nclusters, points.n, w.work.data());
        double total = run_pass(w);
        best.add(w.work, total);
        if (options.progress) options.progress(pass + 1);
    }
}

// Returns false when a pass ran out of memory.
bool run_on_threads(int nclusters, const point_table& points, int npass, const kcluster_options& options,
                    best_partition& best) {
    const int capacity = batch_capacity(options.threads, points.n, npass);
    pass_batch batches[2] = {pass_batch(capacity, points.n), pass_batch(capacity, points.n)};
    pass_workspace own(nclusters, points);
    pass_pool pool(options.threads - 1, nclusters, points);
    int drawn = std::min(capacity, npass), booked = 0, current = 0;
    batches[0].draw(nclusters, points.n, drawn);
    while (booked < npass) {
        pass_batch& batch = batches[current];
        pool.start(batch);
        const int next_count = std::min(capacity, npass - drawn);
        if (next_count > 0) {
            pool.wait_until_left(batches[1 - current]);
            batches[1 - current].draw(nclusters, points.n, next_count);
            drawn += next_count;
        }
        pool.finish(batch, own);
        if (batch.out_of_memory) return false;
        for (int b = 0; b < batch.size; ++b)
            best.add(batch.partitions[static_cast<std::size_t>(b)], batch.totals[static_cast<std::size_t>(b)]);
        booked += batch.size;
        if (options.progress) options.progress(booked);
        current = 1 - current;
    }
    return true;
}

}  // namespace

kcluster_result kcluster(int nclusters, const point_table& points, int npass, const kcluster_options& options) {
    kcluster_result result;
    if (points.n < nclusters) return result;
    try {
        best_partition best(result, nclusters);
        if (options.threads <= 1 || npass < 2)
            run_in_order(nclusters, points, npass, options, best);
        else if (!run_on_threads(nclusters, points, npass, options, best))
            throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        result = kcluster_result();
        result.ifound = -1;
    }
    return result;
}

}  // namespace grovet
