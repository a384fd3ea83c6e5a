// Amino-acid matrix loader. A line holding the Maxhom marker switches from raw
// entries ("A V 1.0": letters at offsets 0 and 2, value from offset 4) to the
// Maxhom table, whose values are read under the header's residue letters. A
// file from which neither gives a value is read as an NCBI table (the layout
// BLAST's matrices come in), which the same single pass collects on the side,
// so that a matrix may still come through a pipe.
#include "seqio/matrix_reader.h"

#include <string>
#include <vector>

#include "seqio/abort.h"
#include "seqio/line_reader.h"
#include "seqio/numbers.h"

namespace seqio {

namespace {

constexpr const char* kMaxhomMarker = "#****************";
constexpr const char* kMaxhomHeader = "AA STR I/O";

// Reads a raw entry; true when it gave a value to a pair of the 20 residues.
bool read_raw_entry(AaMatrix& m) {
    int i = aa_index(l_char(0));
    int j = aa_index(l_char(2));
    float v = to_single(l_decimal_at(4));
    m.v[i][j] = v;
    m.v[j][i] = v;
    return i != 0 && j != 0 && l_number_at(4);
}

// Offset, in a table row, where the value of each residue column starts:
// three characters left of the header's letter. -1 when the header has none.
struct ColumnMap {
    long offset[kResidueCodes];
};

[[noreturn]] void fail_missing_residue(std::FILE* file, const char* path, const char* header, int code) {
    std::fclose(file);
    fail("** Error: Matrix file %s: %s has no column for residue %c.\n", path, header, aa_indexback(code));
}

ColumnMap map_columns(std::FILE* file, const char* path) {
    ColumnMap map;
    for (long& o : map.offset) o = -1;
    for (std::size_t p = 1; p < l_length; ++p) {
        char c = l[p];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            map.offset[aa_index(c)] = static_cast<long>(p) - 3;
    }
    for (int k = 1; k < kResidueCodes; ++k)  // a letter only in "AA" counts as none
        if (map.offset[k] < 0) fail_missing_residue(file, path, "the \"AA STR I/O\" header", k);
    return map;
}

// Reads the table after the marker; returns the number of values read for
// pairs of the 20 residues.
long long read_maxhom_table(std::FILE* file, const char* path, AaMatrix& m) {
    while (true) {
        if (leelinea_line(file) != 0) archivinc(file, 100);
        if (l_contains(kMaxhomHeader)) break;
    }
    ColumnMap map = map_columns(file, path);
    long long values = 0;
    while (leelinea_line(file) == 0) {
        int row = aa_index(l_char(1));
        for (int k = 1; k < kResidueCodes; ++k) {
            std::size_t offset = static_cast<std::size_t>(map.offset[k]);
            m.v[row][k] = to_single(l_decimal_at(offset));
            if (row != 0 && l_number_at(offset)) ++values;
        }
    }
    return values;
}

// An NCBI table: comment lines starting with "#", a header row of
// one-character column labels (residue letters, B, Z, X, "*"), then one row
// per label: the label and one number per column. Blank lines are passed
// over. It is collected line by line beside the raw reading; the first fault
// is kept, and reported only if the file turns out to be such a table.
struct NcbiTable {
    AaMatrix m;
    bool header_seen = false;
    bool is_table = false;  // the first line that is not a comment is a header row
    std::vector<int> columns;  // residue code of each column (0 for the other labels)
    bool row_seen[kResidueCodes] = {};
    long long values = 0;
    long long fault_line = 0;
    std::string fault;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The words of the line buffer's text, as [begin, end) offsets.
std::vector<std::pair<std::size_t, std::size_t>> l_words() {
    std::vector<std::pair<std::size_t, std::size_t>> words;
    const std::size_t text = l_text_length();
    std::size_t p = 0;
    while (p < text) {
        while (p < text && is_blank(l[p])) ++p;
        if (p == text) break;
        std::size_t begin = p;
        while (p < text && !is_blank(l[p])) ++p;
        words.emplace_back(begin, p);
    }
    return words;
}

bool is_label(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*'; }

void ncbi_fault(NcbiTable& t, long long line, const std::string& what) {
    if (!t.fault.empty()) return;
    t.fault_line = line;
    t.fault = what;
}

// A header row: one-character labels, at least one per residue; other
// first lines (a raw entry without its value, text) do not start a table.
void read_ncbi_header(NcbiTable& t, const std::vector<std::pair<std::size_t, std::size_t>>& words) {
    t.header_seen = true;
    if (words.size() < kResidueCodes - 1) return;
    for (const auto& w : words)
        if (w.second - w.first != 1 || !is_label(l[w.first])) return;
    t.is_table = true;
    for (const auto& w : words) t.columns.push_back(aa_index(l[w.first]));
}

void read_ncbi_row(NcbiTable& t, const std::vector<std::pair<std::size_t, std::size_t>>& words, long long line) {
    const auto& label = words[0];
    if (label.second - label.first != 1 || !is_label(l[label.first])) {
        ncbi_fault(t, line, "a row starts with a one-character label");
        return;
    }
    if (words.size() - 1 != t.columns.size()) {
        ncbi_fault(t, line, "row " + std::string(1, l[label.first]) + " has " + std::to_string(words.size() - 1) +
                                " values, the header row " + std::to_string(t.columns.size()) + " columns");
        return;
    }
    int row = aa_index(l[label.first]);
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        const auto& w = words[k + 1];
        if (decimal_length(l + w.first) != w.second - w.first) {
            ncbi_fault(t, line, "\"" + std::string(l + w.first, w.second - w.first) + "\" is not a number");
            return;
        }
        int column = t.columns[k];
        if (row == 0 || column == 0) continue;
        t.m.v[row][column] = to_single(parse_decimal(l + w.first));
        ++t.values;
    }
    t.row_seen[row] = true;
}

void add_ncbi_line(NcbiTable& t, long long line) {
    if (t.header_seen && !t.is_table) return;
    if (l_begins_with("#")) return;
    auto words = l_words();
    if (words.empty()) return;
    if (!t.header_seen)
        read_ncbi_header(t, words);
    else
        read_ncbi_row(t, words, line);
}

// The NCBI table, when the file is one; ends the program on a fault of its
// layout, or when a residue has no column or no row.
void check_ncbi_table(const NcbiTable& t, std::FILE* file, const char* path) {
    if (!t.fault.empty()) {
        std::fclose(file);
        fail("** Error: Matrix file %s, line %lld: %s.\n", path, t.fault_line, t.fault.c_str());
    }
    bool column_seen[kResidueCodes] = {};
    for (int c : t.columns) column_seen[c] = true;
    for (int k = 1; k < kResidueCodes; ++k) {
        if (!column_seen[k]) fail_missing_residue(file, path, "the header row", k);
        if (!t.row_seen[k]) {
            std::fclose(file);
            fail("** Error: Matrix file %s: the table has no row for residue %c.\n", path, aa_indexback(k));
        }
    }
}

}  // namespace

AaMatrix read_aa_mat(const char* path, std::FILE* type_report) {
    std::FILE* file = open_regular_file(path);
    if (!file) fail("** Error: Can't read matrix file: %s\n", path);
    AaMatrix m;
    NcbiTable ncbi;
    long long values = 0;
    long long line = 0;
    bool maxhom = false;
    while (leelinea_line(file) == 0) {
        ++line;
        if (l_contains(kMaxhomMarker)) {
            maxhom = true;
            break;
        }
        values += read_raw_entry(m);
        add_ncbi_line(ncbi, line);
    }
    const char* type = "Raw";
    if (maxhom) {
        if (type_report) std::fprintf(type_report, "AA. MATRIX. Type: Maxhom\n");
        type = nullptr;
        values += read_maxhom_table(file, path, m);
    } else if (values == 0 && ncbi.is_table) {
        check_ncbi_table(ncbi, file, path);
        m = ncbi.m;
        values = ncbi.values;
        type = "NCBI";
    }
    if (values == 0) {
        std::fclose(file);
        fail("** Error: No substitution value read from matrix file %s: expected raw entries (\"A V 1\"), a Maxhom "
             "table or an NCBI table.\n",
             path);
    }
    if (type && type_report) std::fprintf(type_report, "AA. MATRIX. Type: %s\n", type);
    for (int k = 1; k < kResidueCodes; ++k) {
        m.v[0][k] = 0.0f;
        m.v[k][0] = 0.0f;
    }
    std::fclose(file);
    return m;
}

}  // namespace seqio
