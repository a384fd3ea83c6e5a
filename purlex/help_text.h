// The long-options section of purlex's --help, printed after the usage text;
// every long option adds its lines here.
#pragma once

namespace purlex {

// The lines that open --help, before the usage text.
inline constexpr const char* kDescription =
    "purlex: filters a protein alignment by identity and length, and writes it as PIR, FASTA or MULL\n"
    "Reads HSSP, aligned FASTA or PIR (\">\"), Stockholm, A3M and Clustal files, gzip-compressed or not\n"
    "(a file: it is read twice, so not a pipe).\n"
    "\n";

inline constexpr const char* kLongOptionsHelp =
    "   Diagnostic option:\n"
    "            -V       (List the removed sequences on standard error)\n"
    "   Long options:\n"
    "            --format FORM (Read the alignment as fasta, pir, hssp, stockholm, a3m\n"
    "                      or clustal, gzip-compressed or not; default: from the content)\n"
    "            --help    (Print this text and exit)\n"
    "            --version (Print the version of purlex and exit)\n";

}  // namespace purlex
