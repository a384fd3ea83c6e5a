// purlex: filters an alignment by identity and length.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "help_text.h"
#include "purlex.h"
#include "seqio/standard_options.h"

namespace {

// --help and --version answer instead of a run, with status 0.
int answer_or_run(int argc, char** argv) {
    switch (seqio::find_standard_option(argc, argv)) {
        case seqio::standard_option::help:
            purlex::print_usage(stdout);
            std::fputs(purlex::kLongOptionsHelp, stdout);
            return 0;
        case seqio::standard_option::version:
            std::printf("%s\n", seqio::version_line("purlex").c_str());
            return 0;
        case seqio::standard_option::none:
            break;
    }
    return purlex::run(argc, argv, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    int status = answer_or_run(argc, argv);
    // Output that could not be written (a full disk, a closed pipe) is not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "** Error: Can't write the results: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
