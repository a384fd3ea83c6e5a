// grovet: subfamilies and specificity-determining positions of a protein family.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <unistd.h>

#include "driver.h"
#include "help_text.h"
#include "options.h"
#include "seqio/interruption.h"
#include "seqio/standard_options.h"
#include "settings.h"

namespace {

// --help and --version are answers, not runs: status 0, or 1 when the
// answer could not be written.
int answer(seqio::standard_option request) {
    if (request == seqio::standard_option::help) {
        std::cout << grovet::kDescription;
        grovet::print_usage(std::cout);
        std::cout << grovet::kLongOptionsHelp;
    } else {
        std::cout << seqio::version_line("grovet") << '\n' << seqio::kCopyrightLines;
    }
    if (!std::cout.flush()) {
        std::cerr << "grovet: can't write to standard output: " << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    seqio::standard_option request = seqio::find_standard_option(argc, argv);
    if (request != seqio::standard_option::none) return answer(request);
    // A line at a time, so that a log of a long run shows how far it got.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    seqio::end_cleanly_on_signals("grovet");
    const grovet::console io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    int status = grovet::run(argc, argv, io, grovet::compiled_settings());
    // Progress that could not be written (a closed pipe) does not change the result.
    std::cout.flush();
    return status;
}
