// Stockholm reader: blocks of "name residues" lines, markup lines skipped,
// "//" at the end; a "#=GC RF" line marks the match columns.
#include <string>

#include "aln_forms.h"

namespace seqio {

namespace {

// Reads one alignment that may be split into blocks, joining the pieces of each sequence into one
// row. read_stockholm sorts the lines: sequence lines go through split_sequence_line to
// BlockRows::add, blank lines and the closing "//" call end_block, and RF marks are gathered
// aside. The first block fixes the names and their order, and later blocks must repeat both.
// Column filtering waits until the whole text is read, since the marks may also come in pieces. A
// failure is reported through TextLines and ends the reading with false.
constexpr const char* kKind = "Stockholm";

bool is_blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

bool starts_with(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The residues of a "#=GC RF" line, or false for another markup line.
bool reference_annotation(const std::string& line, std::string& data) {
    if (!starts_with(line, "#=GC")) return false;
    std::size_t tag = line.find_first_not_of(" \t", 4);
    if (tag == std::string::npos || line.compare(tag, 2, "RF") != 0) return false;
    std::size_t after = tag + 2;
    // RF must be the whole tag, so "RFX" is refused here.
    if (after < line.size() && line[after] != ' ' && line[after] != '\t') return false;
    data = first_word(line, after);
    return true;
}

// HMMER's and Pfam's convention: the columns whose RF mark is '.' are
// insert columns, outside the model, and are dropped.
bool keep_match_columns(TextLines& in, long long rf_line, const std::string& rf, AlnRecords& out) {
    const std::size_t width = out.rows.front().size();
    if (rf.size() != width) {
        in.fail_at(kKind, rf_line,
                   "the #=GC RF line covers " + std::to_string(rf.size()) + " columns, the sequences " +
                       std::to_string(width));
        return false;
    }
    // Nothing would be left to analyse, and an empty alignment reads as
    // one in no form at all.
    if (rf.find_first_not_of('.') == std::string::npos) {
        in.fail_at(kKind, rf_line, "the #=GC RF line marks every column as an insert ('.'): no match column is left");
        return false;
    }
    for (std::string& row : out.rows) {
        // Kept characters move left within the row, which works because kept never passes c. With
        // rf "x.x", "AbC" becomes "AC".
        std::size_t kept = 0;
        for (std::size_t c = 0; c < width; ++c)
            if (rf[c] != '.') row[kept++] = row[c];
        row.resize(kept);
    }
    return true;
}

}  // namespace

// begin and end are offsets into line, so the residues are not copied. rest receives the first
// word after them, left for the caller to judge. On false, out may be partly filled.
bool split_sequence_line(const std::string& line, SequenceLine& out) {
    const std::size_t name_begin = line.find_first_not_of(" \t");
    if (name_begin == std::string::npos) return false;
    const std::size_t name_end = line.find_first_of(" \t", name_begin);
    if (name_end == std::string::npos) return false;
    out.name = line.substr(name_begin, name_end - name_begin);
    out.begin = line.find_first_not_of(" \t", name_end);
    if (out.begin == std::string::npos) return false;
    out.end = line.find_first_of(" \t", out.begin);
    if (out.end == std::string::npos) out.end = line.size();
    out.rest = first_word(line, out.end);
    return true;
}

bool binary_line(TextLines& in, const char* kind, const std::string& line) {
    for (char c : line) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f) {
            in.fail_line(kind, "binary data (" + describe_char(c) + ") where text was expected");
            return true;
        }
    }
    return false;
}

// The line's place in the block, not its name, picks the row it extends. On false the error is
// already reported and the rows may have been changed.
bool BlockRows::add(const std::string& name, const std::string& line, std::size_t from, std::size_t to) {
    if (row_ == 0) {
        block_line_ = in_.line_number();
        // Taken before the first row grows, this is the column where the block starts in every
        // row.
        block_start_ = out_.rows.empty() ? 0 : out_.rows.front().size();
    }
    if (block_ == 0) {
        out_.names.push_back(name);
        out_.rows.emplace_back();
    } else if (row_ >= out_.names.size()) {
        in_.fail_line(kind_, "the block has more sequences than the first block (" +
                                 std::to_string(out_.names.size()) + ")");
        return false;
    } else if (out_.names[row_] != name) {
        in_.fail_line(kind_, "the block's sequence " + std::to_string(row_ + 1) + " is " + name +
                                 ", where the first block has " + out_.names[row_]);
        return false;
    }
    std::string& row = out_.rows[row_];
    if (char bad = append_residues(line, from, to, row)) {
        in_.fail_line(kind_, describe_char(bad) + " in the residues of " + name);
        return false;
    }
    // Counts what append_residues added: a row of 60 columns that grows to 100 has 40 in this
    // block.
    const std::size_t width = row.size() - block_start_;
    if (row_ == 0) {
        block_width_ = width;
    } else if (width != block_width_) {
        in_.fail_line(kind_, name + " has " + std::to_string(width) + " columns in this block, " +
                                 out_.names[0] + " (line " + std::to_string(block_line_) + ") has " +
                                 std::to_string(block_width_));
        return false;
    }
    ++row_;
    return true;
}

// Does nothing when no sequence line has come since the last block, so repeated blank lines, or
// one before "//", change nothing.
bool BlockRows::end_block() {
    if (row_ == 0) return true;
    // add refuses a block with too many rows; one with too few can only be noticed at its end.
    if (row_ != out_.names.size()) {
        in_.fail_at(kind_, block_line_,
                    "the block that begins here has " + std::to_string(row_) + " sequences, the first block " +
                        std::to_string(out_.names.size()));
        return false;
    }
    if (block_ == 0) reserve_rows();
    ++block_;
    row_ = 0;
    return true;
}

// After the first block, the rows' final length is estimated from the part
// of the text it took, so that rows are not grown block after block (the
// estimate only sizes the storage; a wrong one costs a reallocation).
void BlockRows::reserve_rows() {
    const unsigned long long read = in_.consumed(), total = in_.expected_size();
    if (read == 0 || total <= read || out_.rows.empty()) return;
    const double blocks = static_cast<double>(total) / static_cast<double>(read);
    const std::size_t width = out_.rows.front().size();
    // If the first block took 10000 of 100000 characters and is 60 wide, the estimate is 1.25 * 10
    // * 60 + 16 = 766, a quarter more than the proportion gives.
    const double estimate = 1.25 * blocks * static_cast<double>(width) + 16;
    if (estimate > static_cast<double>(total)) return;
    for (std::string& row : out_.rows) row.reserve(static_cast<std::size_t>(estimate));
}

bool read_stockholm(TextLines& in, AlnRecords& out) {
    BlockRows blocks(in, kKind, out);
    std::string line, rf, data;
    long long rf_line = 0;
    bool ended = false;
    while (in.next(line)) {
        if (binary_line(in, kKind, line)) return false;
        // Reading goes on after "//" so that trailing text is reported rather than ignored.
        if (ended) {
            if (is_blank(line)) continue;
            in.fail_line(kKind, "a second alignment begins after \"//\"; give one alignment per file");
            return false;
        }
        if (starts_with(line, "//")) {
            if (!blocks.end_block()) return false;
            ended = true;
        } else if (is_blank(line)) {
            if (!blocks.end_block()) return false;
        } else if (line[0] == '#') {
            // Markup does not end a block, so it may stand between sequence lines.
            if (reference_annotation(line, data)) {
                if (rf.empty()) rf_line = in.line_number();
                // A wrapped alignment has one RF piece per block; joined, they must span the full
                // rows. rf_line keeps the first piece's line for messages.
                rf += data;
            }
        } else {
            SequenceLine row;
            if (!split_sequence_line(line, row)) {
                in.fail_line(kKind, "a sequence line without residues (\"name residues\" expected)");
                return false;
            }
            if (!row.rest.empty()) {
                in.fail_line(kKind, "more than a name and residues on a sequence line");
                return false;
            }
            if (!blocks.add(row.name, line, row.begin, row.end)) return false;
        }
    }
    // Tested first, so that a failed read is not reported as a missing "//".
    if (in.failed()) return false;
    if (!ended) {
        in.fail_at(kKind, in.line_number(), "the alignment ends without \"//\" (the file is incomplete)");
        return false;
    }
    // keep_match_columns takes the width from the first row, so an empty alignment must stop here.
    if (blocks.empty()) {
        in.fail_at(kKind, in.line_number(), "no sequence in the alignment");
        return false;
    }
    return rf.empty() || keep_match_columns(in, rf_line, rf, out);
}

}  // namespace seqio
