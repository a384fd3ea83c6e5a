// purlex: filters an alignment by identity and length.
#include <cstdio>

#include "purlex.h"

int main(int argc, char** argv) {
    int status = purlex::run(argc, argv, stdout, stderr);
    std::fflush(stdout);
    return status;
}
