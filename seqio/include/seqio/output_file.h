// Result files beside the classic outputs: their folder checked before any
// work, their text written whole under a temporary name, then renamed, so a
// reader never sees half a file.
#pragma once

#include <string>
#include <vector>

namespace seqio {

// Why a file cannot be created at `path`: its folder is missing, is not a
// folder or cannot be written into. Empty when it can.
std::string folder_problem(const std::string& path);

// Why a result cannot be written at `path`: its folder (as above); or what
// is already there is not a regular file (the rename would replace a
// folder, a device or a pipe instead of writing to it); or it is one of
// `inputs` (the run would overwrite a file it reads). Empty when it can.
std::string output_problem(const std::string& path, const std::vector<std::string>& inputs);

// Whether two paths name one existing file.
bool same_file(const std::string& a, const std::string& b);

// The folder part of `path` ("." for a bare name).
std::string folder_of(const std::string& path);

// Writes `text` to `path` through a temporary file beside it; false (and a
// reason) when any step fails, leaving no temporary file behind. A symbolic
// link is written through: the file it names is replaced, the link stays.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& reason);

}  // namespace seqio
