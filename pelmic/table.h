// The results as a tab-separated table (--tsv): one row per alignment
// position, scored or not, with NA and a status where a value is missing.
#pragma once

#include <string>

#include "permutations.h"
#include "seqio/aln_reader.h"

namespace pelmic {

// What the table's header and reference columns need, fixed before scoring.
struct TableSetup {
    std::string command_line;
    std::string matrix_path;
    std::string alignment_word;  // "hssp" or "pir"
    bool hssp = false;           // structure annotations present; no reference columns
    bool rank = true;
    bool entropy = true;
    int shuffles = 0;
    unsigned seed = 0;
    std::string external_path;   // empty without "-M"
    std::string reference_name;  // ">" files: the numbered sequence
    long reference_start = 1;
    std::string reference_range;   // "25-272" when the name ends in one, else empty
    long reference_range_start = 0;
    bool numbered_by_range = false;  // the numbers start where that range does
    bool gaps_given = false;     // --gaps: the share of gaps below which a position is scored
    float gap_limit = 10.0f;
};

// Everything known about one position when its row is written.
struct PositionValues {
    int position = 0;
    char master = '-';     // the first sequence's letter, '-' for a gap
    char reference = '-';  // ">" files
    long reference_number = 0;
    bool scored = false;
    float score = 0.0f;
    float entropy = 0.0f;
    const Significance* significance = nullptr;  // with shuffles, scored positions
};

// The "#" lines and the column names.
std::string table_header(const TableSetup& t);

// One row; `a` holds the annotations of the position (HSSP).
std::string table_row(const TableSetup& t, const seqio::AlnAnnotations& a, const PositionValues& v);

}  // namespace pelmic
