// Private to seqio: the text layer under the readers of the new forms (a
// file, inflated when it is gzip), the records they produce, and the readers.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "seqio/aln_input.h"

namespace seqio {

// The lines of a file, gzip or plain (zlib reads a plain file as it is),
// counted so that a message can name a line. A gzip stream that is cut
// short or damaged, or that inflates beyond the memory budget, is a
// failure naming the byte offset in the compressed file.
class TextLines {
public:
    TextLines(const std::string& path, std::FILE* file);
    ~TextLines();
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    bool compressed() const { return compressed_; }
    // Reads the next line into `line`, without its newline and a carriage
    // return before it. False at the end or on a failure (problem() set).
    bool next(std::string& line);
    // Copies the rest of the (inflated) text to `out` as it is.
    bool copy_rest(std::FILE* out);
    long long line_number() const { return line_number_; }
    // Bytes of the lines read so far, and the size of the whole (inflated)
    // text as the file states it (a gzip stream's size field, which wraps
    // at 4 GiB; 0 when unknown): a reader's estimate of what is to come.
    unsigned long long consumed() const { return consumed_; }
    unsigned long long expected_size() const { return expected_size_; }
    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }
    // Sets the failure "<kind> file PATH, line N: WHAT." for the line read last.
    void fail_line(const char* kind, const std::string& what);
    void fail_at(const char* kind, long long line, const std::string& what);

private:
    bool fill();
    std::string path_;
    gzFile gz_ = nullptr;
    bool compressed_ = false;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    unsigned long long inflated_ = 0;
    long long line_number_ = 0;
    unsigned long long consumed_ = 0;
    unsigned long long expected_size_ = 0;
    std::string problem_;
};

// Aligned records as every form hands them over: names (up to the first
// blank), rows of upper-case residues and '-', all of one length.
using AlnRecords = DecodedRecords;

// The rows of an interleaved alignment (Stockholm, Clustal): the first block
// names the sequences, and every later block must list the same names in
// the same order, each of its rows as long as its first.
class BlockRows {
public:
    BlockRows(TextLines& in, const char* kind, AlnRecords& out) : in_(in), kind_(kind), out_(out) {}
    // One sequence line of the current block; false on a failure.
    bool add(const std::string& name, const std::string& line, std::size_t from, std::size_t to);
    // A blank line: the current block, if any, ends.
    bool end_block();
    bool empty() const { return out_.names.empty(); }

private:
    void reserve_rows();
    TextLines& in_;
    const char* kind_;
    AlnRecords& out_;
    std::size_t block_ = 0;       // blocks ended so far
    std::size_t row_ = 0;         // rows of the current block so far
    std::size_t block_start_ = 0; // length of the rows before the current block
    std::size_t block_width_ = 0; // columns of the current block's first row
    long long block_line_ = 0;    // line of the current block's first row
};

// A "name residues [more]" line: the name, where the residues begin and
// end, and the next word after them (empty when none). False when the line
// has no residues after its name.
struct SequenceLine {
    std::string name;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string rest;
};
bool split_sequence_line(const std::string& line, SequenceLine& out);

// True when the line holds a control character other than a tab (binary
// data); sets the failure naming the line.
bool binary_line(TextLines& in, const char* kind, const std::string& line);

// The readers: each reads the whole text; false on a failure, set in `in`.
bool read_stockholm(TextLines& in, AlnRecords& out);
bool read_a3m(TextLines& in, AlnRecords& out);
bool read_clustal(TextLines& in, AlnRecords& out);

// Shared by the readers: the name of a header or sequence line (up to the
// first blank), and the check of one residue or gap character.
std::string first_word(const std::string& text, std::size_t from = 0);
// Appends the residues of `text` to `row` as the records carry them: letters
// upper-cased, '.' and '-' as '-'. Returns the first character that is
// neither, or 0.
char append_residues(const std::string& text, std::size_t from, std::size_t to, std::string& row);
// A description of a character for a message: 'x' or byte 0xNN.
std::string describe_char(char c);

}  // namespace seqio
