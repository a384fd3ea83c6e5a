// The long-options section of grovet's --help, printed after the usage text;
// every long option adds its lines here.
#pragma once

namespace grovet {

// Holds the part of the help output that covers long options, as one string constant built from
// adjacent literals that the language joins into a single text. Nothing here reads or checks an
// option: the ranges, defaults and exclusions, such as --passes not with -n or --max-groups not
// with -k, are plain words and have to be changed by hand together with the code that enforces
// them. Each literal must keep its own line break, since joining adds none and two lines would run
// together without it. Being inline, the constant can be included from several sources without a
// duplicate definition.
inline constexpr const char* kLongOptionsHelp =
    "   Long options (--name VALUE or --name=VALUE): \n"
    "\n"
    "     --threads N                  Number of threads for the k-means passes, 1 to 4096;\n"
    "                                     the result is the same whatever the number\n"
    "                                     Default value is the cores grovet may run on\n"
    "\n"
    "     --seed N                     Seed of the k-means random generator, 0 to 4294967295\n"
    "                                     Default value is taken from the clock and shown\n"
    "                                     on standard error\n"
    "\n"
    "     --progress                   Shows the k-means search on standard error a line\n"
    "                                     per number of groups tried (by default it is shown\n"
    "                                     in place on a terminal, and not otherwise)\n"
    "\n"
    "     --passes N                   k-means passes per call, 100 to 100000000 (not with\n"
    "                                     -n); fewer passes make the search faster\n"
    "                                     Default value is that of -n\n"
    "\n"
    "     --max-groups K               Largest number of groups the search tries, 2 to 50\n"
    "                                     (not with -k)\n"
    "                                     Default value is n/4 rounded up, at most 50\n"
    "\n"
    "     --ref NAME                   Reference sequence numbering the outputs below\n"
    "                                     Default value is the first sequence\n"
    "\n"
    "     --ref-start N                Number of the reference's first residue\n"
    "                                     Default value is 1\n"
    "\n"
    "     --tsv PREFIX                 Tables: PREFIX.columns.tsv, .sequences.tsv, .groups.tsv\n"
    "\n"
    "     --html FILE                  One self-contained page of the results\n"
    "\n"
    "     --jalview PREFIX             Jalview features and annotations of the SDPs\n"
    "\n"
    "     --pymol FILE                 PyMOL script selecting the SDP residues of the reference\n"
    "\n"
    "     --chimerax FILE              ChimeraX commands doing the same\n"
    "\n"
    "     --chain C                    Chain of the structure scripts\n"
    "                                     Default value is A\n"
    "\n"
    "     --help                       Prints this text and exits\n"
    "     --version                    Prints the version of grovet and exits\n"
    "\n";

}  // namespace grovet
