// The suite's native module, alignment_suite._native: the programs' runs in
// the process, without the GIL; the Python package above it turns their
// results into tables and their failures into exceptions.
#include <pybind11/pybind11.h>

#include "classic_module.h"
#include "grovet_module.h"

PYBIND11_MODULE(_native, m) {
    m.doc() = "The alignment suite's programs run inside Python (used through the alignment_suite package).";
    m.attr("version") = SUITE_VERSION;
    alignment_suite::add_grovet(m);
    alignment_suite::add_classic_programs(m);
}
