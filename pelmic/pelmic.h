// The correlation tool as a whole program.
#pragma once

#include <cstdio>

namespace pelmic {

// Runs pelmic on a command line (argv[1] alignment, argv[2] matrix, options
// from argv[3] on): result lines, listings and failure messages on `out`,
// banner, type reports and progress on `err`. Returns the exit status, 0
// after success and 1 after the usage text; failures found in the input end
// the process through the reading library's abort routines (status 1).
int run(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace pelmic
