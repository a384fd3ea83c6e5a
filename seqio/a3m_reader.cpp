// A3M reader: ">" records whose lower-case letters and '.' are insertions
// relative to the match columns; they are removed, as HH-suite's own
// conversion to aligned FASTA does, so that every record has the match
// columns only.
#include <string>

#include "aln_forms.h"

namespace seqio {

namespace {

constexpr const char* kKind = "A3M";

// Appends the match columns of `line` (upper-case letters and '-') to `row`;
// returns the first character that is neither a match nor an insert, or 0.
char append_match_columns(const std::string& line, std::string& row) {
    for (char c : line) {
        if ((c >= 'A' && c <= 'Z') || c == '-')
            row.push_back(c);
        else if (!((c >= 'a' && c <= 'z') || c == '.'))
            return c;
    }
    return 0;
}

struct OpenRecord {
    long long header_line = 0;
    bool open = false;
};

bool close_record(TextLines& in, const OpenRecord& record, const AlnRecords& out) {
    if (!record.open || out.rows.size() < 2) return true;
    const std::string& row = out.rows.back();
    const std::size_t first = out.rows.front().size();
    if (row.size() == first) return true;
    in.fail_at(kKind, record.header_line,
               "record " + std::to_string(out.rows.size()) + " (>" + out.names.back() + ") has " +
                   std::to_string(row.size()) + " match columns, the first record " + std::to_string(first));
    return false;
}

}  // namespace

bool read_a3m(TextLines& in, AlnRecords& out) {
    std::string line;
    OpenRecord record;
    while (in.next(line)) {
        if (binary_line(in, kKind, line)) return false;
        if (!line.empty() && line[0] == '>') {
            if (!close_record(in, record, out)) return false;
            out.names.push_back(first_word(line, 1));
            out.rows.emplace_back();
            record.header_line = in.line_number();
            record.open = true;
        } else if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        } else if (!record.open && line[0] == '#') {
            continue;  // HH-suite's comment line before the first record
        } else if (!record.open) {
            in.fail_line(kKind, "residues before the first \">\" header");
            return false;
        } else if (char bad = append_match_columns(line, out.rows.back())) {
            in.fail_line(kKind, describe_char(bad) + " in the residues of " + out.names.back());
            return false;
        }
    }
    if (in.failed() || !close_record(in, record, out)) return false;
    if (out.names.empty()) {
        in.fail_at(kKind, in.line_number(), "no \">\" record");
        return false;
    }
    return true;
}

}  // namespace seqio
