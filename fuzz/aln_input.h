// The alignment reader driven as the programs drive it: measure, check,
// allocate, read; with the storage freed again, which the programs leave to
// their exit.
#pragma once

#include <string>
#include <vector>

#include "common.h"
#include "seqio/aln_reader.h"
#include "seqio/residue.h"

namespace fuzz {

// Storage beyond this is not taken: the input would only measure the machine.
constexpr std::size_t kMaxAlnBytes = 4u << 20;

struct ReadAlignment {
    bool kept_letters = false;  // whether the reading phase may store kept letter codes
    seqio::AlnMeasure m;
    int n = 0;
    int l = 0;
    unsigned char** aln = nullptr;

    ReadAlignment() = default;
    ReadAlignment(const ReadAlignment&) = delete;
    ReadAlignment& operator=(const ReadAlignment&) = delete;
    ~ReadAlignment() {
        if (!aln) return;
        for (int r = 1; r <= n; ++r) delete[] aln[r];
        delete[] aln;
    }
};

enum class ReadOutcome { read, failed, skipped };

// Measures and checks the file, allocates, then lets `read` fill the rows
// (through seqio::read_aln with the caller's extras). Failures are checked
// for their status and message. The library closes the file on every
// failure path of its reader; an allocation failure leaves it open.
template <class Read>
ReadOutcome read_alignment(const char* path, ReadAlignment& a, Read&& read) {
    try {
        a.m = seqio::read_aln_measure(path);
        seqio::check_aln_measure(a.m);
    } catch (const ProgramExit& e) {
        check_failure(e);
        return ReadOutcome::failed;
    }
    a.n = static_cast<int>(a.m.n);
    a.l = static_cast<int>(a.m.l);
    if (a.n < 1 || a.l < 0) finding("checked measure with impossible sizes");
    std::size_t bytes = (static_cast<std::size_t>(a.n) + 1) * seqio::aln_row_bytes(a.l);
    if (bytes > kMaxAlnBytes) {
        if (a.m.file) std::fclose(a.m.file);
        return ReadOutcome::skipped;
    }
    try {
        a.aln = seqio::allocate_aln(a.n, a.l);
    } catch (const ProgramExit& e) {
        if (a.m.file) std::fclose(a.m.file);
        check_failure(e);
        return ReadOutcome::failed;
    }
    try {
        read(a);
    } catch (const ProgramExit& e) {
        check_failure(e);
        return ReadOutcome::failed;
    }
    if (a.m.file) finding("reading phase left the file open");
    // Every element a code, and the padding of each row untouched: the
    // filter compares whole padded rows.
    std::size_t row_bytes = seqio::aln_row_bytes(a.l);
    for (int r = 1; r <= a.n; ++r) {
        const unsigned char* row = a.aln[r];
        if (row[0] != 0) finding("position 0 written");
        for (int p = 1; p <= a.l; ++p)
            if (row[p] >= seqio::kResidueCodes && !(a.kept_letters && seqio::is_kept_letter_code(row[p])))
                finding("element beyond the residue codes");
        for (std::size_t b = static_cast<std::size_t>(a.l) + 1; b < row_bytes; ++b)
            if (row[b] != 0) finding("row padding written");
    }
    return ReadOutcome::read;
}

}  // namespace fuzz
