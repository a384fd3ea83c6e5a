// pelmic's and purlex's part of the native module.
#pragma once

#include <pybind11/pybind11.h>

namespace alignment_suite {

void add_classic_programs(pybind11::module_& m);

}  // namespace alignment_suite
