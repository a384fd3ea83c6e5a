// The programs' streams inside Python: every line kept, and handed to the
// caller's progress callback as it is completed; the run polled for Ctrl-C.
#pragma once

#include <chrono>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include <pybind11/pybind11.h>

namespace alignment_suite {

// Text of the programs as a Python str: UTF-8, any other byte kept as a
// lone surrogate ("surrogateescape"), so that str.encode("utf-8",
// "surrogateescape") gives the bytes back.
pybind11::str text_object(const std::string& text);

// The state one run shares between its streams and its poll: the progress
// callback (None: lines are only kept) and the first exception it raised.
// Made and destroyed with the GIL held.
class python_progress {
public:
    explicit python_progress(pybind11::object callback) : callback_(std::move(callback)) {}

    // Called without the GIL: takes it to call the callback with `line`. An
    // exception of the callback is kept for poll(), and ends the calls.
    void line(const std::string& text);

    // Called without the GIL, often: at most every few hundredths of a
    // second takes the GIL to let Python run its signal handlers (Ctrl-C:
    // KeyboardInterrupt) and throws what they, or the callback, raised.
    void poll();

    // With the GIL, after the run: raises what the callback raised.
    void raise_kept();

private:
    pybind11::object callback_;
    std::unique_ptr<pybind11::error_already_set> raised_;
    std::chrono::steady_clock::time_point last_poll_ = std::chrono::steady_clock::now();
};

// A stream buffer that keeps everything written and passes each finished
// line (without its end) to the progress.
class line_buffer : public std::streambuf {
public:
    explicit line_buffer(python_progress& progress) : progress_(progress) {}
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    void put(char c);

    python_progress& progress_;
    std::string text_, line_;
};

}  // namespace alignment_suite
