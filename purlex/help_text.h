// The long-options section of purlex's --help, printed after the usage text;
// every long option adds its lines here.
#pragma once

namespace purlex {

inline constexpr const char* kLongOptionsHelp =
    "   Long options:\n"
    "            --format FORM (Read the alignment as fasta, pir, hssp, stockholm, a3m\n"
    "                      or clustal, gzip-compressed or not; default: from the content)\n"
    "            --help    (Print this text and exit)\n"
    "            --version (Print the version of purlex and exit)\n";

}  // namespace purlex
