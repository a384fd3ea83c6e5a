// grovet's command line: usage text, option table, validation, server mode.
#pragma once

#include <ostream>

#include "run_configuration.h"

namespace grovet {

// The configuration before the command line: build-time settings and defaults.
run_configuration default_configuration(const build_settings& settings);

// Server mode: extends tmp_directory with "GROVET<number>/" and creates that
// directory. Does nothing unless the build enabled server mode.
void start_server_mode(run_configuration& config);

enum class parse_status { ok, usage, error };

// Parses the words after the program name into `config`. On usage or error
// the usage text or the messages (each line after a tab) are written to `out`
// and the caller ends with status 1.
parse_status parse_command_line(int argc, const char* const* argv, run_configuration& config,
                                std::ostream& out);

void print_usage(std::ostream& out);

}  // namespace grovet
