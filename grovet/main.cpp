// grovet: subfamilies and specificity-determining positions of a protein family.
#include <iostream>

#include "driver.h"
#include "settings.h"

int main(int argc, char** argv) {
    int status = grovet::run(argc, argv, std::cout, grovet::compiled_settings());
    // Progress that could not be written (a closed pipe) does not change the result.
    std::cout.flush();
    return status;
}
