// Shannon entropy of an alignment column.
#include "entropy.h"

#include <cmath>

namespace pelmic {

float log2_single(float x) {
    return static_cast<float>(std::log10(static_cast<double>(x)) / std::log10(2.0));
}

float calc_entrop(const unsigned char* col, int n, bool any_gaps) {
    long long count[21] = {};
    for (int j = 1; j <= n; ++j) ++count[col[j]];
    long long gaps = count[0];
    long long residues = n - gaps;
    // gaps / residues <= 0.1, compared exactly: 1 gap among 10 residues passes.
    if (residues == 0 || (!any_gaps && 10 * gaps > residues)) return kNoEntropy;
    float h = 0.0f;
    for (int a = 1; a <= 20; ++a) {
        if (count[a] == 0) continue;
        float f = static_cast<float>(count[a]) / static_cast<float>(residues);
        float term = f * log2_single(f);
        h = h - term;
    }
    return h;
}

}  // namespace pelmic
