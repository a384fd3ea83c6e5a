// Fuzzes pelmic's external similarity file ("-M=file": lines i<TAB>j<TAB>value).
// The first input byte sets the number of sequences (1..64), the rest is the file.
#include <cmath>

#include "common.h"
#include "pair_ranks.h"
#include "similarity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::begin_input();
    const int n = 1 + data[0] % 64;
    fuzz::InputFile input(data + 1, size - 1);
    fuzz::SimilarityGrid grid(n);
    float** identities = grid.rows();
    std::FILE* messages = fuzz::Messages::get().stream();
    int status = pelmic::read_sim_mat(input.path(), n, identities, messages);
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
    fuzz::checked_pair_ranks(n, identities);
    return 0;
}
