// Test helpers: temporary files, and the library's aborts caught in process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

#include "seqio/abort.h"

namespace test_support {

struct ProgramExit {
    int status;
};

inline void throw_exit(int status) { throw ProgramExit{status}; }

// A file holding `content`, in a directory of its own, removed on destruction.
class TempFile {
public:
    explicit TempFile(const std::string& content, const std::string& name = "input") {
        char pattern[] = "/tmp/suite-test-XXXXXX";
        dir_ = mkdtemp(pattern);
        path_ = dir_ + "/" + name;
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() {
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    const char* path() const { return path_.c_str(); }

private:
    std::string dir_;
    std::string path_;
};

// What a call printed on the library's message and warning streams, and the
// exit status it asked for (-1 when it returned normally).
struct Outcome {
    int status = -1;
    std::string messages;
    std::string warnings;
};

inline std::string read_and_close(std::FILE* file) {
    std::string text;
    std::rewind(file);
    int c;
    while ((c = std::fgetc(file)) != EOF) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

template <class F>
Outcome capture(F&& f) {
    Outcome out;
    std::FILE* messages = std::tmpfile();
    std::FILE* warnings = std::tmpfile();
    seqio::set_message_stream(messages);
    seqio::set_warning_stream(warnings);
    seqio::set_exit_handler(throw_exit);
    try {
        f();
    } catch (const ProgramExit& e) {
        out.status = e.status;
    }
    seqio::set_exit_handler(nullptr);
    seqio::set_message_stream(nullptr);
    seqio::set_warning_stream(nullptr);
    out.messages = read_and_close(messages);
    out.warnings = read_and_close(warnings);
    return out;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace test_support
