// Abort routines: one message on the message stream, then exit status 1.
#include "seqio/abort.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace seqio {

namespace {
// These settings are shared by the whole process; a null stream or handler selects stdout, stderr
// or plain std::exit.
Program g_program = Program::purlex;
std::FILE* g_messages = nullptr;
std::FILE* g_warnings = nullptr;
const char* g_warning_line_start = "";
ExitHandler g_exit_handler = nullptr;
}  // namespace

void set_program(Program program) { g_program = program; }

std::FILE* message_stream() { return g_messages ? g_messages : stdout; }
void set_message_stream(std::FILE* stream) { g_messages = stream; }

std::FILE* warning_stream() { return g_warnings ? g_warnings : stderr; }
// Only the pointer to `line_start` is kept, so the string must outlive later warn() calls.
void set_warning_stream(std::FILE* stream, const char* line_start) {
    g_warnings = stream;
    g_warning_line_start = line_start;
}

void warn(const char* format, ...) {
    std::fputs(g_warning_line_start, warning_stream());
    std::va_list args;
    va_start(args, format);
    std::vfprintf(warning_stream(), format, args);
    va_end(args);
}

void set_exit_handler(ExitHandler handler) { g_exit_handler = handler; }

// Flushing comes first because a handler may leave without returning; if it does return, std::exit
// still ends the process.
void terminate(int status) {
    std::fflush(message_stream());
    if (g_exit_handler) g_exit_handler(status);
    std::exit(status);
}

// Takes over `file` and closes it, so callers must not; null is accepted.
void archivinc(std::FILE* file, int code) {
    std::fprintf(message_stream(), "\n ** Incomplete file. %d\n\n", code);
    if (file) std::fclose(file);
    terminate(1);
}

// `step` tells which allocation failed: allocate_aln passes -1 for the row table and r for row r.
void errormem(long long step) {
    if (g_program == Program::pelmic)
        std::fprintf(message_stream(), "\n\n** Memory asignation error. Step: %lld.\n\n", step);
    else
        std::fprintf(message_stream(), "\n\n** Memory asignation error. Paso %lld.\n\n", step);
    terminate(1);
}

// Pipes pass this test; prepare_input narrows the choice to regular files itself.
bool readable_file_kind(unsigned mode) { return !S_ISDIR(mode) && !S_ISCHR(mode) && !S_ISBLK(mode); }

std::FILE* open_regular_file(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    struct stat st;
    // fopen can succeed on a directory, so the kind is checked on the open descriptor, which is
    // also the file later read.
    if (file && fstat(fileno(file), &st) == 0 && !readable_file_kind(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

void fail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(message_stream(), format, args);
    va_end(args);
    terminate(1);
}

int flush_results(std::FILE* results, std::FILE* err, int status) {
    // ferror catches an earlier failed write that a final successful flush would hide; either
    // failure replaces `status` with 1.
    if (std::fflush(results) != 0 || std::ferror(results)) {
        std::fprintf(err, "** Error: Can't write the results: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}

}  // namespace seqio
