// Times the specificity scores of a family's columns for a set of groups.
//
//   separation_bench FAMILY.fasta GROUPS [SHUFFLES]
//
// The sequences are dealt to GROUPS groups in turn (sequence i to group
// i % GROUPS); the scores do not depend on which grouping is timed. Prints
// the CPU seconds of the scoring alone.
#include <ctime>
#include <cstdio>
#include <cstdlib>

#include "fasta_loader.h"
#include "separation.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: separation_bench FAMILY.fasta GROUPS [SHUFFLES]\n");
        return 2;
    }
    grovet::loaded_alignment a;
    if (grovet::loading_fasta_file(argv[1], a) != grovet::loading_status::ok) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    const int groups = std::atoi(argv[2]);
    if (groups < 1) {
        std::fprintf(stderr, "separation_bench: GROUPS must be a whole number of at least 1, not %s\n", argv[2]);
        return 2;
    }
    grovet::specificity_settings settings;
    if (argc > 3) settings.shuffles = std::atoi(argv[3]);
    std::vector<int> group_of(a.letters.size());
    for (std::size_t i = 0; i < group_of.size(); ++i) group_of[i] = static_cast<int>(i % groups);
    const std::clock_t start = std::clock();
    const auto scores = grovet::score_specificity(a.letters, group_of, groups, settings);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("sequences=%zu columns=%zu groups=%d shuffles=%d cpu_seconds=%.3f\n", a.letters.size(),
                scores.size(), groups, settings.shuffles, seconds);
    return 0;
}
