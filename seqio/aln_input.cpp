// The entry point for alignment files: form recognised (or forced), gzip
// inflated, new forms decoded into ">" records in an unlinked temporary
// file that the classic readers then read as they read a FASTA file.
#include "seqio/aln_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "aln_forms.h"
#include "seqio/abort.h"

namespace seqio {

namespace {

// Per thread: a run in the Python module sets it for its own thread only.
thread_local AlnForm g_form = AlnForm::detect;

struct FormWord {
    const char* word;
    AlnForm form;
};
constexpr FormWord kFormWords[] = {
    {"fasta", AlnForm::fasta},         {"pir", AlnForm::pir}, {"hssp", AlnForm::hssp},
    {"stockholm", AlnForm::stockholm}, {"a3m", AlnForm::a3m}, {"clustal", AlnForm::clustal},
};

bool is_classic(AlnForm form) { return form == AlnForm::fasta || form == AlnForm::pir || form == AlnForm::hssp; }

bool starts_with(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// Lengths of a ">" record: every position as the classic reader counts it
// (letters, '-', '.'), and the match columns of A3M (upper case and '-').
struct RecordLengths {
    long long all = 0;
    long long match = 0;
};

void count_lengths(const std::string& line, RecordLengths& r) {
    for (char c : line) {
        if ((c >= 'A' && c <= 'Z') || c == '-') {
            ++r.all;
            ++r.match;
        } else if ((c >= 'a' && c <= 'z') || c == '.') {
            ++r.all;
        }
    }
}

// A ">" file is A3M when the classic reader would refuse it (a record
// longer than the first, or a comment line before the first record) and its
// records hold insertions (lower case or '.'): the A3M reader then takes
// the match columns, or names the record whose match columns disagree.
// Any other ">" file is read as today.
bool looks_like_a3m(TextLines& in, const std::string& first_line, bool commented) {
    std::string line = first_line;
    RecordLengths first, current;
    bool inserts = false;
    long long records = 0;
    bool longer = false;
    auto close = [&] {
        if (records == 1) first = current;
        if (records > 1) {
            longer = longer || current.all > first.all;
        }
    };
    do {
        if (starts_with(line, ">")) {
            close();
            ++records;
            current = RecordLengths();
        } else if (records > 0) {
            const long long matches = current.match;
            const long long all = current.all;
            count_lengths(line, current);
            inserts = inserts || current.all - all > current.match - matches;
        }
    } while (in.next(line));
    close();
    return records > 0 && (longer || commented) && inserts && !in.failed();
}

// The form of a file from its first line that is not blank; a ">" file is
// read through once more to tell A3M from FASTA.
AlnForm detect_form(TextLines& in) {
    std::string line;
    while (in.next(line))
        if (line.find_first_not_of(" \t") != std::string::npos) break;
    if (starts_with(line, "# STOCKHOLM")) return AlnForm::stockholm;
    if (starts_with(line, "CLUSTAL")) return AlnForm::clustal;
    // HH-suite may begin an A3M file with a "#" comment line, which no
    // classic form begins with.
    bool commented = false;
    while (starts_with(line, "#") && in.next(line)) commented = true;
    if (starts_with(line, ">") && looks_like_a3m(in, line, commented)) return AlnForm::a3m;
    return AlnForm::fasta;
}

bool read_records(TextLines& in, AlnForm form, AlnRecords& records) {
    switch (form) {
        case AlnForm::stockholm: return read_stockholm(in, records);
        case AlnForm::a3m: return read_a3m(in, records);
        case AlnForm::clustal: return read_clustal(in, records);
        default: return false;
    }
}

bool write_records(std::FILE* out, AlnRecords& records) {
    for (std::size_t k = 0; k < records.names.size(); ++k) {
        std::fprintf(out, ">%s\n", records.names[k].c_str());
        std::string& row = records.rows[k];
        std::fwrite(row.data(), 1, row.size(), out);
        std::fputc('\n', out);
        std::string().swap(row);  // the copy is on disk now
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

// Decodes the text of `in` in `form` into `copy`, or into `kept` when not
// null and the form has records; false with `problem` set.
bool decode(TextLines& in, AlnForm form, std::FILE* copy, AlnRecords* kept, const char* path,
            std::string* problem) {
    bool ok;
    if (is_classic(form)) {
        ok = in.copy_rest(copy) && std::fflush(copy) == 0;
    } else if (kept) {
        ok = read_records(in, form, *kept);
    } else {
        AlnRecords records;
        ok = read_records(in, form, records);
        if (ok && !write_records(copy, records)) {
            *problem = std::string("Can't write the decoded copy of ") + path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!ok) *problem = in.failed() ? in.problem() : std::string("Can't read alignment file: ") + path;
    return ok;
}

AlnInput failed_input(std::FILE* file, std::FILE* copy) {
    if (file) std::fclose(file);
    if (copy) std::fclose(copy);
    return AlnInput();
}

}  // namespace

namespace {

// The entry point's work; an allocation that fails is caught by the caller.
AlnInput prepare_input(const char* path, std::string* problem, bool keep_records) {
    // The file is read more than once: a pipe would give its lines to the
    // first reading only, so only a regular file is taken.
    std::FILE* file = open_regular_file(path);
    struct stat st;
    if (file && (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))) return failed_input(file, nullptr);
    if (!file) return AlnInput();
    AlnInput input;
    input.form = g_form;
    {
        TextLines peek(path, file);
        if (peek.failed()) {
            *problem = peek.problem();
            return failed_input(file, nullptr);
        }
        input.compressed = peek.compressed();
        if (input.form == AlnForm::detect) input.form = detect_form(peek);
        if (peek.failed()) {
            *problem = peek.problem();
            return failed_input(file, nullptr);
        }
    }
    if (is_classic(input.form) && !input.compressed) {
        std::rewind(file);
        input.file = file;
        return input;
    }
    if (keep_records && !is_classic(input.form)) {
        TextLines in(path, file);
        auto records = std::make_shared<DecodedRecords>();
        const bool ok = decode(in, input.form, nullptr, records.get(), path, problem);
        std::fclose(file);
        if (!ok) return AlnInput();
        input.records = std::move(records);
        input.converted = true;
        return input;
    }
    std::FILE* copy = std::tmpfile();
    if (!copy) {
        *problem = std::string("Can't create a temporary file to decode ") + path + ": " + std::strerror(errno);
        return failed_input(file, nullptr);
    }
    TextLines in(path, file);
    if (!decode(in, input.form, copy, nullptr, path, problem)) return failed_input(file, copy);
    std::fclose(file);
    std::rewind(copy);
    input.file = copy;
    input.converted = true;
    return input;
}

}  // namespace

std::string aln_form_words(const char* separator, const char* last_separator) {
    std::string words;
    const std::size_t count = sizeof kFormWords / sizeof kFormWords[0];
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) words += k + 1 == count ? last_separator : separator;
        words += kFormWords[k].word;
    }
    return words;
}

bool parse_aln_form(const char* word, AlnForm* form) {
    for (const FormWord& f : kFormWords)
        if (std::strcmp(word, f.word) == 0) {
            *form = f.form;
            return true;
        }
    return false;
}

void set_aln_form(AlnForm form) { g_form = form; }

AlnForm aln_form() { return g_form; }

void fail_aln_form_option(const char* word) {
    fail("** Invalid option '%s': expected --format FORM, FORM one of %s (e.g. --format stockholm).\n", word,
         aln_form_words(", ", " or ").c_str());
}

AlnInput open_aln_input(const char* path, std::string* problem, bool keep_records) {
    problem->clear();
    try {
        return prepare_input(path, problem, keep_records);
    } catch (const std::bad_alloc&) {
        *problem = std::string("Not enough memory to decode the alignment file ") + path + ".";
        return AlnInput();
    }
}

}  // namespace seqio