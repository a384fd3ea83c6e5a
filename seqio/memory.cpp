// The memory budget. Linux grants allocations far beyond what it can back,
// and kills the process when the pages are touched, so large storage is
// booked against what the machine had when the run first asked, and the
// storage a run has taken is not counted twice.
#include "seqio/memory.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>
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

// One number from a file (a cgroup's limit or usage); false for "max", no
// file or no number.
bool read_number(const std::string& path, unsigned long long& value) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    const bool read = std::fscanf(f, "%llu", &value) == 1;
    std::fclose(f);
    return read;
}

struct cgroup_files {
    std::string folder;
    bool unified = false;  // version 2
};

// The folders of the memory cgroups the process is in, its own first and
// those above it after; inside a cgroup namespace the group's own files sit
// at the root.
std::vector<cgroup_files> memory_cgroups() {
    std::vector<cgroup_files> groups;
    std::FILE* f = std::fopen("/proc/self/cgroup", "r");
    if (!f) return groups;
    std::string unified, memory;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.rfind("0::", 0) == 0) unified = text.substr(3);
        const std::string::size_type controller = text.find(":memory:");
        if (controller != std::string::npos) memory = text.substr(controller + 8);
    }
    std::fclose(f);
    const auto add = [&](const std::string& root, std::string path, bool v2) {
        for (;;) {
            groups.push_back({root + path, v2});
            if (path.empty() || path == "/") break;
            path = path.substr(0, path.rfind('/'));
        }
    };
    if (!unified.empty() && access("/sys/fs/cgroup/cgroup.controllers", F_OK) == 0) add("/sys/fs/cgroup", unified, true);
    if (!memory.empty()) add("/sys/fs/cgroup/memory", memory, false);
    return groups;
}

bool cgroup_limit(const cgroup_files& g, unsigned long long& limit) {
    return read_number(g.folder + (g.unified ? "/memory.max" : "/memory.limit_in_bytes"), limit);
}

// What the process's memory cgroups (version 2, or version 1's memory
// controller) leave it, the tightest of the group and those above it: past
// that the kernel ends the process without a word, however much the
// machine has free.
unsigned long long cgroup_available() {
    unsigned long long room = ULLONG_MAX;
    for (const cgroup_files& g : memory_cgroups()) {
        unsigned long long most = 0, used = 0;
        if (!cgroup_limit(g, most) ||
            !read_number(g.folder + (g.unified ? "/memory.current" : "/memory.usage_in_bytes"), used))
            continue;
        // The watcher ends a run that comes within the margin of the limit:
        // storage is planned below it, so that a run too large for the
        // group is refused before it starts rather than ended in the middle.
        const unsigned long long kept = used + cgroup_margin(most);
        room = std::min(room, most > kept ? most - kept : 0);
    }
    return room;
}

// One field of a cgroup's memory.stat.
bool stat_field(const std::string& file, const char* name, unsigned long long& value) {
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return false;
    char key[64];
    unsigned long long number = 0;
    bool found = false;
    while (!found && std::fscanf(f, "%63s %llu", key, &number) == 2)
        if (std::strcmp(key, name) == 0) {
            value = number;
            found = true;
        }
    std::fclose(f);
    return found;
}

std::size_t machine_budget() {
    unsigned long long bytes = meminfo_available();
    struct sysinfo info;
    if (bytes == 0 && sysinfo(&info) == 0)
        bytes = (static_cast<unsigned long long>(info.freeram) + info.freeswap) * info.mem_unit;
    if (bytes == 0) bytes = SIZE_MAX;
    const unsigned long long cgroup = cgroup_available();
    if (cgroup < bytes) bytes = cgroup;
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

bool address_space_limited() {
    struct rlimit space;
    return getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
}

unsigned long long cgroup_margin(unsigned long long limit) {
    return std::min(std::max(limit / 10, 16ULL << 20), 256ULL << 20);
}

bool cgroup_anonymous_memory(unsigned long long& limit, unsigned long long& anonymous) {
    // The tightest limit, found once: the groups do not change during a run.
    // Never destroyed: the memory watcher still reads it while the program
    // exits.
    static const std::vector<cgroup_files>* groups = new std::vector<cgroup_files>(memory_cgroups());
    static const cgroup_files* tightest = [] {
        const cgroup_files* found = nullptr;
        unsigned long long least = ULLONG_MAX, most = 0;
        for (const cgroup_files& g : *groups)
            if (cgroup_limit(g, most) && most < least && most < (1ULL << 60)) {
                least = most;
                found = &g;
            }
        return found;
    }();
    if (!tightest || !cgroup_limit(*tightest, limit)) return false;
    return tightest->unified ? stat_field(tightest->folder + "/memory.stat", "anon", anonymous)
                             : stat_field(tightest->folder + "/memory.stat", "total_rss", anonymous);
}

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
