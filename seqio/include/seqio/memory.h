// The memory budget of a run: storage is checked against it before it is taken.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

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

// What is kept free below a memory cgroup's limit of `limit` bytes: a
// tenth of it, at least 16 MB (more than a run takes between two looks of
// the watcher that ends it there) and at most 256 MB (a large limit is used
// nearly whole).
unsigned long long cgroup_margin(unsigned long long limit);

// Whether an address-space limit (ulimit -v, prlimit --as) holds the process.
bool address_space_limited();

// Bytes booked so far.
std::size_t booked_storage();

// A run of pelmic or purlex inside a caller's process (the Python module):
// while a scope is open, the storage that the programs would keep until the
// process ends is freed, and its booking forgotten, when the scope closes,
// however the run ended. One scope at a time in a process (the programs'
// storage is the process's); the caller holds the lock that ensures it.
class run_storage_scope {
public:
    run_storage_scope();
    ~run_storage_scope();
    run_storage_scope(const run_storage_scope&) = delete;
    run_storage_scope& operator=(const run_storage_scope&) = delete;

private:
    std::size_t booked_before_;
    std::vector<std::function<void()>> releases_;
    friend void release_with_run(std::function<void()> release);
};

// `release` frees a block when the open scope closes; without a scope the
// block is kept until the process ends, as the programs keep their storage.
void release_with_run(std::function<void()> release);

}  // namespace seqio
