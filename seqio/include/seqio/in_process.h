// pelmic and purlex inside a caller's process (the Python module): the
// run's streams in memory, the reading library's exits returned as the
// status instead of ending the process, the run's storage freed after it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace seqio {

struct program_run {
    int status = 0;
    std::string out;  // what the program wrote on standard output
    std::string err;  // ... and on standard error
};

using program_main = std::function<int(int argc, const char* const* argv, std::FILE* out, std::FILE* err)>;

// Runs `run` on these words after the program's name, as the program's
// main would but for --help and --version. The programs keep process-wide
// state (the line buffer, the message streams, the memory booked, the
// random generator of pelmic's shuffles): runs wait for each other, one at
// a time in the process.
program_run run_in_process(const char* program, const program_main& run, const std::vector<std::string>& words);

}  // namespace seqio
