// purlex: filters an alignment by identity and length.
#include <cstdio>

#include "help_text.h"
#include "purlex.h"
#include "seqio/abort.h"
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

int main(int argc, char** argv) { return seqio::flush_results(stdout, stderr, answer_or_run(argc, argv)); }
