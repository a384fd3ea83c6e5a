// Fuzzes the alignment reader as purlex drives it (HSSP and ">" files, with
// names and kept letters), then the filter and the three writers on what it
// read. ">" files
// are also read by a plain model of the format, and the two must agree
// (those decoded as A3M have their own harness, aln_forms).
#include <cstring>

#include "aln_input.h"
#include "purlex.h"
#include "seqio/residue.h"

namespace {

struct ModelRecord {
    std::string name;
    bool name_comparable = true;  // a NUL byte ends each piece of a name
    std::vector<unsigned char> codes;
};

bool is_position_char(unsigned char c) {
    return c == '-' || c == '.' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whole lines, whatever their length: a line starting with ">" opens a
// record named by the rest of it (without "\n" or "\r\n"); the position
// characters of other lines are its residues; lines before the first header
// are ignored.
std::vector<ModelRecord> model_records(const std::uint8_t* data, std::size_t size) {
    std::vector<ModelRecord> records;
    std::size_t start = 0;
    while (start < size) {
        const void* nl = std::memchr(data + start, '\n', size - start);
        std::size_t end = nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - data) : size;
        const char* line = reinterpret_cast<const char*>(data + start);
        std::size_t length = end - start;
        if (length > 0 && line[0] == '>') {
            ModelRecord r;
            std::size_t text = length;
            if (nl && text > 0 && line[text - 1] == '\r') --text;
            r.name.assign(line + 1, text - 1);
            r.name_comparable = std::memchr(line, '\0', length) == nullptr;
            records.push_back(std::move(r));
        } else if (!records.empty()) {
            for (std::size_t i = 0; i < length; ++i)
                if (is_position_char(static_cast<unsigned char>(line[i])))
                    records.back().codes.push_back(static_cast<unsigned char>(seqio::aa_index_kept(line[i])));
        }
        start = end + 1;
    }
    return records;
}

void compare_with_model(const std::uint8_t* data, std::size_t size, const fuzz::ReadAlignment& a,
                        const std::vector<std::string>& names) {
    std::vector<ModelRecord> records = model_records(data, size);
    if (records.size() != static_cast<std::size_t>(a.n)) fuzz::finding("record count differs from the model");
    if (records[0].codes.size() != static_cast<std::size_t>(a.l)) fuzz::finding("length differs from the model");
    for (int s = 1; s <= a.n; ++s) {
        const ModelRecord& r = records[static_cast<std::size_t>(s) - 1];
        if (r.codes.size() > static_cast<std::size_t>(a.l)) fuzz::finding("record longer than the first was read");
        for (int p = 1; p <= a.l; ++p) {
            unsigned char expected = static_cast<std::size_t>(p) <= r.codes.size() ? r.codes[p - 1] : 0;
            if (a.aln[s][p] != expected) fuzz::finding("residue differs from the model");
        }
        if (r.name_comparable && names[s] != r.name) fuzz::finding("name differs from the model");
    }
}

// A record longer than the first must be refused.
void check_refusal(const std::uint8_t* data, std::size_t size) {
    std::vector<ModelRecord> records = model_records(data, size);
    if (records.empty()) return;
    for (const ModelRecord& r : records)
        if (r.codes.size() > records[0].codes.size()) return;
    fuzz::finding("a \">\" file whose records fit was refused");
}

void filter_and_write(const fuzz::ReadAlignment& read, std::vector<std::string>& names) {
    purlex::Alignment a;
    a.n = read.n;
    a.l = read.l;
    a.aln = read.aln;
    a.names = std::move(names);
    purlex::Options strict;
    strict.min_master_identity = 30.0f;
    strict.min_relative_length = 50.0f;
    strict.drop_master_gap_columns = true;
    strict.skip_master = true;
    // The mutual rule compares every pair: only on inputs where that is quick.
    if (static_cast<double>(a.n) * a.n * seqio::aln_row_bytes(a.l) < 2e7) strict.max_mutual_identity = 90.0f;
    // Writing costs the same per residue whatever the input; large HSSP size
    // claims would only slow the search down.
    bool small = static_cast<double>(a.n) * a.l < 262144;
    for (const purlex::Options& o : {purlex::Options(), strict}) {
        std::vector<char> keep = purlex::select_sequences(a, o);
        purlex::write_removed(fuzz::null_stream(), a, keep);
        if (!small) continue;
        for (char format : {'P', 'F', 'M'}) {
            purlex::Options written = o;
            written.format = format;
            purlex::write_sequences(fuzz::null_stream(), a, keep, written);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    seqio::set_program(seqio::Program::purlex);
    fuzz::begin_input();
    fuzz::InputFile input(data, size);
    fuzz::ReadAlignment a;
    a.kept_letters = true;
    std::vector<std::string> names;
    bool decoded = false;  // read from records of another form (the reading releases them)
    fuzz::ReadOutcome outcome = fuzz::read_alignment(input.path(), a, [&](fuzz::ReadAlignment& r) {
        decoded = r.m.records != nullptr;
        names.assign(static_cast<std::size_t>(r.n) + 1, std::string());
        seqio::read_aln(r.m, r.aln, nullptr, &names, seqio::LetterCodes::kept);
    });
    // A ">" file that the classic reading refuses can still be an A3M
    // alignment, which comes decoded into records: the plain model is of the
    // classic reading only.
    bool pir = a.m.type == seqio::AlnType::pir && !decoded;
    if (outcome == fuzz::ReadOutcome::failed && pir && a.aln) check_refusal(data, size);
    if (outcome != fuzz::ReadOutcome::read) return 0;
    for (int s = 1; s <= a.n; ++s)
        if (names[s].find('\n') != std::string::npos) fuzz::finding("name holds a newline");
    if (pir) compare_with_model(data, size, a, names);
    filter_and_write(a, names);
    return 0;
}
