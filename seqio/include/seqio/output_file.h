// Result files beside the classic outputs: their folder checked before any
// work, their text written whole under a temporary name, then renamed, so a
// reader never sees half a file.
#pragma once

#include <string>

namespace seqio {

// Why a file cannot be created at `path`: its folder is missing, is not a
// folder or cannot be written into. Empty when it can.
std::string folder_problem(const std::string& path);

// The folder part of `path` ("." for a bare name).
std::string folder_of(const std::string& path);

// Writes `text` to `path` through a temporary file beside it; false (and a
// reason) when any step fails, leaving no temporary file behind.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& reason);

// A text as one shell word, inside single quotes.
std::string shell_quote(const std::string& text);

// The command line as a shell would take it back, for a result's header:
// `program` for argv[0] (not the path it was started by), the words that
// need it quoted.
std::string command_text(const char* program, int argc, const char* const* argv);

// The date and time now, UTC, as 2026-12-15T14:06:01Z.
std::string utc_now();

}  // namespace seqio
