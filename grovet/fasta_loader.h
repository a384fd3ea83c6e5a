// Aligned FASTA loader and the shared text splitter.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace grovet {

// Alignment table: n rows of L one-byte codes, each one of the twenty
// amino-acid letters in upper case or '#' (gap or any non-standard code).
using alignment_table = std::vector<std::string>;

// True when the line is a header: ">" then anything.
bool fasta_protein_name(const std::string& line);
// True when the line is not empty and every character is a letter other
// than J or O (either case), "*", "-" or ".".
bool fasta_protein_sequence(const std::string& line);

// An aligned FASTA file as read: rows of codes, the names (header lines
// without ">") and the position labels "1".."L".
struct loaded_alignment {
    alignment_table rows;
    alignment_table letters;  // the residues as written, upper case, gaps as written
    std::vector<std::string> names;
    std::vector<std::string> labels;
    int n = 0;
    int L = 0;
};

// How reading ended: the file cannot be opened, is not an aligned FASTA
// file (also: no sequence at all, a header without sequence, sequence lines
// before the first header), or holds records of different lengths.
// not_decoded: a file in one of the suite's other forms (Stockholm, A3M,
// Clustal, gzip) that could not be decoded; the problem says where.
enum class loading_status { ok, not_opened, not_fasta, different_lengths, not_decoded };

// Reads `file`; on failure `out` is left empty.
loading_status loading_fasta_file(const std::string& file, loaded_alignment& out);

// Reads aligned FASTA text from `in`, as loading_fasta_file does.
loading_status loading_fasta_stream(std::istream& in, loaded_alignment& out);

// Reads `file` in any form the suite reads: through the suite's entry point
// (seqio/aln_input.h), which decodes the new forms and gzip into aligned
// FASTA records; a file in today's form is read by loading_fasta_file.
// `problem` says what is wrong when the status is not_decoded.
loading_status loading_alignment_file(const std::string& file, loaded_alignment& out, std::string& problem);

// False for a directory or a device, which a stream opens but which read as
// nothing, or never end (/dev/zero fills memory with one endless line): the
// reading library's rule, applied by path.
bool readable_text_file(const std::string& path);

// Reads a line as std::getline does, without the carriage return of a
// Windows line end.
bool read_text_line(std::istream& in, std::string& line);

// Appends every maximal run of characters of `text` without any of the
// `delimiters` to `tokens`; no empty tokens.
void Tokenize(const std::string& text, std::vector<std::string>& tokens,
              const std::string& delimiters);

}  // namespace grovet
