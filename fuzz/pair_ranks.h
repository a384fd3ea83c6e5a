// pelmic's protein-similarity grid and the ranks of its pairs, shared by the
// harnesses that reach them (the alignment read as pelmic reads it, and the
// external similarity file).
#pragma once

#include <cstdint>
#include <vector>

#include "common.h"
#include "correlation.h"
#include "similarity.h"

namespace fuzz {

// An (n + 1) x (n + 1) grid of zeros, rows 1..n addressed as pelmic's
// similarity routines expect.
class SimilarityGrid {
public:
    explicit SimilarityGrid(int n)
        : n1_(static_cast<std::size_t>(n) + 1), cells_(n1_ * n1_, 0.0f), rows_(n1_) {
        for (std::size_t i = 0; i < n1_; ++i) rows_[i] = cells_.data() + i * n1_;
    }
    float** rows() { return rows_.data(); }

private:
    std::size_t n1_;
    std::vector<float> cells_;
    std::vector<float*> rows_;
};

// The descending ranks of the n(n - 1)/2 pair values, each checked to lie in
// 1..pairs; entries 1..pairs of the result are used.
inline std::vector<float> checked_pair_ranks(int n, float** similarities) {
    const long long pairs = pelmic::pair_count(n);
    const std::size_t entries = static_cast<std::size_t>(pairs) + 5;
    std::vector<float> y(entries), ranks(entries);
    std::vector<std::uint64_t> scratch(entries), spare(entries);
    pelmic::pair_vector(n, similarities, y.data());
    pelmic::rank_descending(y.data(), pairs, ranks.data(), scratch.data(), spare.data());
    for (long long k = 1; k <= pairs; ++k)
        if (!(ranks[k] >= 1.0f && ranks[k] <= static_cast<float>(pairs))) finding("rank outside 1..pairs");
    return ranks;
}

}  // namespace fuzz
