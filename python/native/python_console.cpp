// The programs' streams and polling inside Python.
#include "python_console.h"

namespace py = pybind11;

namespace alignment_suite {

namespace {
// Often enough that Ctrl-C answers at once, seldom enough that taking the
// GIL costs nothing beside the analysis.
constexpr std::chrono::milliseconds kPollInterval(50);
}  // namespace

// Needs the GIL. The length is passed explicitly, so a zero byte does not cut the text short.
py::str text_object(const std::string& text) {
    PyObject* o = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
    if (!o) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

// The tests come before the GIL is taken, so a run without a callback does not wait for it at each
// line.
void python_progress::line(const std::string& text) {
    if (raised_ || !callback_ || callback_.is_none()) return;
    py::gil_scoped_acquire gil;
    try {
        callback_(text_object(text));
    } catch (py::error_already_set& e) {
        // Kept rather than thrown, because std::ostream catches what its buffer throws and would
        // only set badbit.
        raised_ = std::make_unique<py::error_already_set>(std::move(e));
    }
}

// A kept exception bypasses the interval and is thrown at the next poll.
void python_progress::poll() {
    const auto now = std::chrono::steady_clock::now();
    if (!raised_ && now - last_poll_ < kPollInterval) return;
    last_poll_ = now;
    py::gil_scoped_acquire gil;
    if (raised_) {
        // Moved out and cleared before the throw, so raise_kept cannot raise it a second time.
        py::error_already_set e = std::move(*raised_);
        raised_.reset();
        throw e;
    }
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

void python_progress::raise_kept() {
    if (!raised_) return;
    py::error_already_set e = std::move(*raised_);
    raised_.reset();
    throw e;
}

// A last line without a newline is in text() but never reaches the callback.
void line_buffer::put(char c) {
    text_ += c;
    if (c != '\n') {
        line_ += c;
        return;
    }
    progress_.line(line_);
    line_.clear();
}

// No put area is set, so single characters arrive here one by one.
line_buffer::int_type line_buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    put(traits_type::to_char_type(c));
    return c;
}

std::streamsize line_buffer::xsputn(const char* s, std::streamsize n) {
    for (std::streamsize k = 0; k < n; ++k) put(s[k]);
    return n;
}

}  // namespace alignment_suite
