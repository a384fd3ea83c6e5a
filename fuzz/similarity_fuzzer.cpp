// Fuzzes pelmic's external similarity file ("-M=file": lines i<TAB>j<TAB>value).
// The first input byte sets the number of sequences (1..64), the rest is the file.
#include <cmath>
#include <vector>

#include "common.h"
#include "correlation.h"
#include "similarity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::begin_input();
    const int n = 1 + data[0] % 64;
    fuzz::InputFile input(data + 1, size - 1);
    const std::size_t n1 = static_cast<std::size_t>(n) + 1;
    std::vector<float> cells(n1 * n1, 0.0f);
    std::vector<float*> identities(n1);
    for (std::size_t i = 0; i < n1; ++i) identities[i] = cells.data() + i * n1;
    std::FILE* messages = fuzz::Messages::get().stream();
    int status = pelmic::read_sim_mat(input.path(), n, identities.data(), messages);
    if (status < 0 || status > 6) fuzz::finding("status outside 0..6");
    if (status != 0) {
        if (!fuzz::Messages::get().printed()) fuzz::finding("error without a message");
        return 0;
    }
    for (int i = 1; i < n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            float v = identities[i][j];
            if (!std::isfinite(v) || v != identities[j][i]) fuzz::finding("pair value not finite or not mirrored");
        }
    const long long pairs = pelmic::pair_count(n);
    const std::size_t entries = static_cast<std::size_t>(pairs) + 5;
    std::vector<float> y(entries), ranks(entries);
    std::vector<std::uint64_t> scratch(entries), spare(entries);
    pelmic::pair_vector(n, identities.data(), y.data());
    pelmic::rank_descending(y.data(), pairs, ranks.data(), scratch.data(), spare.data());
    for (long long k = 1; k <= pairs; ++k)
        if (!(ranks[k] >= 1.0f && ranks[k] <= static_cast<float>(pairs))) fuzz::finding("rank outside 1..pairs");
    return 0;
}
