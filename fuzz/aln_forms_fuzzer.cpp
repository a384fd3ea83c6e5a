// Fuzzes the entry point for alignment files and the readers of the new
// forms (Stockholm, A3M, Clustal, any of them gzip-compressed): every input,
// recognised or forced into each form, is either refused with a message or
// handed over as ">" records of one length in upper case and '-'.
#include <cstdio>
#include <string>

#include "common.h"
#include "seqio/aln_input.h"

namespace {

bool is_record_char(char c) { return (c >= 'A' && c <= 'Z') || c == '-'; }

std::string read_all(std::FILE* file) {
    std::string text;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    return text;
}

// The decoded copy: ">name" lines (no blank in the name) each followed by
// one row, every row as long as the first.
void check_records(const std::string& text) {
    std::size_t at = 0, width = 0, records = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos || text[at] != '>') fuzz::finding("decoded copy: not a header line");
        std::string name = text.substr(at + 1, end - at - 1);
        if (name.find_first_of(" \t") != std::string::npos) fuzz::finding("decoded name with a blank");
        at = end + 1;
        end = text.find('\n', at);
        if (end == std::string::npos) fuzz::finding("decoded copy: record without a row");
        std::string row = text.substr(at, end - at);
        for (char c : row)
            if (!is_record_char(c)) fuzz::finding("decoded row with a character outside A-Z and '-'");
        if (records++ == 0) width = row.size();
        if (row.size() != width) fuzz::finding("decoded rows of different lengths");
        at = end + 1;
    }
    if (records == 0) fuzz::finding("decoded copy without a record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputFile input(data, size);
    const seqio::AlnForm forms[] = {seqio::AlnForm::detect, seqio::AlnForm::stockholm, seqio::AlnForm::a3m,
                                    seqio::AlnForm::clustal};
    for (seqio::AlnForm form : forms) {
        seqio::set_aln_form(form);
        std::string problem;
        seqio::AlnInput in = seqio::open_aln_input(input.path(), &problem);
        if (!in.file) {
            if (problem.empty()) fuzz::finding("an existing file refused without a message");
            continue;
        }
        if (!problem.empty()) fuzz::finding("a message with a file handed over");
        const bool records = in.form == seqio::AlnForm::stockholm || in.form == seqio::AlnForm::a3m ||
                             in.form == seqio::AlnForm::clustal;
        if (records && !in.converted) fuzz::finding("a new form handed over undecoded");
        std::string text = read_all(in.file);
        std::fclose(in.file);
        if (records) check_records(text);
    }
    seqio::set_aln_form(seqio::AlnForm::detect);
    return 0;
}
