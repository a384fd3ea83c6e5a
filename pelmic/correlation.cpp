// Ranks and the correlation coefficient of one position.
#include "correlation.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace pelmic {

namespace {
constexpr int kCodes = seqio::kResidueCodes;
}  // namespace

float block_rank(long long first, long long count) {
    double last = static_cast<double>(first) + static_cast<double>(count - 1);
    return static_cast<float>((static_cast<double>(first) + last) / 2.0);
}

void position_ranks(const unsigned char* col, int n, const PairValues& matrix, PairTable& ranks) {
    // Pairs per ordered code pair (code of the earlier sequence first): a
    // sequence with code b pairs with every earlier sequence.
    long long pairs[kCodes][kCodes] = {};
    long long seen[kCodes] = {};
    for (int j = 1; j <= n; ++j) {
        int b = col[j];
        for (int a = 0; a < kCodes; ++a) pairs[a][b] += seen[a];
        ++seen[b];
    }
    struct Entry {
        float value;
        long long pairs;
        int a, b;
    };
    Entry entries[kCodes * kCodes];
    int used = 0;
    for (int a = 0; a < kCodes; ++a)
        for (int b = 0; b < kCodes; ++b) {
            ranks.v[a][b] = 0.0f;
            if (pairs[a][b] > 0) entries[used++] = Entry{matrix[a][b], pairs[a][b], a, b};
        }
    std::sort(entries, entries + used,
              [](const Entry& x, const Entry& y) { return x.value > y.value; });
    long long before = 0;  // pairs with a larger value
    for (int e = 0; e < used;) {
        int end = e;
        long long block = 0;
        while (end < used && entries[end].value == entries[e].value) block += entries[end++].pairs;
        float rank = block_rank(before + 1, block);
        for (; e < end; ++e) ranks.v[entries[e].a][entries[e].b] = rank;
        before += block;
    }
}

void rank_descending(const float* values, long long count, float* ranks, float* work) {
    std::copy(values + 1, values + count + 1, work + 1);
    float* begin = work + 1;
    float* end = work + count + 1;
    std::sort(begin, end, std::greater<float>());
    for (long long k = 1; k <= count; ++k) {
        float v = values[k];
        float* first = std::lower_bound(begin, end, v, std::greater<float>());
        float* last = std::upper_bound(first, end, v, std::greater<float>());
        ranks[k] = block_rank(first - work, last - first);
    }
}

float correlation(const unsigned char* col, int n, const PairValues& x, const float* y) {
    long long m = 0;
    double sum_x = 0.0, sum_y = 0.0;
    long long row_first = 1;  // pair number of (i, i + 1)
    for (int i = 1; i < n; row_first += n - i, ++i) {
        int a = col[i];
        if (a == 0) continue;
        const float* xr = x[a];
        const float* yr = y + row_first;  // yr[t]: pair (i, i + 1 + t)
        const unsigned char* cr = col + i + 1;
        for (int t = 0, count = n - i; t < count; ++t) {
            int b = cr[t];
            if (b == 0) continue;
            ++m;
            sum_x += xr[b];
            sum_y += yr[t];
        }
    }
    if (m == 0) return kNoVariation;
    double mean_x = sum_x / static_cast<double>(m);
    double mean_y = sum_y / static_cast<double>(m);
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    row_first = 1;
    for (int i = 1; i < n; row_first += n - i, ++i) {
        int a = col[i];
        if (a == 0) continue;
        const float* xr = x[a];
        const float* yr = y + row_first;
        const unsigned char* cr = col + i + 1;
        for (int t = 0, count = n - i; t < count; ++t) {
            int b = cr[t];
            if (b == 0) continue;
            double dx = xr[b] - mean_x;
            double dy = yr[t] - mean_y;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
        }
    }
    if (sxx == 0.0 || syy == 0.0) return kNoVariation;
    if (m <= 10) return kTooFewPairs;
    return static_cast<float>(sxy / (std::sqrt(sxx) * std::sqrt(syy)));
}

}  // namespace pelmic
