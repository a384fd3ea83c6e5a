// Reads one alignment as the programs do (measure, check, allocate, read
// with names) and prints the wall time in milliseconds and the peak
// resident memory in kB.
//   read_bench FILE [FORM]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "seqio/aln_input.h"
#include "seqio/aln_reader.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_bench FILE [FORM]\n");
        return 1;
    }
    seqio::AlnForm form = seqio::AlnForm::detect;
    if (argc > 2 && !seqio::parse_aln_form(argv[2], &form)) return 1;
    seqio::set_aln_form(form);
    const auto start = std::chrono::steady_clock::now();
    seqio::AlnMeasure m = seqio::read_aln_measure(argv[1]);
    seqio::check_aln_measure(m);
    const int n = static_cast<int>(m.n), l = static_cast<int>(m.l);
    unsigned char** aln = seqio::allocate_aln(n, l);
    std::vector<std::string> names(static_cast<std::size_t>(n) + 1);
    seqio::read_aln(m, aln, nullptr, &names);
    const auto end = std::chrono::steady_clock::now();
    long checksum = 0;
    for (int s = 1; s <= n; ++s)
        for (int p = 1; p <= l; ++p) checksum += aln[s][p];
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d x %d\t%lld ms\t%ld kB\tchecksum %ld\n", n, l,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count()),
                usage.ru_maxrss, checksum);
    return 0;
}
