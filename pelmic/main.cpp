// pelmic: scores alignment positions by how their pair similarities follow
// the similarities of the whole sequences.
#include <cstdio>

#include "help_text.h"
#include "options.h"
#include "pelmic.h"
#include "seqio/abort.h"
#include "seqio/standard_options.h"

namespace {

// --help and --version answer instead of a run, with status 0.
int answer_or_run(int argc, char** argv) {
    switch (seqio::find_standard_option(argc, argv)) {
        case seqio::standard_option::help:
            pelmic::print_usage(stdout);
            std::fputs(pelmic::kLongOptionsHelp, stdout);
            return 0;
        case seqio::standard_option::version:
            std::printf("%s\n", seqio::version_line("pelmic").c_str());
            return 0;
        case seqio::standard_option::none:
            break;
    }
    return pelmic::run(argc, argv, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) { return seqio::flush_results(stdout, stderr, answer_or_run(argc, argv)); }
