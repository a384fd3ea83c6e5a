// pelmic: scores alignment positions by how their pair similarities follow
// the similarities of the whole sequences.
#include <cstdio>

#include "pelmic.h"

int main(int argc, char** argv) {
    int status = pelmic::run(argc, argv, stdout, stderr);
    std::fflush(stdout);
    return status;
}
