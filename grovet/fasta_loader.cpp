// Aligned FASTA loader: header and sequence lines recognised by whole-line
// patterns, records joined across lines, residues coded to the 20 letters or '#'.
#include "fasta_loader.h"

#include <fstream>

#include <boost/regex.hpp>
#include <sys/stat.h>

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

// Closes the open record; false when it sets a flag.
bool close_record(reader_state& s, int& format_flag, int& length_flag) {
    if (!s.in_record) return true;
    if (s.current.empty()) {  // a header with no sequence
        format_flag = 1;
        return false;
    }
    if (!s.sequences.empty() && s.current.size() != s.sequences.front().size()) {
        length_flag = 1;
        return false;
    }
    s.sequences.push_back(std::move(s.current));
    s.current.clear();
    return true;
}

}  // namespace

bool fasta_protein_name(const std::string& line) { return boost::regex_match(line, name_pattern()); }

bool fasta_protein_sequence(const std::string& line) {
    return boost::regex_match(line, sequence_pattern());
}

void loading_fasta_file(const std::string& file, alignment_table& alignment,
                        std::vector<std::string>& names, std::vector<std::string>& labels, int& n,
                        int& L, int& format_flag, int& length_flag, int& not_opened_flag) {
    format_flag = length_flag = not_opened_flag = 0;
    std::ifstream in;
    if (readable_text_file(file)) in.open(file);
    if (!in.is_open()) {
        not_opened_flag = 1;
        return;
    }
    reader_state s;
    std::vector<std::string> read_names;
    std::string line;
    while (std::getline(in, line)) {
        if (fasta_protein_name(line)) {
            if (!close_record(s, format_flag, length_flag)) return;
            s.in_record = true;
            read_names.push_back(line.substr(1));
        } else if (fasta_protein_sequence(line)) {
            if (!s.in_record) {  // residues before the first header
                format_flag = 1;
                return;
            }
            s.current += line;
        } else if (!line.empty()) {
            format_flag = 1;
            return;
        }
    }
    if (!close_record(s, format_flag, length_flag)) return;
    if (s.sequences.empty()) {  // nothing at all
        format_flag = 1;
        return;
    }
    n = static_cast<int>(read_names.size());
    L = static_cast<int>(s.sequences.front().size());
    for (int k = 1; k <= L; ++k) labels.push_back(std::to_string(k));
    for (std::string& seq : s.sequences) {
        for (char& c : seq) c = residue_code(c);
        alignment.push_back(std::move(seq));
    }
    names.insert(names.end(), read_names.begin(), read_names.end());
}

bool readable_text_file(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return true;  // opening it will tell
    return !S_ISDIR(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode);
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
