// The memory budget of a run: storage is checked against it before it is taken.
#pragma once

#include <cstddef>

namespace seqio {

// Bytes the process can still be given: the budget, fixed when first asked
// for, less what has been booked against it since. The budget is the
// machine's available memory and free swap (/proc/meminfo, or sysinfo's free
// memory when that cannot be read), or less when an address-space limit
// (ulimit -v) or a memory cgroup (a batch system's or a container's limit)
// leaves less room; SIZE_MAX when nothing can be learned.
std::size_t memory_available();

// Books `count` elements of `size` bytes against the budget. Ends the program
// through errormem(step) when they do not fit (the product overflowing
// included), booking nothing.
void book_storage(std::size_t count, std::size_t size, long long step);

// Books `rows` rows of `row_bytes` each, numbered first_step + 1, ...: when
// not all of them fit, ends the program through errormem with the step of
// the first row that does not, booking nothing.
void book_rows(std::size_t rows, std::size_t row_bytes, long long first_step);

// The memory cgroup that limits the process most (a batch system's job, a
// container): its limit and the anonymous memory its members hold (which,
// unlike the file cache, the kernel cannot take back before it ends a
// process), in bytes; false when no cgroup limits the process.
bool cgroup_anonymous_memory(unsigned long long& limit, unsigned long long& anonymous);

// Whether an address-space limit (ulimit -v, prlimit --as) holds the process.
bool address_space_limited();

// Bytes booked so far.
std::size_t booked_storage();

}  // namespace seqio
