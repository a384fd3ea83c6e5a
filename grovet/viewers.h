// Files for alignment and structure viewers: Jalview features and
// annotations, a PyMOL script and a ChimeraX command file.
#pragma once

#include <vector>

#include "outputs.h"

namespace grovet {

// PREFIX.features and PREFIX.annotations.
std::vector<output_file> jalview_files(const run_configuration& c, const run_summary& s);

output_file pymol_script(const run_configuration& c, const run_summary& s);

output_file chimerax_script(const run_configuration& c, const run_summary& s);

}  // namespace grovet
