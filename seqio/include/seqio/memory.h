// The memory budget of a run: storage is checked against it before it is taken.
#pragma once

#include <cstddef>

namespace seqio {

// Bytes the process can still be given: the budget, fixed when first asked
// for, less what has been booked against it since. The budget is the
// machine's available memory and free swap (/proc/meminfo, or sysinfo's free
// memory when that cannot be read), or less when an address-space limit
// (ulimit -v) leaves less room; SIZE_MAX when nothing can be learned.
std::size_t memory_available();

// Books `count` elements of `size` bytes against the budget. Ends the program
// through errormem(step) when they do not fit (the product overflowing
// included), booking nothing.
void book_storage(std::size_t count, std::size_t size, long long step);

// Books `rows` rows of `row_bytes` each, numbered first_step + 1, ...: when
// not all of them fit, ends the program through errormem with the step of
// the first row that does not, booking nothing.
void book_rows(std::size_t rows, std::size_t row_bytes, long long first_step);

// Bytes booked so far.
std::size_t booked_storage();

}  // namespace seqio
