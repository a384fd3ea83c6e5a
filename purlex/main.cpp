// purlex: filters an alignment by identity and length.
#include "help_text.h"
#include "purlex.h"
#include "seqio/standard_options.h"

int main(int argc, char** argv) {
    const seqio::program_entry purlex{"purlex", purlex::print_usage, purlex::kLongOptionsHelp, purlex::run,
                                      purlex::kDescription};
    return seqio::run_program(purlex, argc, argv);
}
