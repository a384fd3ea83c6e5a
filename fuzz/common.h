// What every harness shares: the input as a file the readers can open, the
// reading library's exits turned into exceptions, and its messages captured.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "seqio/abort.h"
#include "seqio/line_reader.h"

namespace fuzz {

// An exit the library asked for, with its status.
struct ProgramExit {
    int status;
};

inline void throw_exit(int status) { throw ProgramExit{status}; }

// Ends the run as a finding: libFuzzer saves the input that got here.
[[noreturn]] inline void finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

// The input as an in-memory file, opened by path like any file on disk.
class InputFile {
public:
    InputFile(const std::uint8_t* data, std::size_t size) {
        fd_ = memfd_create("fuzz-input", 0);
        if (fd_ < 0) finding("memfd_create failed");
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = write(fd_, data + done, size - done);
            if (n <= 0) finding("write to the input file failed");
            done += static_cast<std::size_t>(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~InputFile() { close(fd_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    int fd_ = -1;
    std::string path_;
};

// A stream that swallows what a harness does not look at (warnings among them).
inline std::FILE* null_stream() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) finding("cannot open /dev/null");
    return sink;
}

// The library's message stream, installed once with the throwing exit
// handler; begin() empties it before each input, printed() tells whether
// that input's run wrote anything on it.
class Messages {
public:
    static Messages& get() {
        static Messages m;
        return m;
    }
    void begin() {
        std::fflush(file_);
        if (ftruncate(fileno(file_), 0) != 0) finding("cannot empty the message file");
        std::rewind(file_);
    }
    bool printed() {
        std::fflush(file_);
        return std::ftell(file_) > 0;
    }
    std::FILE* stream() const { return file_; }

private:
    Messages() {
        file_ = std::tmpfile();
        if (!file_) finding("tmpfile failed");
        seqio::set_message_stream(file_);
        seqio::set_warning_stream(null_stream());
        seqio::set_exit_handler(throw_exit);
    }
    std::FILE* file_;
};

// The line reader remembers whether the last piece it read closed its line.
// A real run reads each file to its end or stops the process; a harness
// that stopped mid-line on the previous input starts the next one afresh by
// reading an empty file.
inline void reset_line_reader() {
    static std::FILE* empty = std::fopen("/dev/null", "r");
    if (!empty) finding("cannot open /dev/null");
    std::rewind(empty);
    seqio::leelinea(empty);
}

// Starts one input: messages emptied, line reader fresh.
inline void begin_input() {
    Messages::get().begin();
    reset_line_reader();
}

// A failure must end with status 1 and a message on the message stream.
inline void check_failure(const ProgramExit& e) {
    if (e.status != 1) finding("exit status other than 1");
    if (!Messages::get().printed()) finding("exit without a message");
}

}  // namespace fuzz
