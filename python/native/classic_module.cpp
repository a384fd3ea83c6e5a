// pelmic and purlex inside Python: their runs in the process, one at a time
// (their state is the process's), without the GIL.
#include "classic_module.h"

#include <pybind11/stl.h>

#include "pelmic.h"
#include "purlex.h"
#include "python_console.h"
#include "seqio/in_process.h"

namespace py = pybind11;

namespace alignment_suite {

namespace {

py::tuple run_text(const seqio::program_run& r) {
    return py::make_tuple(r.status, text_object(r.out), text_object(r.err));
}

// The GIL is released for the inner block only: the words are C++ strings by then, and run_text
// creates Python objects, so it must come after the block has taken the GIL back.
py::tuple pelmic_run(const std::vector<std::string>& words) {
    seqio::program_run r;
    {
        py::gil_scoped_release released;
        r = seqio::run_in_process("pelmic", pelmic::run, words);
    }
    return run_text(r);
}

// The status, the two streams, and each removed sequence as (index, rule,
// value, earlier).
py::tuple purlex_run(const std::vector<std::string>& words) {
    seqio::program_run r;
    std::vector<purlex::Removal> removed;
    std::vector<std::string> names;
    {
        py::gil_scoped_release released;
        // Runs during the filter, without the GIL, so it handles C++ data only. It copies the
        // names because the alignment is only borrowed here, while the tuples are built after the
        // run. If it is not called, both vectors stay empty and so does the removal list.
        auto inspect = [&](const purlex::Alignment& a, const purlex::Options& o, const std::vector<char>& keep) {
            removed = purlex::removal_reasons(a, o, keep);
            names = a.names;
        };
        // Adapts run_filter, which takes the extra inspect argument, to the four arguments
        // run_in_process passes.
        r = seqio::run_in_process("purlex", [&](int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
            return purlex::run_filter(argc, argv, out, err, inspect);
        }, words);
    }
    // The index of a removal counts from 1, as the names do, so it is used without an offset.
    py::list removals;
    for (const purlex::Removal& x : removed)
        removals.append(py::make_tuple(x.index, text_object(names[static_cast<std::size_t>(x.index)]), x.rule,
                                       x.value, x.earlier));
    return py::make_tuple(r.status, text_object(r.out), text_object(r.err), removals);
}

}  // namespace

void add_classic_programs(py::module_& m) {
    m.def("pelmic_run", &pelmic_run, py::arg("words"),
          "Runs pelmic with these command-line words; returns (status, standard output, standard error).");
    m.def("purlex_run", &purlex_run, py::arg("words"),
          "Runs purlex with these command-line words; returns (status, standard output, standard error, "
          "removals), each removal (index, name, rule, value, earlier).");
}

}  // namespace alignment_suite
