// Command line of purlex: options recognised by their second character.
#include <cstring>

#include "purlex.h"
#include "seqio/numbers.h"

namespace purlex {

Options parse_options(int argc, const char* const* argv) {
    Options o;
    for (int i = 3; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') continue;
        const char* value = seqio::option_value(arg);
        switch (arg[1]) {
            case 'M': o.min_master_identity = seqio::to_single(seqio::parse_decimal(value)); break;
            case 'R': o.max_mutual_identity = seqio::to_single(seqio::parse_decimal(value)); break;
            case 'F': o.min_relative_length = seqio::to_single(seqio::parse_decimal(value)); break;
            case 'O': o.format = value[0]; break;
            case 'G': o.drop_master_gap_columns = true; break;
            case '1': o.skip_master = true; break;
            case 'V': o.list_removed = true; break;
            default: break;
        }
    }
    return o;
}

void print_usage(std::FILE* out) {
    std::fprintf(out, "** Usage:  purlex  aln_file(HSSP,PIR)  matrix  [options]\n");
    std::fprintf(out,
                 "   Options:\n"
                 "            -M=%%     (Remove sequences with lower percentage of identity with master)\n");
    std::fprintf(out, "            -R=%%     (Remove sequences with more that this percentage identity among them)\n");
    std::fprintf(out, "            -F=%%     (Remove fragments. (len<%%master)\n");
    std::fprintf(out, "            -G       (Remove columns with gaps in master sequence. Under dev. Ugly printing :-(\n");
    std::fprintf(out, "            -1       (Skip master. For DATABASE HSSPs ONLY\n");
    std::fprintf(out, "            -O=P|F|M (Output: PIR(default), FASTA or MULL. \n");
}

}  // namespace purlex
