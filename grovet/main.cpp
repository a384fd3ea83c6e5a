// grovet: subfamilies and specificity-determining positions of a protein family.
#include <iostream>

#include "driver.h"

int main(int argc, char** argv) {
    int status = grovet::run(argc, argv, std::cout);
    std::cout.flush();
    return status;
}
