// grovet: subfamilies and specificity-determining positions of a protein family.
#include <cstdio>
#include <iostream>

#include <unistd.h>

#include "driver.h"
#include "settings.h"

int main(int argc, char** argv) {
    // A line at a time, so that a log of a long run shows how far it got.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    const grovet::console io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    int status = grovet::run(argc, argv, io, grovet::compiled_settings());
    // Progress that could not be written (a closed pipe) does not change the result.
    std::cout.flush();
    return status;
}
