// purlex driver: matrix, alignment, rules, output, in that order.
#include <new>

#include "purlex.h"
#include "seqio/abort.h"
#include "seqio/aln_reader.h"
#include "seqio/matrix_reader.h"
#include "seqio/memory.h"

namespace purlex {

namespace {

// Allocation steps of the errormem messages.
constexpr long long kNameTableStep = -1000;
constexpr long long kKeepFlagsStep = -3000;

std::vector<std::string> allocate_names(int n) {
    // Booked first: the system would grant the table and end the program
    // while the names are being set up.
    seqio::book_storage(static_cast<std::size_t>(n) + 1, sizeof(std::string), kNameTableStep);
    try {
        return std::vector<std::string>(static_cast<std::size_t>(n) + 1);
    } catch (const std::bad_alloc&) {
        seqio::errormem(kNameTableStep);
    }
}

Alignment read_alignment(const char* path, std::FILE* err) {
    seqio::AlnMeasure m = seqio::read_aln_measure(path);
    std::fprintf(err, "File type: %s; %d prots. X %d len.\n", seqio::aln_type_word(m.type),
                 seqio::reported_n(m), seqio::reported_l(m));
    seqio::check_aln_measure(m);
    Alignment a;
    a.n = static_cast<int>(m.n);
    a.l = static_cast<int>(m.l);
    a.aln = seqio::allocate_aln(a.n, a.l);
    a.names = allocate_names(a.n);
    // The letters outside the 20 amino acids are written out as they came.
    seqio::read_aln(m, a.aln, nullptr, &a.names, seqio::LetterCodes::kept);
    return a;
}

std::vector<char> select_or_fail(const Alignment& a, const Options& o) {
    try {
        return select_sequences(a, o);
    } catch (const std::bad_alloc&) {
        seqio::errormem(kKeepFlagsStep);
    }
}

}  // namespace

int run(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    return run_filter(argc, argv, out, err, nullptr);
}

int run_filter(int argc, const char* const* argv, std::FILE* out, std::FILE* err, const FilterInspector& inspect) {
    if (argc < 3) {
        print_usage(out);
        return 1;
    }
    seqio::set_program(seqio::Program::purlex);
    seqio::set_message_stream(out);
    seqio::set_warning_stream(err);
    Options o = parse_options(argc, argv);
    seqio::read_aa_mat(argv[2], nullptr);  // must load, but has no say in the result
    Alignment a = read_alignment(argv[1], err);
    std::vector<char> keep = select_or_fail(a, o);
    if (inspect) inspect(a, o, keep);
    if (o.list_removed) write_removed(err, a, keep);
    write_sequences(out, a, keep, o);
    return 0;
}

}  // namespace purlex
