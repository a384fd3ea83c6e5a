// Fuzzes grovet's command-line parser. The input is split at NUL bytes into
// the words after the program name (at most 64).
#include <sstream>
#include <vector>

#include "common.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"grovet"};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
        if (i == size || data[i] == 0) {
            words.emplace_back(reinterpret_cast<const char*>(data) + start, i - start);
            start = i + 1;
        }
    if (size == 0) words.pop_back();
    if (words.size() > 65) return 0;
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);

    const grovet::build_settings settings{"/tmp/", "/nonexistent/", "R", "NO"};
    grovet::run_configuration config = grovet::default_configuration(settings);
    std::ostringstream out;
    int argc = static_cast<int>(words.size());
    grovet::parse_status status = grovet::parse_command_line(argc, argv.data(), config, out);
    switch (status) {
        case grovet::parse_status::ok:
            if (config.infile.empty() || config.outfile.empty()) fuzz::finding("accepted without -i and -o");
            if (!out.str().empty()) fuzz::finding("accepted with messages");
            if (config.gap_fraction < 0 || config.gap_fraction > 1 || config.similarity_fraction < 0 ||
                config.similarity_fraction > 1 || config.residue_fraction < 0 || config.residue_fraction > 1)
                fuzz::finding("percentage beyond 0..100 accepted");
            // A valid word is strictly between 0 and 1, but atof rounds one
            // below the smallest double to 0 and 0.999... (17 or more nines) to
            // 1; both select the axes the word asks for within a p-value's
            // precision.
            if (!(config.wilcoxon_cutoff >= 0 && config.wilcoxon_cutoff <= 1)) fuzz::finding("cut-off beyond [0, 1] accepted");
            if ((config.axes_fixed && config.fixed_axes < 1) || (config.groups_fixed && config.fixed_groups < 2) ||
                config.iterations_option < 0 || config.average_rank_cutoff < 0 || config.minimum_group_size < 0)
                fuzz::finding("count beyond its bounds accepted");
            break;
        case grovet::parse_status::usage:
            if (argc >= 3) fuzz::finding("usage text for a full command line");
            break;
        case grovet::parse_status::error:
            if (out.str().empty()) fuzz::finding("error without a message");
            break;
    }
    return 0;
}
