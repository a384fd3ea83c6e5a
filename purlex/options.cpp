// Command line of purlex: options recognised by their second character, from
// a table.
#include <cstring>
#include <string>

#include "purlex.h"
#include "seqio/abort.h"
#include "seqio/aln_input.h"
#include "seqio/standard_options.h"
#include "seqio/numbers.h"

namespace purlex {

namespace {

// What an option sets. `word` is the option as written, for the messages;
// `value` is its value, from the fourth character on ("-R=90").
using Apply = void (*)(Options& o, const char* word, const char* value);

// A percentage from 0 to 100, as "90", "90.5" or "90%"; anything else ends
// the program naming the word and the form expected.
float percentage(const char* word, const char* value) {
    std::size_t length = std::strlen(value);
    std::string number(value, length > 0 && value[length - 1] == '%' ? length - 1 : length);
    double v = 0.0;
    if (!seqio::whole_decimal(number.c_str(), &v) || v < 0.0 || v > 100.0)
        seqio::fail("** Invalid option '%s': expected -%c=n, n a percentage from 0 to 100 "
                    "(the value follows \"=\" in the same word, e.g. -%c=90).\n",
                    word, word[1], word[1]);
    return seqio::to_single(v);
}

void set_min_master_identity(Options& o, const char* word, const char* value) {
    o.min_master_identity = percentage(word, value);
}
void set_max_mutual_identity(Options& o, const char* word, const char* value) {
    o.max_mutual_identity = percentage(word, value);
}
void set_min_relative_length(Options& o, const char* word, const char* value) {
    o.min_relative_length = percentage(word, value);
}

// The format is the value's first character, and only P, F and M write
// anything: a value that names no format is refused.
void set_format(Options& o, const char* word, const char* value) {
    if (value[0] == '\0' || std::strchr("PFM", value[0]) == nullptr)
        seqio::fail("** Invalid option '%s': expected -O=P, -O=F or -O=M (PIR, FASTA or MULL, upper case; "
                    "the value follows \"=\" in the same word).\n",
                    word);
    o.format = value[0];
}

void drop_master_gap_columns(Options& o, const char*, const char*) { o.drop_master_gap_columns = true; }
void skip_master(Options& o, const char*, const char*) { o.skip_master = true; }
void list_removed(Options& o, const char*, const char*) { o.list_removed = true; }

struct LetterOption {
    char letter;
    Apply apply;
};
constexpr LetterOption kLetterOptions[] = {
    {'M', set_min_master_identity}, {'R', set_max_mutual_identity}, {'F', set_min_relative_length},
    {'O', set_format},              {'G', drop_master_gap_columns}, {'1', skip_master},
    {'V', list_removed},
};

const LetterOption* find_letter(char letter) {
    for (const LetterOption& o : kLetterOptions)
        if (o.letter == letter) return &o;
    return nullptr;
}

// "--format FORM" or "--format=FORM": the number of further words taken,
// or -1 when argv[i] is not that option.
int apply_form_option(int argc, const char* const* argv, int i) {
    const char* word = argv[i];
    const char* value = nullptr;
    int taken = 0;
    if (std::strncmp(word, "--format=", 9) == 0) {
        value = word + 9;
    } else if (std::strcmp(word, "--format") == 0) {
        if (i + 1 >= argc || seqio::looks_like_option(argv[i + 1])) seqio::fail_aln_form_option(word);
        value = argv[i + 1];
        taken = 1;
    } else {
        return -1;
    }
    seqio::AlnForm form;
    if (!seqio::parse_aln_form(value, &form)) {
        std::string words = taken ? std::string(word) + " " + value : std::string(word);
        seqio::fail_aln_form_option(words.c_str());
    }
    seqio::set_aln_form(form);
    return taken;
}

}  // namespace

Options parse_options(int argc, const char* const* argv) {
    Options o;
    for (int i = 3; i < argc; ++i) {
        const char* word = argv[i];
        if (int taken = apply_form_option(argc, argv, i); taken >= 0) {
            i += taken;
            continue;
        }
        const LetterOption* option = word[0] == '-' ? find_letter(word[1]) : nullptr;
        if (option)
            option->apply(o, word, seqio::option_value(word));
        else
            seqio::warn("** Warning: ignored argument: %s\n", word);
    }
    return o;
}

void print_usage(std::FILE* out) {
    std::fprintf(out, "** Usage:  purlex  aln_file(HSSP,PIR)  matrix  [options]\n");
    std::fprintf(out,
                 "   Options:\n"
                 "            -M=%%     (Remove sequences with lower percentage of identity with master)\n");
    std::fprintf(out, "            -R=%%     (Remove sequences with more that this percentage identity among them)\n");
    std::fprintf(out, "            -F=%%     (Remove fragments. (len<%%master)\n");
    std::fprintf(out, "            -G       (Remove columns with gaps in master sequence. Under dev. Ugly printing :-(\n");
    std::fprintf(out, "            -1       (Skip master. For DATABASE HSSPs ONLY\n");
    std::fprintf(out, "            -O=P|F|M (Output: PIR(default), FASTA or MULL. \n");
}

}  // namespace purlex
