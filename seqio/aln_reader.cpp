// Alignment reader: file type and sizes first, residues (and names or
// annotations) second. Sequence and position numbers are 1-based throughout.
#include "seqio/aln_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include "seqio/abort.h"
#include "seqio/aln_input.h"
#include "seqio/duplicate_names.h"
#include "seqio/line_reader.h"
#include "seqio/memory.h"
#include "seqio/numbers.h"
#include "seqio/residue.h"

namespace seqio {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_position_char(char c) { return c == '-' || c == '.' || is_letter(c); }

int clamp_to_int(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The text of `l` from `begin` up to `end`, cut at a NUL byte.
std::string l_text(std::size_t begin, std::size_t end) {
    if (begin >= end) return std::string();
    const char* start = l + begin;
    const void* nul = std::memchr(start, '\0', end - begin);
    std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : end - begin;
    return std::string(start, n);
}

// Reads lines up to one that begins with `prefix` and contains `text`.
bool find_line(std::FILE* file, const char* prefix, const char* text) {
    while (leelinea_line(file) == 0)
        if (l_begins_with(prefix) && l_contains(text)) return true;
    return false;
}

void measure_hssp(std::FILE* file, AlnMeasure& m) {
    while (true) {
        if (leelinea_line(file) != 0) archivinc(file, 1);
        if (l_begins_with("SE") && l_contains("SEQLENGTH")) {
            m.l = l_integer_at(10);
            m.has_seqlength = true;
        }
        if (l_begins_with("NA") && l_contains("NALIGN")) {
            long long aligned = l_integer_at(10);
            m.n = aligned < LLONG_MAX ? aligned + 1 : aligned;
            m.has_nalign = true;
        }
        if (l_contains("## PROTEINS")) break;
    }
}

// N counts the lines that begin with ">", L the residue characters of the
// first record. The pieces of an over-long line are one line: a piece that
// happens to start with ">" does not start a record, and the pieces of a
// header line are not residues.
void measure_pir(std::FILE* file, AlnMeasure& m) {
    long long records = 0;
    long long first_length = 0;
    bool in_header = false;
    while (leelinea(file) == 0) {
        if (!l_continues_line) {
            in_header = l[0] == '>';
            if (in_header) ++records;
        }
        if (in_header || records != 1) continue;
        for (std::size_t i = 0; i < l_length; ++i)
            if (is_position_char(l[i])) ++first_length;
    }
    m.n = records;
    m.l = first_length;
}

// HSSP names: the structure identifier for the master, then one per line of
// the protein list ("    1 : NAME ..."), stored for sequence number + 1.
void read_hssp_names(std::FILE* file, const AlnMeasure& m, std::vector<std::string>& names) {
    std::rewind(file);
    if (find_line(file, "P", "PDBID")) {
        std::size_t text = l_text_length();
        std::size_t end = 12;
        while (end < text && l[end] != ' ') ++end;
        names[1] = l_text(11, end < text ? end : text);
    } else {
        std::rewind(file);
    }
    if (!find_line(file, "#", "## PROTEINS")) return;
    leelinea_line(file);  // column titles
    while (leelinea_line(file) == 0 && !l_begins_with("#")) {
        long long k = l_integer_at(0);
        if (k < 1 || k > m.n - 1) continue;
        std::size_t text = l_text_length();
        std::size_t end = 9;
        while (end < text && l[end] != ' ') ++end;
        names[static_cast<std::size_t>(k + 1)] = l_text(8, end < text ? end : text);
    }
}

using LetterCode = int (*)(int);

LetterCode letter_code(LetterCodes letters) { return letters == LetterCodes::kept ? aa_index_kept : aa_index; }

void read_hssp_position(long long block_start, int r, const AlnMeasure& m, unsigned char** aln,
                        AlnAnnotations* annotations, LetterCode code) {
    if (annotations && block_start <= 4) {
        annotations->pdbnum[r] = clamp_to_int(l_integer_at(7));
        char chain = l_char(12);
        annotations->chain[r] = chain ? chain : ' ';
        annotations->sec_str[r] = secstr3(l_char(17));
        annotations->acc[r] = clamp_to_int(l_integer_at(35));
        annotations->var[r] = clamp_to_int(l_integer_at(45));
    }
    if (block_start == 1) {
        // The master column writes half-cystines as lower-case bridge letters.
        char c = l_char(14);
        aln[1][r] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? aa_index('C') : code(c));
    }
    // Sequence block_start + k sits at offset 50 + k; a block number from a
    // damaged file may be anything, so the range is worked out before adding.
    if (block_start >= m.n || block_start < -kMaxAlnDimension) return;
    std::size_t text = l_text_length();
    for (std::size_t p = 51; p < text; ++p) {
        long long s = block_start + static_cast<long long>(p - 50);
        if (s > m.n) break;
        if (s < 1) continue;
        aln[s][r] = static_cast<unsigned char>(l[p] == ' ' ? 0 : code(l[p]));
    }
}

// Reads whole lines and counts them, so that a message can name a line.
struct CountedLines {
    std::FILE* file;
    long long number = 0;
    bool next() {
        if (leelinea_line(file) != 0) return false;
        ++number;
        return true;
    }
    bool find(const char* prefix, const char* text) {
        while (next())
            if (l_begins_with(prefix) && l_contains(text)) return true;
        return false;
    }
};

// The last sequence number of a block header "## ALIGNMENTS   71 -  140",
// or -1 when the line does not give one after its first number.
long long hssp_block_end() {
    std::size_t p = 14;
    while (l_char(p) == ' ') ++p;
    if (l_char(p) == '+' || l_char(p) == '-') ++p;
    while (l_char(p) >= '0' && l_char(p) <= '9') ++p;
    while (l_char(p) == ' ') ++p;
    if (l_char(p) != '-') return -1;
    ++p;
    while (l_char(p) == ' ') ++p;
    if (l_char(p) < '0' || l_char(p) > '9') return -1;
    return l_integer_at(p);
}

// Block numbering: names and residues are matched by sequence number, so
// blocks that do not follow on (the first from 1, each next one where the
// previous ended) or that go past NALIGN would put residues under the wrong
// names. `next_start` is where the block must start; it moves past the block.
void check_hssp_block(const CountedLines& lines, const AlnMeasure& m, long long& next_start) {
    const long long start = l_integer_at(14);
    const long long end = hssp_block_end();
    const long long nalign = m.n - 1;
    std::string header = l_text(0, std::min<std::size_t>(l_text_length(), 80));
    std::string problem;
    if (end < 0 || end < start) {
        problem = "does not give its sequences as \"first - last\"";
    } else if (start != next_start) {
        problem = "starts at sequence " + std::to_string(start) + ", expected " + std::to_string(next_start) +
                  (next_start == 1 ? " (the first block)" : " (the previous block ended at " +
                                                                   std::to_string(next_start - 1) + ")");
    } else if (end > nalign) {
        problem = "goes up to sequence " + std::to_string(end) + ", beyond NALIGN (" + std::to_string(nalign) + ")";
    }
    if (!problem.empty()) {
        std::fclose(lines.file);
        fail("** Error: HSSP file %s, line %lld: the alignment block \"%s\" %s.\n", m.path.c_str(), lines.number,
             header.c_str(), problem.c_str());
    }
    next_start = end + 1;
}

void read_hssp(AlnMeasure& m, unsigned char** aln, AlnAnnotations* annotations,
               std::vector<std::string>* names, LetterCode code) {
    std::FILE* file = m.file;
    if (names) read_hssp_names(file, m, *names);
    std::rewind(file);
    CountedLines lines{file};
    long long next_start = 1;
    while (lines.find("#", "## ALIGNMENTS")) {
        check_hssp_block(lines, m, next_start);
        long long block_start = l_integer_at(14);
        lines.next();  // column titles
        for (int r = 1; r <= m.l; ++r) {
            // A chain break ("!" in the master column) is not a position.
            do {
                if (!lines.next()) archivinc(file, 2);
            } while (l_char(14) == '!');
            read_hssp_position(block_start, r, m, aln, annotations, code);
        }
    }
}

[[noreturn]] void fail_long_record(std::FILE* file, long long record, const std::string& name,
                                   long long length, long long first_length) {
    std::fclose(file);
    fail("** Error: Record %lld (>%s) has %lld positions, more than the %lld of the first record.\n",
         record, name.c_str(), length, first_length);
}

void warn_short_record(long long record, const std::string& name, long long length, long long first_length) {
    warn("** Warning: Record %lld (>%s) has %lld positions, fewer than the %lld of the first record; "
         "the rest are read as gaps.\n",
         record, name.c_str(), length, first_length);
}

void read_pir(AlnMeasure& m, unsigned char** aln, std::vector<std::string>* names, LetterCode code) {
    std::FILE* file = m.file;
    std::rewind(file);
    long long record = 0;
    long long position = 0;
    bool in_header = false;
    std::string header;
    // Whether the last header piece ended in a carriage return that the name took.
    bool header_ends_in_cr = false;
    auto end_record = [&] {
        if (!aln) return;  // names only: the lengths are checked when the residues are read
        if (record > 0 && position > m.l) fail_long_record(file, record, header, position, m.l);
        if (record > 0 && position < m.l) warn_short_record(record, header, position, m.l);
    };
    while (leelinea(file) == 0) {
        if (!l_continues_line) {
            in_header = l[0] == '>';
            if (in_header) {
                end_record();
                if (record == m.n) break;  // the file grew since it was measured
                ++record;
                position = 0;
                header.clear();
            }
        }
        if (in_header) {
            // A Windows line end split by the buffer: the carriage return
            // closed the previous piece, and this piece is the newline alone.
            if (header_ends_in_cr && l_continues_line && l_length == 1 && l[0] == '\n') header.pop_back();
            std::size_t begin = l_continues_line ? 0 : 1;
            std::size_t before = header.size();
            header += l_text(begin, l_text_length());
            header_ends_in_cr = header.size() > before && header.back() == '\r' &&
                                header.size() - before == l_text_length() - begin;
            if (names && l_ends_line()) {
                try {
                    (*names)[static_cast<std::size_t>(record)] = header;
                } catch (const std::bad_alloc&) {
                    errormem(-record - 1000);
                }
            }
            continue;
        }
        if (record == 0 || !aln) continue;
        unsigned char* row = aln[record];
        for (std::size_t i = 0; i < l_length; ++i) {
            char c = l[i];
            if (!is_position_char(c)) continue;
            if (++position <= m.l) row[position] = static_cast<unsigned char>(code(c));
        }
    }
    end_record();
    // A header on the file's last line, without a newline, still names its record.
    if (names && in_header && record > 0) (*names)[static_cast<std::size_t>(record)] = header;
}

// An HSSP file states its sizes; every position and every aligned sequence
// takes at least one byte of a real file, so larger claims come from a
// damaged file and would only make the program ask for absurd storage.
void check_hssp_claims(const AlnMeasure& m) {
    if (m.type != AlnType::hssp) return;
    struct stat st;
    if (fstat(fileno(m.file), &st) != 0) return;
    long long bytes = static_cast<long long>(st.st_size);
    const char* what = nullptr;
    long long value = 0;
    if (m.l > bytes) {
        what = "SEQLENGTH";
        value = m.l;
    } else if (m.n - 1 > bytes) {
        what = "NALIGN";
        value = m.n - 1;
    }
    if (!what) return;
    std::fclose(m.file);
    fail("** Error: HSSP file with a %s (%lld) larger than the file (%lld bytes): %s\n", what, value, bytes,
         m.path.c_str());
}

// Decoded records: N and L are known, and the rows are filled from them
// as the ">" reader fills them from a file.
AlnMeasure measure_records(AlnMeasure& m, std::shared_ptr<DecodedRecords> records) {
    // Rows grown block by block keep spare room; the programs' rows are
    // allocated next, beside these.
    for (std::string& row : records->rows) row.shrink_to_fit();
    m.type = AlnType::pir;
    m.n = static_cast<long long>(records->names.size());
    m.l = records->rows.empty() ? 0 : static_cast<long long>(records->rows.front().size());
    m.records = std::move(records);
    return m;
}

void read_decoded(AlnMeasure& m, unsigned char** aln, std::vector<std::string>* names, LetterCode code) {
    DecodedRecords& d = *m.records;
    const std::size_t l = static_cast<std::size_t>(m.l);
    for (std::size_t k = 0; k < d.rows.size(); ++k) {
        if (aln) {
            unsigned char* row = aln[k + 1];
            const std::string& text = d.rows[k];
            for (std::size_t p = 0; p < l && p < text.size(); ++p)
                row[p + 1] = static_cast<unsigned char>(code(text[p]));
        }
        if (names) (*names)[k + 1] = d.names[k];
    }
}

// Closes what the measuring phase left open: the file, or the records.
void release(AlnMeasure& m) {
    if (m.file) std::fclose(m.file);
    m.file = nullptr;
    m.records.reset();
}

}  // namespace

const char* aln_type_word(AlnType type) {
    switch (type) {
        case AlnType::hssp: return "hssp";
        case AlnType::pir: return "pir";
        default: return "-----";
    }
}

AlnMeasure read_aln_measure(const char* path) {
    AlnMeasure m;
    m.path = path;
    // The file is read twice, measured and then read: the entry point takes
    // only a regular file (a pipe would give its lines to the measuring
    // phase only), and hands a decoded copy for the forms read by decoding.
    std::string problem;
    AlnInput input = open_aln_input(path, &problem, true);
    if (input.records) return measure_records(m, std::move(input.records));
    if (!input.file && problem.empty()) fail("** Error: Can't read alignment file: %s\n", path);
    if (!input.file) fail("** Error: %s\n", problem.c_str());
    m.file = input.file;
    do {
        if (leelinea_line(m.file) != 0) archivinc(m.file, -1);
    } while (l_length < 3);
    if (l_begins_with("HS") && l_contains("HSSP"))
        m.type = AlnType::hssp;
    else if (l_begins_with(">"))
        m.type = AlnType::pir;
    // A classic form forced by --format is read as that form.
    if (aln_form() == AlnForm::hssp) m.type = AlnType::hssp;
    if (aln_form() == AlnForm::fasta || aln_form() == AlnForm::pir) m.type = AlnType::pir;
    std::rewind(m.file);
    if (m.type == AlnType::hssp) measure_hssp(m.file, m);
    if (m.type == AlnType::pir) measure_pir(m.file, m);
    std::rewind(m.file);
    return m;
}

namespace {
// A size as the report line prints it: the file's value when it fits an int.
int reported(long long value) { return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : 0; }
}  // namespace

int reported_n(const AlnMeasure& m) { return reported(m.n); }

int reported_l(const AlnMeasure& m) { return reported(m.l); }

void check_aln_measure(const AlnMeasure& m) {
    const char* path = m.path.c_str();
    std::string problem;
    if (m.type == AlnType::unknown)
        problem = "Alignment file of unknown type (neither HSSP nor \">\" records)";
    else if (m.type == AlnType::hssp && !m.has_seqlength)
        problem = "HSSP file without SEQLENGTH line";
    else if (m.type == AlnType::hssp && !m.has_nalign)
        problem = "HSSP file without NALIGN line";
    else if (m.n < 1 || m.n > kMaxAlnDimension)
        problem = "Alignment file with an invalid number of sequences (" + std::to_string(m.n) + ")";
    else if (m.l < 0 || m.l > kMaxAlnDimension)
        problem = "Alignment file with an invalid length (" + std::to_string(m.l) + ")";
    if (!problem.empty()) {
        if (m.file) std::fclose(m.file);
        fail("** Error: %s: %s\n", problem.c_str(), path);
    }
    check_hssp_claims(m);
}

void AlnAnnotations::reset(int l) {
    std::size_t n = static_cast<std::size_t>(l) + 1;
    pdbnum.assign(n, 0);
    chain.assign(n, ' ');
    acc.assign(n, -1);
    var.assign(n, -1);
    sec_str.assign(n, '-');
}

void read_aln(AlnMeasure& m, unsigned char** aln, AlnAnnotations* annotations,
              std::vector<std::string>* names, LetterCodes letters) {
    LetterCode code = letter_code(letters);
    // The names are read whether or not the caller keeps them, so that
    // records that share one are reported.
    std::vector<std::string> own_names;
    if (!names) {
        try {
            own_names.resize(static_cast<std::size_t>(m.n) + 1);
        } catch (const std::bad_alloc&) {
            errormem(-1000);
        }
        names = &own_names;
    }
    if (m.records) {
        read_decoded(m, aln, names, code);
    } else if (m.type == AlnType::hssp) {
        read_hssp(m, aln, annotations, names, code);
    } else {
        read_pir(m, aln, names, code);
    }
    if (m.type != AlnType::hssp) {
        if (annotations)
            for (int r = 1; r <= m.l; ++r) {
                annotations->pdbnum[r] = r;
                annotations->chain[r] = ' ';
                annotations->var[r] = -1;
            }
    }
    release(m);
    warn_duplicate_names(*names, 1);
}

std::vector<std::string> read_record_names(AlnMeasure& m) {
    std::vector<std::string> names;
    try {
        names.resize(static_cast<std::size_t>(m.n) + 1);
    } catch (const std::bad_alloc&) {
        errormem(-1000);
    }
    if (m.records)
        read_decoded(m, nullptr, &names, letter_code(LetterCodes::residues));
    else
        read_pir(m, nullptr, &names, letter_code(LetterCodes::residues));
    release(m);
    return names;
}

}  // namespace seqio

namespace seqio {

std::size_t aln_row_bytes(int l) {
    std::size_t bytes = static_cast<std::size_t>(l) + 2;
    return (bytes + 63) / 64 * 64;
}

unsigned char** allocate_aln(int n, int l) {
    // The system would grant rows far beyond what it can back and end the
    // program when they are zeroed: rows that cannot fit stop it at once,
    // with the step of the first one (a row costs its bytes and the
    // allocator's header).
    const std::size_t rows = static_cast<std::size_t>(n);
    const std::size_t bytes = aln_row_bytes(l);
    book_storage(rows + 1, sizeof(unsigned char*), -1);
    book_rows(rows, bytes + 2 * sizeof(void*), 0);
    unsigned char** aln = new (std::nothrow) unsigned char*[rows + 1]();
    if (!aln) errormem(-1);
    release_with_run([aln, n] {
        for (int r = 1; r <= n; ++r) delete[] aln[r];
        delete[] aln;
    });
    for (int r = 1; r <= n; ++r) {
        aln[r] = new (std::nothrow) unsigned char[bytes]();
        if (!aln[r]) errormem(r);
    }
    return aln;
}

}  // namespace seqio
