// Storage of a pelmic run: every large block is taken once, booked against
// the run's memory budget (seqio/memory.h) under the step number that
// errormem reports when it cannot be had, so that a problem too large for
// the machine ends with the memory message of the first block that does not
// fit instead of being killed by the system when the pages are touched.
#pragma once

#include <cstddef>
#include <new>

#include "seqio/abort.h"
#include "seqio/memory.h"

namespace pelmic {

// Takes `rows` rows of `length` elements of T in one block, the rows
// numbered 1..rows under the steps first_step + 1 ...: when not all of them
// fit, the program ends through errormem with the step of the first row that
// does not, before anything is taken. row[r] points to row r (row[0] is
// null); `rows_table` has rows + 1 entries.
template <class T>
void take_rows(T** rows_table, std::size_t rows, std::size_t length, long long first_step) {
    seqio::book_rows(rows, (length == 0 ? 1 : length) * sizeof(T), first_step);
    T* block = new (std::nothrow) T[rows * (length == 0 ? 1 : length) + 1];
    if (!block) seqio::errormem(first_step + 1);
    seqio::release_with_run([block] { delete[] block; });
    rows_table[0] = nullptr;
    for (std::size_t r = 1; r <= rows; ++r) rows_table[r] = block + (r - 1) * length;
}

// Takes `count` elements of T, uninitialised, booked against the budget;
// ends the program through errormem(step) when that fails. Nothing is freed
// before the program exits (or a run_storage_scope of seqio/memory.h closes).
template <class T>
T* take(std::size_t count, long long step) {
    seqio::book_storage(count, sizeof(T), step);
    T* p = new (std::nothrow) T[count == 0 ? 1 : count];
    if (!p) seqio::errormem(step);
    seqio::release_with_run([p] { delete[] p; });
    return p;
}

// Same, every element zero.
template <class T>
T* take_zeroed(std::size_t count, long long step) {
    seqio::book_storage(count, sizeof(T), step);
    T* p = new (std::nothrow) T[count == 0 ? 1 : count]();
    if (!p) seqio::errormem(step);
    seqio::release_with_run([p] { delete[] p; });
    return p;
}

}  // namespace pelmic
