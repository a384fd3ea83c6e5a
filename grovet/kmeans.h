// k-means engine: many random restarts, the best partition and how often it
// was reached; the group means; the random generator of the restarts.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace grovet {

// Points to group: n rows of a coordinates each, row after row.
struct point_table {
    int n = 0;
    int a = 0;
    std::vector<double> values;  // n x a
    const double* row(int i) const { return values.data() + static_cast<std::size_t>(i) * a; }
};

// A real strictly inside (0, 1) from a combined multiplicative congruential
// generator, seeded from the clock at the first draw of the process.
double uniform();

// Starts the generator from a given state instead of the clock, for tests.
// Both values must be in 1 .. 2147483562.
void seed_uniform(int s1, int s2);

// Starts the generator as its first draw would from the clock, with `seed`
// in place of the clock's time (srand, then two rand() values).
void seed_uniform_from(unsigned seed);

// The generator's state, which seed_uniform restores: draws made between
// the two leave no trace on the draws after.
void uniform_state(int& s1, int& s2);

// Whether the generator has a state (from a seed or a first draw).
bool uniform_seeded();

// A binomial variate: the number of successes in n trials of probability p
// (inversion below n p = 30, BTPE above).
int binomial(int n, double p);

// A random assignment of nelements rows to nclusters groups, every group
// getting at least one row (nclusters <= nelements).
void randomassign(int nclusters, int nelements, int clusterid[]);

// The K x a means of the groups of a partition (groups 0..K-1), summed in
// row order; a group without members has mean 0.
std::vector<double> getclustercentroids(int nclusters, const point_table& points, const std::vector<int>& clusterid);

// The outcome of a run of restarts.
struct kcluster_result {
    std::vector<int> clusterid;  // the best partition, groups 0..K-1
    double error = 0;            // its total: squared distances to the means, each divided by a
    int ifound = 0;              // passes that ended in it; 0 when n < K, -1 when memory ran out
};

struct kcluster_options {
    int threads = 1;  // threads running passes, the calling one included
    // Called on the calling thread as passes are booked, with the number
    // booked so far in this call (after every pass on one thread, after
    // every batch on several).
    std::function<void(int)> progress;
};

// Runs npass restarts of k-means from random partitions and keeps the best
// partition and the number of passes that reached it. Every restart draws
// its start from uniform() in pass order, on the calling thread; a row moves
// only to a strictly nearer mean (ties stay, then go to the lower group); a
// group's lone member stays; the means are recomputed once per step. The
// passes run on options.threads threads and are booked in pass order, so the
// result is the same for any number of threads.
kcluster_result kcluster(int nclusters, const point_table& points, int npass,
                         const kcluster_options& options = kcluster_options());

}  // namespace grovet
