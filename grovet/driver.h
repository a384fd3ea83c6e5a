// grovet's driver: the phases in order, the report file and the exit status.
#pragma once

#include <ostream>

#include "run_configuration.h"

namespace grovet {

// The whole program; returns the exit status. Progress and error lines go to
// `out`; the report goes to the file named by -o.
int run(int argc, const char* const* argv, std::ostream& out, const build_settings& settings);

}  // namespace grovet
