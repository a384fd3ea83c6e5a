// The long-options section of pelmic's --help, printed after the usage text;
// every long option adds its lines here.
#pragma once

namespace pelmic {

inline constexpr const char* kLongOptionsHelp =
    "Long options:\n"
    "--help\n"
    "   Print this text and exit.\n"
    "--version\n"
    "   Print the version of pelmic and exit.\n";

}  // namespace pelmic
