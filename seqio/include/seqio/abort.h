// The two fixed abort routines of the reading library, and where they write.
#pragma once

#include <cstdio>

namespace seqio {

// Which program links the library: it decides the wording of errormem.
enum class Program { pelmic, purlex };
void set_program(Program program);

// Stream for failure messages; standard output unless a caller redirects it.
std::FILE* message_stream();
void set_message_stream(std::FILE* stream);

// Stream for warnings and hints, after which the run goes on; standard error
// unless a caller redirects it. Each line starts with `line_start`: a program
// whose progress messages overwrite each other after a carriage return gives
// "\r", so that a warning starts a line of its own on a terminal.
std::FILE* warning_stream();
void set_warning_stream(std::FILE* stream, const char* line_start = "");

// Prints one warning or hint line (printf format) on the warning stream.
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Every abort ends through this handler. The default flushes and calls
// std::exit; a test or fuzzing harness may install one that throws instead.
using ExitHandler = void (*)(int status);
void set_exit_handler(ExitHandler handler);
[[noreturn]] void terminate(int status);

// File ended before an expected line: prints "\n ** Incomplete file. <code>\n\n",
// closes `file` (when not null) and ends the program with status 1.
[[noreturn]] void archivinc(std::FILE* file, int code);

// Failed allocation number `step`: prints the program's memory message and
// ends the program with status 1.
[[noreturn]] void errormem(long long step);

// False for a directory (which fopen accepts and which would then read as an
// empty file) or a device (which may never end, as /dev/zero, or wait for a
// terminal); `mode` is a stat st_mode.
bool readable_file_kind(unsigned mode);

// Opens a file for reading unless it is a directory (which fopen accepts and
// which would then read as an empty file) or a device (which may never end,
// as /dev/zero, or wait for a terminal); null when it cannot be read.
std::FILE* open_regular_file(const char* path);

// Prints a failure message (printf format) on the message stream and ends the
// program with status 1.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The last step of a program's main: flushes `results`; when they could not
// all be written (a full disk, a closed pipe) prints "** Error: Can't write
// the results: REASON" on `err` and returns 1, otherwise `status`.
int flush_results(std::FILE* results, std::FILE* err, int status);

}  // namespace seqio
