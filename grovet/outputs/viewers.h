// Files for alignment and structure viewers: Jalview features and
// annotations, a PyMOL script and a ChimeraX command file.
#pragma once

#include <string>
#include <vector>

#include "outputs/summary.h"
#include "run_configuration.h"

namespace grovet {

// The texts of PREFIX.features and PREFIX.annotations.
std::vector<std::string> jalview_files(const run_configuration& c, const run_summary& s);

std::vector<std::string> pymol_script(const run_configuration& c, const run_summary& s);

std::vector<std::string> chimerax_script(const run_configuration& c, const run_summary& s);

// Why a ChimeraX command cannot name the file `name` safely: quoted in one
// kind of quote it may hold only the other (none takes an escape), and a
// semicolon or a control character would end the command and start another.
// Empty when it can.
std::string chimerax_name_problem(const std::string& name);

}  // namespace grovet
