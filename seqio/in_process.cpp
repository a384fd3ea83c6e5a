// Runs of the classic programs inside a caller's process.
#include "seqio/in_process.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "seqio/abort.h"
#include "seqio/aln_input.h"
#include "seqio/line_reader.h"
#include "seqio/memory.h"

namespace seqio {

namespace {

std::mutex g_classic_run;

// The exit a run asked for, carried out of it.
struct run_exit {
    int status;
};

void throw_exit(int status) { throw run_exit{status}; }

// A stream whose text ends up in a string; the stream is closed by the
// owner before the string is read.
struct memory_stream {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&data, &size);

    std::string close() {
        if (!file) return std::string();
        std::fclose(file);
        file = nullptr;
        return std::string(data ? data : "", size);
    }
    ~memory_stream() {
        if (file) std::fclose(file);
        std::free(data);
    }
};

// The process-wide settings a run leaves behind, put back as a program
// starts with them.
void reset_program_state() {
    set_exit_handler(nullptr);
    set_message_stream(nullptr);
    set_warning_stream(nullptr);
    set_aln_form(AlnForm::detect);
    reset_line_reader();
}

}  // namespace

program_run run_in_process(const char* program, const program_main& run, const std::vector<std::string>& words) {
    std::lock_guard<std::mutex> lock(g_classic_run);
    program_run result;
    memory_stream out, err;
    if (!out.file || !err.file) throw std::bad_alloc();
    std::vector<const char*> argv{program};
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    {
        run_storage_scope storage;
        reset_program_state();
        set_exit_handler(throw_exit);
        try {
            result.status = run(static_cast<int>(argv.size()) - 1, argv.data(), out.file, err.file);
        } catch (const run_exit& e) {
            result.status = e.status;
        }
        reset_program_state();
    }
    result.out = out.close();
    result.err = err.close();
    return result;
}

}  // namespace seqio
