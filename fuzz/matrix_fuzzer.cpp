// Fuzzes the amino-acid matrix reader (raw entries and Maxhom tables).
#include <cmath>

#include "common.h"
#include "seqio/matrix_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::begin_input();
    fuzz::InputFile input(data, size);
    try {
        seqio::AaMatrix m = seqio::read_aa_mat(input.path(), fuzz::null_stream());
        // Row and column 0 belong to gaps and unknown letters: cleared, [0][0] aside.
        for (int k = 1; k < seqio::kResidueCodes; ++k)
            if (m.v[0][k] != 0.0f || m.v[k][0] != 0.0f) fuzz::finding("gap row or column not cleared");
        for (const auto& row : m.v)
            for (float v : row)
                if (std::isnan(v)) fuzz::finding("matrix value is not a number");
    } catch (const fuzz::ProgramExit& e) {
        fuzz::check_failure(e);
    }
    return 0;
}
