// Alignment reader: HSSP files and ">" record files (PIR as written by purlex,
// and FASTA), in a measuring phase and a reading phase.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "seqio/aln_input.h"

namespace seqio {

enum class AlnType { unknown, hssp, pir };

// The word printed in the drivers' report line: "-----", "hssp" or "pir".
const char* aln_type_word(AlnType type);

// What the measuring phase found. n counts the sequences (the master is
// sequence 1), l the positions. For an HSSP file they come from its
// NALIGN and SEQLENGTH lines, which may be missing.
struct AlnMeasure {
    std::string path;
    std::FILE* file = nullptr;  // open between the two phases (null for records)
    // A Stockholm, A3M or Clustal file's decoded records, read instead of a
    // file (as ">" records, type pir).
    std::shared_ptr<DecodedRecords> records;
    AlnType type = AlnType::unknown;
    bool has_seqlength = false;
    bool has_nalign = false;
    long long n = 0;
    long long l = 0;
};

// Largest number of sequences or positions accepted. Sizes are int in the
// programs' arrays, and each row keeps two spare positions.
constexpr long long kMaxAlnDimension = 2000000000LL;

// Measuring phase. Ends the program when the file cannot be opened or is
// not a regular file, which could not be read a second time (a pipe)
// ("** Error: Can't read alignment file: ...") or has no line of at least
// three characters (archivinc -1), or, for HSSP, no "## PROTEINS" line
// (archivinc 1).
AlnMeasure read_aln_measure(const char* path);

// The values the report line prints: 0 for whatever the file left undefined.
int reported_n(const AlnMeasure& m);
int reported_l(const AlnMeasure& m);

// Checks that the measured file can be read: a recognised type, and for HSSP
// both size lines with sensible values. Otherwise prints one "** Error: ..."
// line naming the file and the problem and ends the program with status 1.
void check_aln_measure(const AlnMeasure& m);

// Per-position HSSP annotations (pelmic), indexed 1..L.
struct AlnAnnotations {
    std::vector<int> pdbnum;
    std::vector<char> chain;
    std::vector<int> acc;
    std::vector<int> var;
    std::vector<char> sec_str;
    // Sizes every field for L positions with the values before reading:
    // acc and var -1, sec_str '-', the rest 0 / blank.
    void reset(int l);
};

// Which codes the reading phase stores for the letters that are not among
// the 20 amino acids: 0, as for a gap, or the kept letter codes
// (seqio/residue.h), for a program that writes the sequences out.
enum class LetterCodes { residues, kept };

// Reading phase. `aln` has rows 1..N, each with room for positions 0..L+1,
// all zero. Fills it and, when not null, the annotations (HSSP: from the
// first block; ">" files: position numbers) or the names (names[1..N]).
// Closes the file. Ends the program when an HSSP block header does not follow
// on from the previous one (the first starting at 1, each next one after
// the previous one's last sequence, none beyond NALIGN; the message names the
// line), when an HSSP block has fewer than L residue lines (archivinc 2), or
// when a ">" record is longer than the first. A ">" record shorter than the
// first gets one warning line on the warning stream and gaps at its end.
void read_aln(AlnMeasure& m, unsigned char** aln, AlnAnnotations* annotations,
              std::vector<std::string>* names, LetterCodes letters = LetterCodes::residues);

// The headers of a measured ">" file, names[1..N] (names[0] empty), read
// without its residues; closes the file.
std::vector<std::string> read_record_names(AlnMeasure& m);

}  // namespace seqio

namespace seqio {

// Row length of the code matrix: positions 0..L+1, padded with zeros to a
// multiple of 64 bytes so that rows can be compared in whole vector blocks.
std::size_t aln_row_bytes(int l);

// Allocates the code matrix of the reading phase, all zero: the row table
// (on failure errormem -1), then rows 1..N (on failure errormem r), booked
// against the run's memory budget (seqio/memory.h): rows beyond it are
// refused before any is taken, under the step of the first that does not fit.
unsigned char** allocate_aln(int n, int l);

}  // namespace seqio
