// The memory budget. Linux grants allocations far beyond what it can back,
// and kills the process when the pages are touched, so large storage is
// booked against what the machine had when the run first asked, and the
// storage a run has taken is not counted twice.
#include "seqio/memory.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "seqio/abort.h"

namespace seqio {

namespace {

// Read by grovet's runs in other threads of the Python module while a run
// of pelmic or purlex books.
std::atomic<std::size_t> g_booked{0};
run_storage_scope* g_scope = nullptr;

// Address space in use by the process, in bytes; 0 when unknown.
unsigned long long address_space_in_use() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0;
    bool read = std::fscanf(f, "%llu", &pages) == 1;
    std::fclose(f);
    long page = sysconf(_SC_PAGESIZE);
    return read && page > 0 ? pages * static_cast<unsigned long long>(page) : 0;
}

// MemAvailable plus SwapFree of /proc/meminfo, in bytes; 0 when it cannot be read.
unsigned long long meminfo_available() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    unsigned long long available = 0, swap = 0, kb = 0;
    bool found = false;
    char name[64];
    while (std::fscanf(f, "%63s %llu kB", name, &kb) == 2) {
        if (std::strcmp(name, "MemAvailable:") == 0) {
            available = kb;
            found = true;
        }
        if (std::strcmp(name, "SwapFree:") == 0) swap = kb;
    }
    std::fclose(f);
    return found ? (available + swap) * 1024ULL : 0;
}

std::size_t machine_budget() {
    unsigned long long bytes = meminfo_available();
    struct sysinfo info;
    if (bytes == 0 && sysinfo(&info) == 0)
        bytes = (static_cast<unsigned long long>(info.freeram) + info.freeswap) * info.mem_unit;
    if (bytes == 0) bytes = SIZE_MAX;
    struct rlimit space;
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        unsigned long long used = address_space_in_use();
        unsigned long long room = space.rlim_cur > used ? space.rlim_cur - used : 0;
        if (room < bytes) bytes = room;
    }
    return bytes < SIZE_MAX ? static_cast<std::size_t>(bytes) : SIZE_MAX;
}

std::size_t budget() {
    static const std::size_t bytes = machine_budget();
    return bytes;
}

}  // namespace

std::size_t memory_available() { return budget() - g_booked; }

void book_storage(std::size_t count, std::size_t size, long long step) {
    if (size != 0 && count > memory_available() / size) errormem(step);
    g_booked += count * size;
}

void book_rows(std::size_t rows, std::size_t row_bytes, long long first_step) {
    std::size_t fitting = row_bytes == 0 ? rows : memory_available() / row_bytes;
    if (rows > fitting) errormem(first_step + static_cast<long long>(fitting) + 1);
    g_booked += rows * row_bytes;
}

std::size_t booked_storage() { return g_booked; }

run_storage_scope::run_storage_scope() : booked_before_(g_booked) { g_scope = this; }

run_storage_scope::~run_storage_scope() {
    for (auto r = releases_.rbegin(); r != releases_.rend(); ++r) (*r)();
    g_booked = booked_before_;
    g_scope = nullptr;
}

void release_with_run(std::function<void()> release) {
    if (g_scope) g_scope->releases_.push_back(std::move(release));
}

}  // namespace seqio
