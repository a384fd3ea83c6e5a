// pelmic: scores alignment positions by how their pair similarities follow
// the similarities of the whole sequences.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pelmic.h"

int main(int argc, char** argv) {
    int status = pelmic::run(argc, argv, stdout, stderr);
    // Results that could not be written (a full disk, a closed pipe) are not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "** Error: Can't write the results: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
