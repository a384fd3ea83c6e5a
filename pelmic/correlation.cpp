// Ranks and the correlation coefficient of one position.
#include "correlation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace pelmic {

namespace {
constexpr int kCodes = seqio::kResidueCodes;
}  // namespace

float block_rank(long long first, long long count) {
    double last = static_cast<double>(first) + static_cast<double>(count - 1);
    return static_cast<float>((static_cast<double>(first) + last) / 2.0);
}

void position_ranks(const unsigned char* col, int n, const PairValues& matrix, PairTable& ranks,
                    bool residue_pairs_only) {
    // Pairs per ordered code pair (code of the earlier sequence first): a
    // sequence with code b pairs with every earlier sequence.
    long long pairs[kCodes][kCodes] = {};
    long long seen[kCodes] = {};
    for (int j = 1; j <= n; ++j) {
        int b = col[j];
        for (int a = 0; a < kCodes; ++a) pairs[a][b] += seen[a];
        ++seen[b];
    }
    if (residue_pairs_only)
        for (int a = 0; a < kCodes; ++a) pairs[a][0] = pairs[0][a] = 0;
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

namespace {

// Sort key of a value: ascending keys for descending values, -0 as 0.
std::uint32_t descending_key(float v) {
    if (v == 0.0f) v = 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::uint32_t ascending = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    return ~ascending;
}

// Ranks through a comparison sort and a binary search per value; used when
// pair numbers do not fit the 32 bits that the radix entries give them.
void rank_by_search(const float* values, long long count, float* ranks, float* work) {
    std::copy(values + 1, values + count + 1, work + 1);
    float* begin = work + 1;
    float* end = work + count + 1;
    std::sort(begin, end, std::greater<float>());
    for (long long k = 1; k <= count; ++k) {
        float* first = std::lower_bound(begin, end, values[k], std::greater<float>());
        float* last = std::upper_bound(first, end, values[k], std::greater<float>());
        ranks[k] = block_rank(first - work, last - first);
    }
}

}  // namespace

void rank_descending(const float* values, long long count, float* ranks, std::uint64_t* scratch,
                     std::uint64_t* spare) {
    if (count >= (1LL << 32)) {
        static_assert(sizeof(std::uint64_t) >= sizeof(float), "scratch holds the values");
        rank_by_search(values, count, ranks, reinterpret_cast<float*>(scratch));
        return;
    }
    if (count == 0) return;
    // Entries: key in the high half, pair number in the low half.
    std::uint64_t* a = scratch + 1;
    std::uint64_t* b = spare + 1;
    const std::size_t size = static_cast<std::size_t>(count);
    for (std::size_t k = 0; k < size; ++k)
        a[k] = static_cast<std::uint64_t>(descending_key(values[k + 1])) << 32 | (k + 1);
    for (int shift = 32; shift < 64; shift += 8) {
        std::size_t start[257] = {};
        for (std::size_t k = 0; k < size; ++k) ++start[(a[k] >> shift & 0xFF) + 1];
        if (start[(a[0] >> shift & 0xFF) + 1] == size) continue;  // one byte value: nothing to move
        for (int d = 0; d < 256; ++d) start[d + 1] += start[d];
        for (std::size_t k = 0; k < size; ++k) b[start[a[k] >> shift & 0xFF]++] = a[k];
        std::swap(a, b);
    }
    for (std::size_t first = 0; first < size;) {
        std::size_t last = first;
        while (last + 1 < size && a[last + 1] >> 32 == a[first] >> 32) ++last;
        float rank = block_rank(static_cast<long long>(first) + 1, static_cast<long long>(last - first) + 1);
        for (std::size_t k = first; k <= last; ++k) ranks[a[k] & 0xFFFFFFFFu] = rank;
        first = last + 1;
    }
}

double pair_mean(const float* y, long long count) {
    if (count == 0) return 0.0;
    double sum = 0.0;
    for (long long k = 1; k <= count; ++k) sum += y[k];
    return sum / static_cast<double>(count);
}

namespace {

// Protein-side sums over the valid pairs of one row, relative to the center.
struct RowSums {
    double y = 0.0;   // sum of y
    double yy = 0.0;  // sum of (y - center)^2
    double xy = 0.0;  // sum of (x - mean x) * y
};

// Four lanes of doubles, and the four floats they are loaded from.
typedef double Lanes __attribute__((vector_size(32)));
typedef float FloatLanes __attribute__((vector_size(16)));

// One row of pairs: y contiguous, the position side as deviations of the
// later sequences (0 for a gap), `valid` 1 or 0. The sums run in four
// independent lanes, one vector each.
__attribute__((target_clones("avx2", "default")))
void add_row(const float* y, const double* deviation, const double* valid, int count, double center,
             RowSums& sums) {
    Lanes sy = {0, 0, 0, 0}, syy = sy, sxy = sy;
    const Lanes c4 = {center, center, center, center};
    int t = 0;
    for (; t + 4 <= count; t += 4) {
        FloatLanes yf;
        Lanes w, d;
        std::memcpy(&yf, y + t, sizeof yf);
        std::memcpy(&w, valid + t, sizeof w);
        std::memcpy(&d, deviation + t, sizeof d);
        Lanes v = __builtin_convertvector(yf, Lanes);
        Lanes c = (v - c4) * w;
        sy += v * w;
        syy += c * c;
        sxy += d * v;
    }
    double tail_y = 0.0, tail_yy = 0.0, tail_xy = 0.0;
    for (; t < count; ++t) {
        double v = y[t];
        double c = (v - center) * valid[t];
        tail_y += v * valid[t];
        tail_yy += c * c;
        tail_xy += deviation[t] * v;
    }
    sums.y += (sy[0] + sy[1]) + (sy[2] + sy[3]) + tail_y;
    sums.yy += (syy[0] + syy[1]) + (syy[2] + syy[3]) + tail_yy;
    sums.xy += (sxy[0] + sxy[1]) + (sxy[2] + sxy[3]) + tail_xy;
}

}  // namespace

float correlation(const unsigned char* col, int n, const PairValues& x, const float* y, double y_center,
                  double* work) {
    // Valid pairs per ordered code pair (code of the earlier sequence first).
    long long pairs[kCodes][kCodes] = {};
    long long seen[kCodes] = {};
    for (int j = 1; j <= n; ++j) {
        int b = col[j];
        if (b == 0) continue;
        for (int a = 1; a < kCodes; ++a) pairs[a][b] += seen[a];
        ++seen[b];
    }
    // Position side from the counts: mean, spread, and whether it varies.
    long long m = 0;
    double sum_x = 0.0;
    bool x_varies = false;
    float x_first = 0.0f;
    for (int a = 1; a < kCodes; ++a)
        for (int b = 1; b < kCodes; ++b) {
            if (pairs[a][b] == 0) continue;
            if (m == 0) x_first = x[a][b];
            x_varies = x_varies || x[a][b] != x_first;
            m += pairs[a][b];
            sum_x += static_cast<double>(pairs[a][b]) * x[a][b];
        }
    if (m == 0 || !x_varies) return kNoVariation;
    const double mean_x = sum_x / static_cast<double>(m);
    double sxx = 0.0, sum_dx = 0.0;
    for (int a = 1; a < kCodes; ++a)
        for (int b = 1; b < kCodes; ++b) {
            if (pairs[a][b] == 0) continue;
            double d = x[a][b] - mean_x;
            sxx += static_cast<double>(pairs[a][b]) * d * d;
            sum_dx += static_cast<double>(pairs[a][b]) * d;
        }

    // Per sequence: its gap weight, and for every code present its deviation
    // as the later member of a pair with a sequence of that code.
    const std::size_t stride = static_cast<std::size_t>(n) + 1;
    double* valid = work;
    for (int j = 1; j <= n; ++j) valid[j] = col[j] != 0 ? 1.0 : 0.0;
    for (int a = 1; a < kCodes; ++a) {
        if (seen[a] == 0) continue;
        double* row = work + static_cast<std::size_t>(a) * stride;
        for (int j = 1; j <= n; ++j) row[j] = col[j] != 0 ? x[a][col[j]] - mean_x : 0.0;
    }

    RowSums sums;
    long long row_first = 1;  // pair number of (i, i + 1)
    for (int i = 1; i < n; row_first += n - i, ++i) {
        int a = col[i];
        if (a == 0) continue;
        add_row(y + row_first, work + static_cast<std::size_t>(a) * stride + i + 1, valid + i + 1, n - i,
                y_center, sums);
    }
    const double md = static_cast<double>(m);
    const double mean_y = sums.y / md;
    const double shift = mean_y - y_center;
    double syy = sums.yy - md * shift * shift;
    double sxy = sums.xy - mean_y * sum_dx;
    if (!(md * shift * shift < 1e4 * syy)) {
        // The valid pairs sit far from the center for their spread, or do
        // not vary at all: take the protein-side sums again around their own
        // mean, where a constant side gives exactly 0.
        syy = 0.0;
        sxy = 0.0;
        row_first = 1;
        for (int i = 1; i < n; row_first += n - i, ++i) {
            int a = col[i];
            if (a == 0) continue;
            const float* yr = y + row_first;
            const double* dr = work + static_cast<std::size_t>(a) * stride + i + 1;
            const double* wr = valid + i + 1;
            for (int t = 0; t < n - i; ++t) {
                double d = (yr[t] - mean_y) * wr[t];
                syy += d * d;
                sxy += dr[t] * (yr[t] - mean_y);
            }
        }
    }
    if (syy == 0.0) return kNoVariation;
    if (m <= 10) return kTooFewPairs;
    return static_cast<float>(sxy / (std::sqrt(sxx) * std::sqrt(syy)));
}

}  // namespace pelmic
