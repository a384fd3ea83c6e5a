// Command line of pelmic: options recognised by their second character.
#include "options.h"

#include <climits>
#include <cstring>

#include "seqio/abort.h"
#include "seqio/numbers.h"

namespace pelmic {

namespace {
// The value of an option starts at its fourth character ("-S=5", "-Sx5");
// a shorter argument has an empty value.
}  // namespace

bool Settings::uses_external() const { return external_path.find("------") == std::string::npos; }

Settings parse_options(int argc, const char* const* argv) {
    Settings s;
    for (int i = 3; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') continue;
        const char* value = seqio::option_value(arg);
        switch (arg[1]) {
            case 'M': s.external_path = value; break;
            case 'N': s.rank = false; break;
            case 'E': s.entropy = false; break;
            case 'S': {
                long long n = seqio::parse_integer(value);
                // Loops count up to and including the value: INT_MAX itself would never end them.
                if (n < 0 || n >= INT_MAX) seqio::fail("** Invalid 'nsuffl' (%lld)\n", n);
                s.shuffles = static_cast<int>(n);
                break;
            }
            case '1': s.list_similarities = true; break;
            case '2': s.list_two_class = true; break;
            case '3': s.list_permutations = true; break;
            case '5': s.list_alignment = true; break;
            default: break;
        }
    }
    return s;
}

void print_usage(std::FILE* out) {
    std::fprintf(out, "\nPelmic-Corvane v. %s\n\n", kVersion);
    std::fprintf(out, "** Usage:  pelmic  aln_file(HSSP|PIR/FASTA)  matrix(Maxhom|raw)  [options]\n");
    std::fprintf(out, "\nOptions (Take a look at the user manual for a detailed description):\n");
    std::fprintf(out, "-E Skip entropy calculation.\n");
    std::fprintf(out, "-S=n\n   Generate 'n' random alns in order to associate Z-scores and P-values.\n");
    std::fprintf(out, "   to the correlation scores.\n");
    std::fprintf(out, "   The default is to skip suffling and report a single correlation score.\n");
    std::fprintf(out, "   It can take a long time for the program to run for large 'n' and many sequences.\n");
    std::fprintf(out, "-M=file\n   Read and use protein 'similarity' matrix from an external file\n");
    std::fprintf(out, "   instead of calculating it from the alignment.\n");
    std::fprintf(out, "   This option is used to 'impose' and external functional classification.\n");
    std::fprintf(out, "   instead of the one implicit in the alignment.\n");
    std::fprintf(out, "   Line format:prot_nr1<TAB>prot_nr2<TAB>functional_similarity\n");
    std::fprintf(out, "-N\n   Use Pearson's normal correlation instead of the default Spearman's non-parametric\n");
    std::fprintf(out, "   rank correlation.\n");
    std::fprintf(out, "\nOutput format:\n");
    std::fprintf(out, "|%%4d %%4c %%4d %%c   %%3d  %%6.3f   %%c %%3d  xx %%9.4f [%%9.4f %%e %%9.4f %%e]|\n");
    std::fprintf(out, "nr aa pdbn chain acc entrop secstr var xx CVN_VAL [Zscr_pos Pval_pos Zscr_glob Pval_glob]\n\n");
}

}  // namespace pelmic
