// The number of threads a run uses.
#include "threads.h"

#include <sched.h>

#include <algorithm>

namespace grovet {

int available_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

int threads_in_effect(int requested) {
    const int cores = available_cores();
    return requested > 0 && requested < cores ? requested : cores;
}

}  // namespace grovet
