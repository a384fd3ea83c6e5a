// "--help" and "--version", shared by the three programs.
#include "seqio/standard_options.h"

#include <cstring>

#include "suite_version.h"

namespace seqio {

standard_option find_standard_option(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return standard_option::help;
        if (std::strcmp(argv[i], "--version") == 0) return standard_option::version;
    }
    return standard_option::none;
}

std::string version_line(const char* program) {
    std::string line = std::string(program) + " " + kSuiteVersion + " (alignment suite";
    if (kSuiteCommit[0] != '\0') line += std::string(", commit ") + kSuiteCommit;
    return line + ")";
}

}  // namespace seqio
