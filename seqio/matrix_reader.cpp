// Amino-acid matrix loader. A line holding the Maxhom marker switches from raw
// entries ("A V 1.0": letters at offsets 0 and 2, value from offset 4) to the
// Maxhom table, whose values are read under the header's residue letters.
#include "seqio/matrix_reader.h"

#include "seqio/abort.h"
#include "seqio/line_reader.h"
#include "seqio/numbers.h"

namespace seqio {

namespace {

constexpr const char* kMaxhomMarker = "#****************";
constexpr const char* kMaxhomHeader = "AA STR I/O";

void read_raw_entry(AaMatrix& m) {
    int i = aa_index(l_char(0));
    int j = aa_index(l_char(2));
    float v = to_single(l_decimal_at(4));
    m.v[i][j] = v;
    m.v[j][i] = v;
}

// Offset, in a table row, where the value of each residue column starts:
// three characters left of the header's letter. -1 when the header has none.
struct ColumnMap {
    long offset[kResidueCodes];
};

ColumnMap map_columns(std::FILE* file, const char* path) {
    ColumnMap map;
    for (long& o : map.offset) o = -1;
    for (std::size_t p = 1; p < l_length; ++p) {
        char c = l[p];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            map.offset[aa_index(c)] = static_cast<long>(p) - 3;
    }
    for (int k = 1; k < kResidueCodes; ++k)
        if (map.offset[k] < 0) {
            std::fclose(file);
            fail("** Error: Matrix file %s: the \"%s\" header has no column for residue %c.\n",
                 path, kMaxhomHeader, aa_indexback(k));  // a letter only in "AA" counts as none
        }
    return map;
}

void read_maxhom_table(std::FILE* file, const char* path, AaMatrix& m) {
    while (true) {
        if (leelinea_line(file) != 0) archivinc(file, 100);
        if (l_contains(kMaxhomHeader)) break;
    }
    ColumnMap map = map_columns(file, path);
    while (leelinea_line(file) == 0) {
        int row = aa_index(l_char(1));
        for (int k = 1; k < kResidueCodes; ++k)
            m.v[row][k] = to_single(l_decimal_at(static_cast<std::size_t>(map.offset[k])));
    }
}

}  // namespace

AaMatrix read_aa_mat(const char* path, std::FILE* type_report) {
    std::FILE* file = open_regular_file(path);
    if (!file) fail("** Error: Can't read matrix file: %s\n", path);
    AaMatrix m;
    bool any_line = false;
    bool maxhom = false;
    while (leelinea_line(file) == 0) {
        any_line = true;
        if (l_contains(kMaxhomMarker)) {
            maxhom = true;
            break;
        }
        read_raw_entry(m);
    }
    if (maxhom) {
        if (type_report) std::fprintf(type_report, "AA. MATRIX. Type: Maxhom\n");
        read_maxhom_table(file, path, m);
    } else if (any_line && type_report) {
        std::fprintf(type_report, "AA. MATRIX. Type: Raw\n");
    }
    for (int k = 1; k < kResidueCodes; ++k) {
        m.v[0][k] = 0.0f;
        m.v[k][0] = 0.0f;
    }
    std::fclose(file);
    return m;
}

}  // namespace seqio
