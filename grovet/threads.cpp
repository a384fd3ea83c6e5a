// The number of threads a run uses.
#include "threads.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <algorithm>

namespace grovet {

int available_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

void start_with_one_blas_thread(char** argv) {
    const char* const kVariables[] = {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS",
                                      "MKL_NUM_THREADS", "BLIS_NUM_THREADS"};
    bool set = true;
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        set = set && value && std::string(value) == "1";
    }
    if (set) return;
    for (const char* name : kVariables) setenv(name, "1", 1);
    execv("/proc/self/exe", argv);
    // Not started again (no /proc): the library keeps its threads.
}

int threads_in_effect(int requested) {
    const int cores = available_cores();
    return requested > 0 && requested < cores ? requested : cores;
}

}  // namespace grovet
