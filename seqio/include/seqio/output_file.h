// Result files beside the classic outputs: their folder checked before any
// work, their text written whole under a temporary name, then renamed, so a
// reader never sees half a file.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace seqio {

// Why a file cannot be created at `path`: its folder is missing, is not a
// folder or cannot be written into. Empty when it can.
std::string folder_problem(const std::string& path);

// Why a result cannot be written at `path`: its folder (as above); or what
// is already there is not a regular file (the rename would replace a
// folder, a device or a pipe instead of writing to it); or it is
// write-protected (see write_protected); or it is one of
// `inputs` (the run would overwrite a file it reads). Empty when it can.
std::string output_problem(const std::string& path, const std::vector<std::string>& inputs);

// Whether the existing file `file` (stat of `path`) is protected against
// writing: its mode grants this user, or nobody when run as root, no write
// permission.
bool write_protected(const struct stat& file, const std::string& path);

// Whether two paths name one existing file.
bool same_file(const std::string& a, const std::string& b);

// The folder part of `path` ("." for a bare name).
std::string folder_of(const std::string& path);

// Files of one run, written under temporary names beside their paths and
// renamed into place together by commit(), so that a failed or interrupted
// run leaves what was there before. A file not committed is removed when the
// object goes (or the program is interrupted). A symbolic link is written
// through: the file it names is replaced, the link stays.
class staged_files {
public:
    staged_files();
    ~staged_files();
    staged_files(const staged_files&) = delete;
    staged_files& operator=(const staged_files&) = delete;

    // A stream onto a new temporary file for `path`; null, with a reason,
    // when none can be made.
    std::ostream* open(const std::string& path, std::string& reason);
    // `text` written whole to a new temporary file for `path`.
    bool stage(const std::string& path, const std::string& text, std::string& reason);
    // Every file closed, made as readable as the umask allows and renamed
    // into place; false with the file that failed and why.
    bool commit(std::string& failed, std::string& reason);

private:
    struct entry;
    bool closed(entry& e, std::string& reason);
    std::vector<entry> entries_;
};

// Writes `text` to `path` through a temporary file beside it; false (and a
// reason) when any step fails, leaving no temporary file behind. A symbolic
// link is written through: the file it names is replaced, the link stays.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& reason);

}  // namespace seqio
