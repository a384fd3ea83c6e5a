// The long-options section of grovet's --help, printed after the usage text;
// every long option adds its lines here.
#pragma once

namespace grovet {

inline constexpr const char* kLongOptionsHelp =
    "   Long options: \n"
    "\n"
    "     --help                       Prints this text and exits\n"
    "     --version                    Prints the version of grovet and exits\n"
    "\n";

}  // namespace grovet
