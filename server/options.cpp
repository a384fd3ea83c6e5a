// The server's options, one table row each.
#include "options.h"

#include "help_text.h"
#include "job_id.h"
#include "seqio/numbers.h"
#include "seqio/standard_options.h"

namespace server {

namespace {

// Digits only (no sign, no blank), within [lowest, highest].
bool whole_number(const std::string& word, unsigned long long lowest, unsigned long long highest,
                  unsigned long long& value) {
    long long read = 0;
    // The digit test comes first, so "+5" and " 5" are refused before any conversion.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos ||
        !seqio::whole_integer(word.c_str(), &read))
        return false;
    // Written before the range test, so `value` means something only when the result is true.
    value = static_cast<unsigned long long>(read);
    return value >= lowest && value <= highest;
}

// parse_options() prints `expected` after both "needs a value:" and "must be", so its wording has
// to read on from either.
struct option_row {
    const char* name;      // with its "--"
    const char* expected;  // what a value must be, with an example
    // A plain function pointer, so the lambdas in the table must capture nothing.
    bool (*apply)(server_options&, const std::string&);
};

// The field and its bounds are template arguments, which makes each use a separate function that
// fits option_row::apply. T must be the field's exact type. A refused word leaves the field as it
// was: --port 70000 does not touch the default 8080.
template <typename T, T server_options::*field, unsigned long long lowest, unsigned long long highest>
bool number(server_options& o, const std::string& word) {
    unsigned long long value = 0;
    if (!whole_number(word, lowest, highest, value)) return false;
    // The cast has no check of its own, so the bounds given must fit T.
    o.*field = static_cast<T>(value);
    return true;
}

// The limits appear twice in a row, in the text and in the template arguments, and must be changed
// together.
const option_row kOptions[] = {
    {"--data", "a folder (e.g. --data /var/lib/grovet-server)",
     [](server_options& o, const std::string& w) {
         // Stored before it is judged, as in the other lambdas here; a refused value stays in the
         // options, but parse_options() then returns an error.
         o.data_dir = w;
         return !w.empty();
     }},
    {"--port", "a whole number from 1 to 65535 (e.g. --port 8080)", number<int, &server_options::port, 1, 65535>},
    {"--bind", "an address (e.g. --bind 127.0.0.1)",
     [](server_options& o, const std::string& w) {
         o.bind = w;
         return !w.empty() && w.find_first_of(" /") == std::string::npos;
     }},
    {"--workers", "a whole number from 1 to 256 (e.g. --workers 4)", number<int, &server_options::workers, 1, 256>},
    {"--threads", "a whole number from 1 to 256 (e.g. --threads 2)", number<int, &server_options::threads, 1, 256>},
    {"--max-upload", "megabytes, a whole number from 1 to 65536 (e.g. --max-upload 64)",
     number<std::size_t, &server_options::max_upload_mb, 1, 65536>},
    {"--max-queue", "a whole number from 1 to 100000 (e.g. --max-queue 100)",
     number<int, &server_options::max_queue, 1, 100000>},
    {"--time-limit", "seconds, a whole number from 1 to 2592000 (e.g. --time-limit 3600)",
     number<double, &server_options::time_limit, 1, 2592000>},
    {"--memory-limit", "megabytes, 0 or a whole number from 256 to 4194304 (e.g. --memory-limit 4096)",
     [](server_options& o, const std::string& w) {
         // The order matters: number() has to store the value before the second test can read it.
         // 0 passes both tests, while 100 lies within the wide range and is refused by the second.
         return number<unsigned long long, &server_options::memory_mb, 0, 4194304>(o, w) &&
                (o.memory_mb == 0 || o.memory_mb >= 256);
     }},
    {"--keep-days", "a whole number from 1 to 3650 (e.g. --keep-days 7)",
     number<int, &server_options::keep_days, 1, 3650>},
    {"--sandbox", "bwrap or none (e.g. --sandbox bwrap)",
     [](server_options& o, const std::string& w) {
         // Any other word sets false here, so it is the returned value that tells "none" from a
         // misspelling.
         o.sandbox = w == "bwrap";
         return w == "bwrap" || w == "none";
     }},
    {"--executor", "local or slurm (e.g. --executor slurm)",
     [](server_options& o, const std::string& w) {
         o.slurm = w == "slurm";
         return w == "local" || w == "slurm";
     }},
    {"--run-job", "a job's identifier, 32 hexadecimal digits",
     [](server_options& o, const std::string& w) {
         o.run_job = w;
         return valid_job_id(w);
     }},
    {"--programs", "a folder (e.g. --programs /usr/bin)",
     [](server_options& o, const std::string& w) {
         o.programs_dir = w;
         return !w.empty();
     }},
};

// Names must match in full; abbreviations are not recognised. The pointer leads into the static
// table, so it stays valid.
const option_row* find_option(const std::string& name) {
    for (const option_row& row : kOptions)
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace

// Works from left to right and stops at the first refusal, which leaves `options` partly filled.
// An option given twice keeps its last value.
parse_result parse_options(int argc, const char* const* argv, server_options& options, std::ostream& err) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        std::string name = word, value;
        bool inline_value = false;
        // "--port=8080" becomes "--port" and "8080". The split is at the first equals sign, so a
        // value may contain others. A word without the leading "--" is left whole and matches no
        // row.
        if (std::size_t eq = word.find('='); word.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
            inline_value = true;
        }
        const option_row* row = find_option(name);
        if (!row) {
            err << "grovet-server: " << word << " is not an option (grovet-server --help lists them)\n";
            return parse_result::error;
        }
        if (!inline_value) {
            // In "--data --port 80" the value of --data was probably forgotten, so a next word
            // that looks like an option is not taken as one. The form with an equals sign skips
            // this test.
            if (i + 1 >= argc || seqio::looks_like_option(argv[i + 1])) {
                err << "grovet-server: " << name << " needs a value: " << row->expected << '\n';
                return parse_result::error;
            }
            // Moves past the value, so the loop does not take it for an option.
            value = argv[++i];
        }
        if (!row->apply(options, value)) {
            err << "grovet-server: " << name << " must be " << row->expected << '\n';
            return parse_result::error;
        }
    }
    // Tested after the loop because --data may stand anywhere on the line.
    if (options.data_dir.empty()) {
        err << "grovet-server: --data DIR is required: the folder of the jobs (e.g. --data /var/lib/grovet-server)\n";
        return parse_result::error;
    }
    return parse_result::run;
}

void print_usage(std::ostream& out) { out << kUsageText; }

}  // namespace server
