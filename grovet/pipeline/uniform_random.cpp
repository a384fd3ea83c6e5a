// The generator of the k-means starts and of the draws the search's cost
// is measured with. Its sequence of values is part of the results: runs
// with the same seed give the same partitions.
#include "pipeline/uniform_random.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace grovet {

namespace {
// One state per thread: the search draws on the thread that runs the
// analysis only, so that two analyses in one process (the Python module's
// threads) never share a sequence. Initial-exec: in the Python module, a
// shared object, the general model would look the state up through a call
// at every draw, the k-means starts' hottest path.
thread_local std::int32_t s1 __attribute__((tls_model("initial-exec"))) = 0;
thread_local std::int32_t s2 __attribute__((tls_model("initial-exec"))) = 0;
constexpr std::int32_t m1 = 2147483563;
constexpr std::int32_t m2 = 2147483399;
}  // namespace

void seed_uniform(int seed1, int seed2) {
    s1 = seed1;
    s2 = seed2;
}

// srand(seed) then two rand() values, from a generator of the caller's own:
// glibc's rand() is random() on a 128-byte state, shared by the process.
void seed_uniform_from(unsigned seed) {
    char state[128];
    random_data data;
    std::memset(&data, 0, sizeof data);
    initstate_r(seed, state, sizeof state, &data);
    std::int32_t value = 0;
    random_r(&data, &value);
    s1 = value;
    random_r(&data, &value);
    s2 = value;
}

void forget_uniform_state() {
    s1 = 0;
    s2 = 0;
}

void uniform_state(int& seed1, int& seed2) {
    seed1 = s1;
    seed2 = s2;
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

}  // namespace grovet
