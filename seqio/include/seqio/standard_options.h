// The long options every program of the suite answers the same way, before
// its own command line is read: "--help" and "--version".
#pragma once

#include <cstdio>
#include <string>

namespace seqio {

enum class standard_option { none, help, version };

// The first "--help" or "--version" among the words after the program name,
// wherever it stands: the programs' own parsers would take either for an
// error, a file name or a word to pass over.
standard_option find_standard_option(int argc, const char* const* argv);

// The --version line, without its newline: "grovet 1.0.0 (alignment suite,
// commit 0123456789ab)"; the commit is left out ("grovet 1.0.0 (alignment
// suite)") when the build was not made from a git checkout, and carries
// "-modified" when the checkout had uncommitted changes.
std::string version_line(const char* program);

// The lines --version prints after its version line, as Debian's tools do:
// the copyright, the licence and the absence of warranty.
extern const char* const kCopyrightLines;

// Whether a word after a valued long option is another option ("-S=5",
// "--seed"), which leaves that one without a value; a negative number
// ("--ref-start -5") is a value.
bool looks_like_option(const char* word);

// What a program on C streams hands to its main: its name, usage, the
// section on long options, and the run itself.
struct program_entry {
    const char* name;
    void (*print_usage)(std::FILE* out);
    const char* long_options_help;
    int (*run)(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
    const char* description = nullptr;  // the lines that open --help: what it does, what it reads
};

// The whole of such a program's main: --help and --version answered with
// status 0, otherwise the run, its results flushed before the status is
// returned.
int run_program(const program_entry& program, int argc, char** argv);

}  // namespace seqio
