// Storage of a pelmic run: every large block is taken once, under the step
// number that errormem reports when it cannot be had.
#pragma once

#include <cstddef>
#include <new>

#include "seqio/abort.h"

namespace pelmic {

// Bytes the machine can give the process when it starts: its available
// memory and free swap, or less under an address-space limit. Storage is
// checked against it before it is taken, so that a problem too large for the
// machine ends with the memory message of the first block that does not fit
// instead of being killed by the system when the pages are touched.
std::size_t memory_limit();

// Books `count` elements of `size` bytes against the limit. Ends the program
// through errormem(step) when they cannot fit (the product overflowing
// included).
void book_storage(std::size_t count, std::size_t size, long long step);

// Bytes booked so far; used by the tests.
std::size_t booked_storage();

// Takes `rows` rows of `length` elements of T in one block, the rows
// numbered 1..rows under the steps first_step + 1 ...: when not all of them
// fit, the program ends through errormem with the step of the first row that
// does not, before anything is taken. row[r] points to row r (row[0] is
// null); `rows_table` has rows + 1 entries.
template <class T>
void take_rows(T** rows_table, std::size_t rows, std::size_t length, long long first_step) {
    std::size_t row_bytes = (length == 0 ? 1 : length) * sizeof(T);
    std::size_t fitting = (memory_limit() - booked_storage()) / row_bytes;
    if (rows > fitting) seqio::errormem(first_step + static_cast<long long>(fitting) + 1);
    book_storage(rows, row_bytes, first_step + 1);
    T* block = new (std::nothrow) T[rows * (length == 0 ? 1 : length) + 1];
    if (!block) seqio::errormem(first_step + 1);
    rows_table[0] = nullptr;
    for (std::size_t r = 1; r <= rows; ++r) rows_table[r] = block + (r - 1) * length;
}

// Takes `count` elements of T, uninitialised, booked against the limit; ends
// the program through errormem(step) when that fails. Nothing is freed
// before the program exits.
template <class T>
T* take(std::size_t count, long long step) {
    book_storage(count, sizeof(T), step);
    T* p = new (std::nothrow) T[count == 0 ? 1 : count];
    if (!p) seqio::errormem(step);
    return p;
}

// Same, every element zero.
template <class T>
T* take_zeroed(std::size_t count, long long step) {
    book_storage(count, sizeof(T), step);
    T* p = new (std::nothrow) T[count == 0 ? 1 : count]();
    if (!p) seqio::errormem(step);
    return p;
}

// The code matrix of the alignment reader (steps -1, then row r), booked
// first: a row that would not fit ends the program with its own step.
unsigned char** take_alignment(int n, int l);

}  // namespace pelmic
