// grovet-server: the suite's programs as a web service for a lab.
#include <iostream>

#include "driver.h"
#include "help_text.h"
#include "options.h"
#include "seqio/standard_options.h"

// Answers a help or version request before the options are parsed, so neither needs --data;
// otherwise parses the command line, exits with 1 on a refusal, and hands over to run_server,
// whose result becomes the exit status.
int main(int argc, char** argv) {
    seqio::standard_option request = seqio::find_standard_option(argc, argv);
    if (request == seqio::standard_option::help) {
        server::print_usage(std::cout);
        // The flush turns a failed write, such as to a full disk, into exit status 1.
        return std::cout.flush() ? 0 : 1;
    }
    if (request == seqio::standard_option::version) {
        std::cout << seqio::version_line("grovet-server") << '\n' << seqio::kCopyrightLines;
        return std::cout.flush() ? 0 : 1;
    }
    server::server_options options;
    if (server::parse_options(argc, argv, options, std::cerr) != server::parse_result::run) return 1;
    return server::run_server(options, argv[0], std::cout, std::cerr);
}
