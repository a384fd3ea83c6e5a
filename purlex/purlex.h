// The alignment filter: options, removal rules and output writers.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace purlex {

// Settings of one run, as the command line leaves them.
struct Options {
    float min_master_identity = 0.0f;    // -M=%
    float max_mutual_identity = 100.0f;  // -R=%
    float min_relative_length = 0.0f;    // -F=%
    char format = 'P';                   // -O=P|F|M
    bool drop_master_gap_columns = false;  // -G
    bool skip_master = false;              // -1
    bool list_removed = false;             // -V
};

// Reads the options from the third argument on, each by its second
// character; values start at the fourth character. A later option overrides
// an earlier one. Arguments that do not begin with "-" and unknown letters
// are passed over, each with "** Warning: ignored argument: WORD" on the
// warning stream. A percentage that is not a number from 0 to 100 (a
// trailing "%" allowed) and a format whose first character is not P, F or M
// end the program with a message naming the word and the expected form, on
// the message stream, status 1.
Options parse_options(int argc, const char* const* argv);

// Prints the usage text.
void print_usage(std::FILE* out);

// The alignment as the filter sees it: rows 1..n of codes, positions 1..l,
// rows padded with zero codes (see seqio::aln_row_bytes), names 1..n. Codes
// 1..20 are residues; the kept letter codes (seqio/residue.h) are letters
// that are written out but count as gaps everywhere else.
struct Alignment {
    int n = 0;
    int l = 0;
    unsigned char** aln = nullptr;
    std::vector<std::string> names;
};

// Identity of two rows, a single-precision percentage: identical residues
// over positions where both have one, 0 when either count is 0.
float identity(const unsigned char* a, const unsigned char* b, int l);

// Number of residue-bearing positions of a row.
int residue_count(const unsigned char* row, int l);

// The keep flags, indexed 1..n, after the removal rules and "-1".
std::vector<char> select_sequences(const Alignment& a, const Options& o);

// "-V": the removed sequences, "%4d: %s".
void write_removed(std::FILE* err, const Alignment& a, const std::vector<char>& keep);

// The kept sequences in the chosen format.
void write_sequences(std::FILE* out, const Alignment& a, const std::vector<char>& keep,
                     const Options& o);

// The whole program; returns the exit status. Input failures end the
// process through the reading library's abort routines.
int run(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// The same, showing `inspect` the alignment, the options and the keep
// flags once the rules have chosen (for the Python module's reasons).
using FilterInspector = std::function<void(const Alignment& a, const Options& o, const std::vector<char>& keep)>;
int run_filter(int argc, const char* const* argv, std::FILE* out, std::FILE* err, const FilterInspector& inspect);

// Why a sequence was removed: the first rule of select_sequences that it
// fails, with the value that failed it.
struct Removal {
    int index = 0;            // 1-based
    std::string rule;         // "master_identity", "length", "redundant" or "master" (-1)
    double value = 0;         // identity with the master or the earlier sequence, or length in % of the master's
    int earlier = 0;          // "redundant": the first earlier sequence above -R, 1-based
};

// The removed sequences of `keep`, in order, each with its reason.
std::vector<Removal> removal_reasons(const Alignment& a, const Options& o, const std::vector<char>& keep);

}  // namespace purlex
