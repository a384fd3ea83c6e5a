// "--help" and "--version", shared by the three programs.
#include "seqio/standard_options.h"

#include <cctype>
#include <cstring>

#include "seqio/abort.h"
#include "seqio/interruption.h"
#include "suite_version.h"

namespace seqio {

// Answers the two common options or hands control to the program itself. run_program calls
// answer_or_run, which looks for an option first and calls the program's run function only when
// there is none. The search covers the arguments from left to right, so "--help" is honoured even
// where another option's value would stand, and the first of the two found decides.
standard_option find_standard_option(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return standard_option::help;
        if (std::strcmp(argv[i], "--version") == 0) return standard_option::version;
    }
    return standard_option::none;
}

std::string version_line(const char* program) {
    std::string line = std::string(program) + " " + kSuiteVersion + " (alignment suite";
    if (kSuiteCommit[0] != '\0') line += std::string(", commit ") + kSuiteCommit;
    return line + ")";
}

bool looks_like_option(const char* word) {
    // A lone "-" and a negative number such as "-5" are not options; "-x" is.
    return word[0] == '-' && word[1] != '\0' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

const char* const kCopyrightLines =
    "Copyright (C) 2026 The alignment suite developers.\n"
    "License: MIT (Expat) <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

namespace {

int answer_or_run(const program_entry& program, int argc, char** argv) {
    switch (find_standard_option(argc, argv)) {
        case standard_option::help:
            if (program.description) std::fputs(program.description, stdout);
            program.print_usage(stdout);
            std::fputs(program.long_options_help, stdout);
            return 0;
        case standard_option::version:
            std::printf("%s\n%s", version_line(program.name).c_str(), kCopyrightLines);
            return 0;
        case standard_option::none:
            break;
    }
    // Set up only for a real run, after help and version have returned.
    end_cleanly_on_signals(program.name);
    return program.run(argc, argv, stdout, stderr);
}

}  // namespace

int run_program(const program_entry& program, int argc, char** argv) {
    // The answer or run finishes first; its exit code then goes to flush_results, whose return
    // value is what the caller gets.
    return flush_results(stdout, stderr, answer_or_run(program, argc, argv));
}

}  // namespace seqio
