// Stability-driven k-means search: five agreeing runs per K and the
// validity index that picks among the stable K.
#include "grouping.h"

#include <algorithm>
#include <cmath>

#include "kmeans.h"

namespace grovet {

namespace {

// Same-group relations of all pairs agree exactly when the groups of the two
// partitions correspond one to one.
bool same_pairs(const std::vector<int>& a, const std::vector<int>& b, int groups) {
    // A value of -1 marks a group not paired yet. Both directions are needed: for a = {0, 1} and b
    // = {0, 0}, row 1 finds backward[0] already taken by group 0 and the partitions differ, which
    // forward alone would miss.
    std::vector<int> forward(static_cast<std::size_t>(groups), -1), backward(static_cast<std::size_t>(groups), -1);
    for (std::size_t i = 0; i < a.size(); ++i) {
        int x = a[i], y = b[i];
        if (forward[x] == -1 && backward[y] == -1) {
            forward[x] = y;
            backward[y] = x;
        } else if (forward[x] != y || backward[y] != x) {
            return false;
        }
    }
    return true;
}

double squared_norm(const double* v, int a) {
    double s = 0;
    for (int c = 0; c < a; ++c) s += v[c] * v[c];
    return s;
}

}  // namespace

// Labels index the map directly, so they must not be negative. For example, {2, 0, 2, 1} becomes
// {0, 1, 0, 2}.
void renumber_by_first_appearance(std::vector<int>& assignment) {
    int largest = 0;
    for (int g : assignment) largest = std::max(largest, g);
    std::vector<int> map(static_cast<std::size_t>(largest) + 1, -1);
    int next = 0;
    for (int& g : assignment) {
        if (map[g] == -1) map[g] = next++;
        g = map[g];
    }
}

void kmeans_v2_2(int n, int a, double** coordinates, int** mask, int K, const std::string& /*index_name*/,
                 int passes, double minimum_found_fraction, int repeats, int& unstable,
                 std::vector<int>& assignment, int& average_found, double& index_value,
                 double& f_fisher) {
    std::vector<double> weights(static_cast<std::size_t>(a), 1.0);
    unstable = 0;
    average_found = 0;
    std::vector<int> first, previous, current(static_cast<std::size_t>(n));
    long found_total = 0;
    for (int r = 1; r <= repeats; ++r) {
        double error = 0;
        int found = 0;
        kcluster(K, n, a, coordinates, mask, weights.data(), 0, passes, 'a', 'e', current.data(), &error, &found);
        // With 500 passes and a fraction of 0.1, 49 finds reject K and 50 are enough. A rejection
        // returns before the assignment and both index values are written, so callers must look at
        // unstable first.
        if (passes * minimum_found_fraction > found) {
            unstable = 1;
            return;
        }
        // Comparing neighbours is enough: one-to-one correspondence carries over from call to
        // call, so the last partition also matches the first.
        if (r >= 2 && !same_pairs(previous, current, K)) {
            unstable = 1;
            return;
        }
        found_total += found;
        if (r == 1) first = current;
        previous = current;
    }
    average_found = static_cast<int>(found_total / repeats);
    assignment = first;
    // Renumbering comes before the counts and means below, so that both follow the labels handed
    // back.
    renumber_by_first_appearance(assignment);

    std::vector<int> members(static_cast<std::size_t>(K), 0);
    for (int g : assignment) members[g]++;
    std::vector<double> mean_store(static_cast<std::size_t>(K) * a);
    std::vector<int> mean_mask_store(static_cast<std::size_t>(K) * a);
    std::vector<double*> means(static_cast<std::size_t>(K));
    std::vector<int*> mean_mask(static_cast<std::size_t>(K));
    for (int g = 0; g < K; ++g) {
        means[g] = &mean_store[static_cast<std::size_t>(g) * a];
        mean_mask[g] = &mean_mask_store[static_cast<std::size_t>(g) * a];
    }
    getclustercentroids(K, n, a, coordinates, mask, assignment.data(), means.data(), mean_mask.data(), 0, 'a');

    double w1 = 0, w2 = 0, b1 = 0, b2 = 0;
    std::vector<double> difference(static_cast<std::size_t>(a));
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < a; ++c) difference[c] = coordinates[i][c] - means[assignment[i]][c];
        double d2 = squared_norm(difference.data(), a);
        w1 += std::sqrt(d2);
        w2 += d2;
    }
    // Each mean is measured from the origin, so this is the spread around the overall mean only
    // when the coordinates are centred there.
    for (int g = 0; g < K; ++g) {
        double d2 = squared_norm(means[g], a);
        b1 += members[g] * std::sqrt(d2);
        b2 += members[g] * d2;
    }
    // Both ratios need 1 < K < n, or a divisor becomes zero.
    f_fisher = (b2 / (K - 1)) / (w2 / (n - K));
    index_value = (b1 / (K - 1)) / (w1 / (n - K));
}

// The option can only raise the count: n = 30 gives 500 with an option of 200, and 800 with one of
// 800.
int kmeans_passes(int n, int iterations_option) {
    long passes = 10L * n;
    if (passes < 500) passes = 500;
    if (iterations_option > passes) passes = iterations_option;
    return passes > 2147483647L ? 2147483647 : static_cast<int>(passes);
}

// For n = 10 this gives 2 + 1 = 3; from n = 197 on it stays at 50.
int maximum_groups(int n) {
    int k = n / 4 + (n % 4 != 0 ? 1 : 0);
    return k > 50 ? 50 : k;
}

}  // namespace grovet
