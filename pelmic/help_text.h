// The long-options section of pelmic's --help, printed after the usage text;
// every long option adds its lines here.
#pragma once

namespace pelmic {

// The lines that open --help, before the usage text.
inline constexpr const char* kDescription =
    "pelmic: scores how well each position's pair similarities follow those of the whole sequences\n"
    "Reads HSSP, aligned FASTA or PIR (\">\"), Stockholm, A3M and Clustal files, gzip-compressed or not\n"
    "(a file: it is read twice, so not a pipe).\n"
    "\n";

// Adjacent literals are joined with nothing between them, so each line carries its own "\n". main
// hands the text to seqio::run_program beside print_usage, which covers the one-letter options.
// The limits and defaults quoted here are plain words, not computed: --seed up to 4294967295
// repeats the check in set_seed, --gaps above 0 and at most 100 repeats percentage(), and the
// default of 10 repeats Settings::gap_limit, so a change there has to be made here too. --help and
// --version have no entry in kLongOptions; parse_options does not apply them.
inline constexpr const char* kLongOptionsHelp =
    "Long options:\n"
    "--seed=n\n"
    "   Seed of the shuffles of -S (0 to 4294967295), so that a run can be repeated;\n"
    "   without it the seed comes from the time of day and is shown on standard error.\n"
    "--tsv FILE\n"
    "   Also write the results as a tab-separated table: one row per position (scored\n"
    "   or not), NA where a value is missing and a status column saying why.\n"
    "--ref NAME\n"
    "   With --tsv, on a \">\" alignment: number the residues of sequence NAME (default:\n"
    "   the first) in the table's reference columns.\n"
    "--ref-start N\n"
    "   The number of the reference's first residue (default: the start of a /start-end\n"
    "   range ending its name, e.g. CDC15_YEAST/25-272, else 1).\n"
    "--gaps PERCENT\n"
    "   Score the positions with gaps in fewer than PERCENT % of the sequences (above 0,\n"
    "   at most 100; default 10), each over the pairs with a residue at both.\n"
    "--format FORM\n"
    "   Read the alignment as FORM: fasta, pir, hssp, stockholm, a3m or clustal,\n"
    "   gzip-compressed or not (default: recognised from the content).\n"
    "--help\n"
    "   Print this text and exit.\n"
    "--version\n"
    "   Print the version of pelmic and exit.\n";

}  // namespace pelmic
