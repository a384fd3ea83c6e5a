// Command line of pelmic: run settings, option parsing and the usage text.
#pragma once

#include <cstdio>
#include <string>

namespace pelmic {

constexpr const char* kVersion = "3.4";

// The external-similarity path that means "none"; any path containing six
// dashes in a row is taken the same way.
constexpr const char* kNoExternalPath = "-------";

// Settings of one run, fixed once the command line has been read.
struct Settings {
    bool rank = true;     // "-N" switches to linear correlation
    bool entropy = true;  // "-E" skips it; every position then reads -1
    int shuffles = 0;     // "-S=n": random alignments for the significance columns
    std::string external_path = kNoExternalPath;  // "-M=file"
    bool list_similarities = false;  // "-1"
    bool list_two_class = false;     // "-2"
    bool list_permutations = false;  // "-3"
    bool list_alignment = false;     // "-5"
    bool seed_given = false;  // "--seed=N": the permutations' seed, else taken from `date`
    unsigned seed = 0;
    std::string table_path;      // "--tsv FILE": the results as a table, besides the result lines
    std::string reference_name;  // "--ref NAME": the sequence the table numbers (">" files), else the first
    bool reference_start_given = false;
    long reference_start = 1;  // "--ref-start N": the number of the reference's first residue
    bool gaps_given = false;   // "--gaps PERCENT": positions with fewer gaps than this are scored,
    float gap_limit = 10.0f;   // each over the pairs with a residue at both, ranked among themselves
    std::string command_line;  // the words of the run, for the table's header

    bool uses_external() const;
};

// Reads the options from the third argument on: one-letter options by their
// second character, the value of a valued one from its fourth character on;
// long options as "--name=VALUE" or "--name VALUE". A later option overrides
// an earlier one. Other words (not starting with "-", unknown letters and
// names) are passed over, each with "** Warning: ignored argument: WORD" on
// the warning stream. A negative (or larger than int) "-S" count prints
// "** Invalid 'nsuffl' (n)", an "-S" value that is not a whole number or a
// "--seed" value that is not one from 0 to 4294967295, an empty "--tsv" or
// "--ref", a "--ref-start" that is not a whole number from -999999 to
// 999999999, and "--ref" or "--ref-start" without "--tsv" a message naming
// the word and the expected form, on the message stream; each ends the
// program with status 1.
Settings parse_options(int argc, const char* const* argv);

// The usage text, printed when fewer than two arguments are given.
void print_usage(std::FILE* out);

}  // namespace pelmic
