// purlex: filters an alignment by identity and length.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "purlex.h"

int main(int argc, char** argv) {
    int status = purlex::run(argc, argv, stdout, stderr);
    // Output that could not be written (a full disk, a closed pipe) is not a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "** Error: Can't write the results: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
