// Memory the machine can still give the process, for checking storage before it is taken.
#pragma once

#include <cstddef>

namespace seqio {

// Bytes the process can still be given, read at each call: the machine's
// available memory and free swap (/proc/meminfo, or sysinfo when that
// cannot be read), or less when an address-space limit (ulimit -v) leaves
// less room. SIZE_MAX when nothing can be learned.
std::size_t memory_available();

// MemAvailable plus SwapFree of /proc/meminfo, in bytes; 0 when it cannot
// be read.
unsigned long long meminfo_available();

}  // namespace seqio
