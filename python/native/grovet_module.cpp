// grovet inside Python: a run of the driver in the process, its findings
// kept for the tables and for writing the outputs later.
#include "grovet_module.h"

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "driver.h"
#include "outputs/summary.h"
#include "outputs/tables.h"
#include "python_console.h"
#include "settings.h"

namespace py = pybind11;

namespace alignment_suite {

namespace {

// There is no default label, so a compiler that checks enum switches can point out an enumerator
// without a case; the return after the switch only serves values outside the enumeration.
const char* outcome_name(grovet::run_outcome o) {
    switch (o) {
        case grovet::run_outcome::sdps_predicted: return "sdps_predicted";
        case grovet::run_outcome::no_sdp_predicted: return "no_sdp_predicted";
        case grovet::run_outcome::no_stable_groups: return "no_stable_groups";
        case grovet::run_outcome::not_enough_group_diversity: return "not_enough_group_diversity";
    }
    return "sdps_predicted";
}

// Here a value outside the enumeration reads as a failure.
const char* end_name(grovet::run_end e) {
    switch (e) {
        case grovet::run_end::complete: return "complete";
        case grovet::run_end::bad_input: return "bad_input";
        case grovet::run_end::failed_analysis: return "failed_analysis";
    }
    return "failed_analysis";
}

// One run: its words, what it wrote on each stream, and for a complete run
// the summary every output is written from. Held by pointer, never moved:
// the settings point into script_directory.
struct grovet_run {
    // A short std::string may keep its characters inside the object itself, so moving the struct
    // could leave the pointer taken from c_str() dangling. For the same reason the string must not
    // change once the settings are built.
    std::string script_directory;
    grovet::in_process_run run;
    std::string out, err;
    // Null when the run left no summary; the accessors below test it before reading.
    std::shared_ptr<const grovet::run_summary> summary;
    std::vector<std::string> tables;
};

// Called at the end of the run while the GIL is still released, so it may use C++ data only. The
// tables are formatted once here and stay empty without a summary.
void make_tables(grovet_run& r) {
    r.summary = r.run.summary;
    if (r.summary) r.tables = grovet::tsv_tables(r.run.config, *r.summary);
}

// Copies the arguments into C++ objects, runs the driver without the GIL, then takes the GIL back
// to raise a kept callback exception or hand the result to Python. Whatever the run refers to,
// such as the settings, records and progress, is declared before the inner block and so outlives
// it.
std::unique_ptr<grovet_run> analyse(const std::vector<std::string>& words,
                                    const std::optional<std::vector<std::string>>& names,
                                    const std::optional<std::vector<std::string>>& rows,
                                    const std::string& script_directory, py::object progress_callback,
                                    const std::optional<std::vector<std::string>>& shown_words) {
    auto r = std::make_unique<grovet_run>();
    r->script_directory = script_directory;
    grovet::build_settings settings = grovet::compiled_settings();
    // Points into the heap object, so it remains valid after this function returns, for as long as
    // the grovet_run lives.
    settings.exec_directory = r->script_directory.c_str();
    settings.parameter_list_for_Branvik_Server = "NO";
    // The names decide whether the records are used: without them a null pointer is passed below,
    // even if rows were given.
    grovet::alignment_records records;
    if (names) records.names = *names;
    if (rows) records.rows = *rows;
    // Declared outside the released block so that the callback's reference is also dropped with
    // the GIL held.
    python_progress progress(std::move(progress_callback));
    {
        py::gil_scoped_release released;
        // Two buffers keep the streams apart for the result, but they share one progress, so the
        // callback gets the lines of both in the order they are completed.
        line_buffer out_buffer(progress), err_buffer(progress);
        std::ostream out(&out_buffer), err(&err_buffer);
        // The poll may throw a Python exception into the driver. If it leaves the block, unwinding
        // destroys the released guard first, so the GIL is held again when pybind11 translates it.
        grovet::console io{out, err, false, [&progress] { progress.poll(); }};
        r->run = grovet::run_in_process(words, names ? &records : nullptr, io, settings,
                                        shown_words ? &*shown_words : nullptr);
        // The buffers end with this block, so their text is copied out now.
        r->out = out_buffer.text();
        r->err = err_buffer.text();
        make_tables(*r);
    }
    // A callback exception kept after the last poll has not been thrown yet; raising it here
    // discards the result instead of returning as if nothing had happened.
    progress.raise_kept();
    return r;
}

// Axes 1..3 of every input sequence, NaN where it has none (an outlier, or
// fewer axes).
py::array_t<double> coordinates(const grovet_run& r) {
    // Without a summary the array has shape (0, 3), so the caller still gets two dimensions.
    const std::size_t n = r.summary ? r.summary->sequences.size() : 0;
    py::array_t<double> a({n, std::size_t(3)});
    auto v = a.mutable_unchecked<2>();
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<double>& x = r.summary->sequences[i].coordinates;
        // A sequence with the two coordinates 0.5 and -1.2 gives the row 0.5, -1.2, NaN; axes
        // beyond the third are left out.
        for (std::size_t k = 0; k < 3; ++k)
            v(i, k) = k < x.size() ? x[k] : std::numeric_limits<double>::quiet_NaN();
    }
    return a;
}

// The columns keep the order of the summary, and the list is empty when there is none.
std::vector<int> conserved_columns(const grovet_run& r) {
    std::vector<int> columns;
    if (r.summary)
        for (const grovet::column_row& c : r.summary->columns)
            if (c.conserved) columns.push_back(c.column);
    return columns;
}

// (True, "") or (False, the program's message lines).
py::tuple write(const grovet_run& r, const std::vector<std::string>& output_words,
                                   const std::string& report_file) {
    // line_buffer needs a progress to refer to; with None as callback the lines are only
    // collected.
    python_progress progress{py::none()};
    line_buffer buffer(progress);
    bool ok = false;
    {
        py::gil_scoped_release released;
        std::ostream out(&buffer);
        ok = grovet::write_in_process(r.run, output_words, report_file, out);
    }
    return py::make_tuple(ok, text_object(buffer.text()));
}

}  // namespace

// pybind11 holds the class by unique_ptr, so the object made by analyse passes to Python at the
// same address and is not moved. The text properties go through text_object because pybind11's own
// string conversion raises on bytes that are not UTF-8.
void add_grovet(py::module_& m) {
    py::class_<grovet_run>(m, "GrovetRun", "One grovet run inside the process, as the driver left it.")
        .def_property_readonly("end", [](const grovet_run& r) { return end_name(r.run.end); })
        .def_property_readonly("failure", [](const grovet_run& r) { return text_object(r.run.failure); })
        .def_property_readonly("report", [](const grovet_run& r) { return text_object(r.run.report); })
        .def_property_readonly("out", [](const grovet_run& r) { return text_object(r.out); })
        .def_property_readonly("err", [](const grovet_run& r) { return text_object(r.err); })
        .def_property_readonly("command_line", [](const grovet_run& r) { return text_object(r.run.config.command_line); })
        .def_property_readonly("outcome",
                               [](const grovet_run& r) {
                                   // An empty string means there is no summary; the "end" property
                                   // then tells how the run ended.
                                   return r.summary ? outcome_name(r.summary->outcome) : "";
                               })
        .def_property_readonly("seeded", [](const grovet_run& r) { return r.summary && r.summary->seeded; })
        .def_property_readonly("seed", [](const grovet_run& r) { return r.summary ? r.summary->seed : 0u; })
        .def_property_readonly("tables",
                               [](const grovet_run& r) {
                                   // Each access builds a new list, so changing it in Python
                                   // leaves the run's tables as they are.
                                   py::list texts;
                                   for (const std::string& t : r.tables) texts.append(text_object(t));
                                   return texts;
                               })
        .def_property_readonly("sdp_columns",
                               [](const grovet_run& r) { return r.summary ? r.summary->sdp_columns : std::vector<int>(); })
        .def_property_readonly("conserved_columns", &conserved_columns)
        .def("coordinates", &coordinates)
        .def("write", &write, py::arg("output_words"), py::arg("report_file"));
    // The names, rows and progress have no default and must be passed, but each may be None.
    m.def("grovet_analyse", &analyse, py::arg("words"), py::arg("names"), py::arg("rows"),
          py::arg("script_directory"), py::arg("progress"), py::arg("shown_words") = py::none(),
          "Runs grovet with these command-line words (the report kept in memory); the records, when given, "
          "replace the file of -i; the shown words, when given, are the command of the files' headers.");
}

}  // namespace alignment_suite
