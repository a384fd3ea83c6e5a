// pelmic: scores alignment positions by how their pair similarities follow
// the similarities of the whole sequences.
#include "help_text.h"
#include "options.h"
#include "pelmic.h"
#include "seqio/standard_options.h"

int main(int argc, char** argv) {
    const seqio::program_entry pelmic{"pelmic", pelmic::print_usage, pelmic::kLongOptionsHelp, pelmic::run,
                                      pelmic::kDescription};
    return seqio::run_program(pelmic, argc, argv);
}
