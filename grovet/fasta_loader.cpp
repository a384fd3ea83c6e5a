// Aligned FASTA loader: header and sequence lines recognised by whole-line
// patterns, records joined across lines, residues coded to the 20 letters or '#'.
#include "fasta_loader.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <boost/regex.hpp>
#include <sys/stat.h>

#include "seqio/abort.h"
#include "seqio/aln_input.h"

namespace grovet {

namespace {

// Whole-line patterns, compiled on first use. The sequence pattern says
// "non-empty, and only these characters" in one linear-time repeat, so that
// long lines cannot exhaust the matcher.
const boost::regex& name_pattern() {
    static const boost::regex p("^>(.*)");
    return p;
}

const boost::regex& sequence_pattern() {
    static const boost::regex p("[ABCDEFGHIKLMNPQRSTUVWYZXabcdefghiklmnpqrstuvwyzx\\*\\-\\.]+");
    return p;
}

char residue_code(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
        case 'B': case 'U': case 'Z': case 'X': case '*': case '.': case '-': return '#';
        default: return c;
    }
}

struct reader_state {
    std::vector<std::string> sequences;
    std::string current;
    bool in_record = false;  // a header has been read and its record is open
};

// Closes the open record; anything but ok ends the reading.
loading_status close_record(reader_state& s) {
    if (!s.in_record) return loading_status::ok;
    if (s.current.empty()) return loading_status::not_fasta;  // a header with no sequence
    if (!s.sequences.empty() && s.current.size() != s.sequences.front().size())
        return loading_status::different_lengths;
    s.sequences.push_back(std::move(s.current));
    s.current.clear();
    return loading_status::ok;
}

}  // namespace

bool fasta_protein_name(const std::string& line) { return boost::regex_match(line, name_pattern()); }

bool fasta_protein_sequence(const std::string& line) {
    return boost::regex_match(line, sequence_pattern());
}

loading_status loading_fasta_file(const std::string& file, loaded_alignment& out) {
    std::ifstream in;
    if (readable_text_file(file)) in.open(file);
    if (!in.is_open()) return loading_status::not_opened;
    return loading_fasta_stream(in, out);
}

loading_status loading_alignment_file(const std::string& file, loaded_alignment& out, std::string& problem) {
    // Only a regular file goes through the suite's entry point, which reads
    // it more than once; anything else is read (or refused) as it always was.
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return loading_fasta_file(file, out);
    seqio::AlnInput input = seqio::open_aln_input(file.c_str(), &problem);
    if (!input.file) return problem.empty() ? loading_status::not_opened : loading_status::not_decoded;
    if (!input.converted) {
        std::fclose(input.file);
        return loading_fasta_file(file, out);
    }
    std::string text;
    char chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, input.file)) > 0) text.append(chunk, n);
    std::fclose(input.file);
    std::istringstream in(std::move(text));
    return loading_fasta_stream(in, out);
}

loading_status loading_fasta_stream(std::istream& in, loaded_alignment& out) {
    reader_state s;
    std::vector<std::string> read_names;
    std::string line;
    while (read_text_line(in, line)) {
        if (fasta_protein_name(line)) {
            if (loading_status end = close_record(s); end != loading_status::ok) return end;
            s.in_record = true;
            read_names.push_back(line.substr(1));
        } else if (fasta_protein_sequence(line)) {
            if (!s.in_record) return loading_status::not_fasta;  // residues before the first header
            s.current += line;
        } else if (!line.empty()) {
            return loading_status::not_fasta;
        }
    }
    if (loading_status end = close_record(s); end != loading_status::ok) return end;
    if (s.sequences.empty()) return loading_status::not_fasta;  // nothing at all
    out.n = static_cast<int>(read_names.size());
    out.L = static_cast<int>(s.sequences.front().size());
    for (int k = 1; k <= out.L; ++k) out.labels.push_back(std::to_string(k));
    for (std::string& seq : s.sequences) {
        std::string letters = seq;
        for (char& c : letters)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out.letters.push_back(std::move(letters));
        for (char& c : seq) c = residue_code(c);
        out.rows.push_back(std::move(seq));
    }
    out.names = std::move(read_names);
    return loading_status::ok;
}

bool readable_text_file(const std::string& path) {
    // By path, without opening: opening a named pipe to look at it would
    // take the writer's data from the reading that follows.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return true;  // opening it will tell
    return seqio::readable_file_kind(st.st_mode);
}

bool read_text_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void Tokenize(const std::string& text, std::vector<std::string>& tokens,
              const std::string& delimiters) {
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        std::string::size_type end = text.find_first_of(delimiters, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
}

}  // namespace grovet
