// grovet's command line. One table row per option: its word, the test of its
// argument, the bounds, the field it sets and the text shown when it fails.
#include "options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include <boost/regex.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "outputs/outputs.h"
#include "outputs/structure_output.h"
#include "seqio/aln_input.h"
#include "seqio/standard_options.h"

namespace grovet {

namespace {

// Validation patterns, matched against whole words, compiled on first use.
// The number patterns match a word in one way only: Boost.Regex throws on a
// long word when a pattern's choices can split it in many ways (a fraction
// of a hundred digits already) or keeps one capture per digit.
struct patterns {
    // Asks for a hyphen, a known option letter, a character that is not white space and at least
    // one more character. "-g20" fits and earns the advice to separate the option from its
    // argument.
    boost::regex nonvalidsyntax{"^(-)([iogsrcwmvfxkn])([^\\s])(.+)"};
    // The middle part may be empty and the last takes whatever is left, so a word of any length
    // that begins with a hyphen matches. It therefore has to be tried after the exact option words
    // and after nonvalidsyntax, or it would claim their words too.
    boost::regex nonvalidoption{"^(-)([^iogsrcwmvfxkn]*)(.*)"};
    // Takes no sign and no fraction: "20" matches, while "-5", "2.5" and an empty word do not.
    boost::regex intnumber{"^\\d+"};
    // Zeros before the point keep the number below 1, and one non-zero digit after it keeps it
    // above 0: "0.05" matches, "0.0", "1.5", ".5" and "5e-2" do not. The zeros after the point
    // stop at the first other digit, which leaves one way to split the word.
    boost::regex doublenumbergreaterthan0andlessthan1{"^0+\\.0*[1-9]\\d*"};
    // The first character may be anything but a hyphen and a word character must follow somewhere
    // after it, so "-i" given where a file name belongs is refused instead of being taken as the
    // name.
    boost::regex matchsomecharacterotherthanhyphen{"^[^-](.*)(\\w+)(.*)"};
};

// The one object lives until the process ends, so callers may keep the reference through a whole
// parse without compiling the patterns again.
const patterns& validation_patterns() {
    static const patterns p;
    return p;
}

// regex_match succeeds when the pattern covers the entire word, which is why the patterns carry no
// "$" at their end. With regex_search, "12abc" would pass as an integer.
bool whole_match(const std::string& word, const boost::regex& pattern) {
    return boost::regex_match(word, pattern);
}

// Selects the test in argument_valid. `none` also tells the parser that the option stands alone,
// so the next word is not taken as its argument.
enum class argument_kind { none, path, integer, fraction };

// The parser calls `apply` after argument_valid has accepted the word, so the setters convert
// without checking. A new row must have a kind and bounds strict enough for its setter.
struct option_row {
    const char* word;
    argument_kind kind;
    double lowest;   // inclusive bounds on the value of an integer argument
    double highest;
    // Begins with a space because report_bad_argument appends it directly to the option's word.
    const char* requirement;
    void (*apply)(run_configuration&, const std::string&);
};

// Integer option values: digits only by the time they get here; values past
// the range of int saturate instead of wrapping (-c alone lets them through:
// any larger cut-off means the same).
int integer_value(const std::string& word) {
    // strtoll itself stops at the largest long long, so even a word of thirty digits arrives here
    // as a large positive number and ends as INT_MAX. For example, 3000000000 becomes 2147483647.
    long long v = std::strtoll(word.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// Yields 0 for a word that is no number, so it relies on the patterns having accepted the word
// first. It also serves integer arguments, whose bounds are compared as doubles.
double real_value(const std::string& word) { return std::atof(word.c_str()); }

// Stands in for "no upper bound" in the rows of -c and -m. It is still a finite number, so a digit
// string with a value beyond it is refused.
constexpr double kNoLimit = 1e300;

// Percentages are stored as fractions: "-g 20" sets gap_fraction to 0.2. A setter overwrites what
// an earlier use of the same option stored, so the last one on the command line counts. The
// lambdas capture nothing, which lets them convert to the plain function pointers of the table.
const option_row kOptions[] = {
    {"-i", argument_kind::path, 0, 0, " requires an input file",
     [](run_configuration& c, const std::string& a) { c.infile = a; }},
    {"-o", argument_kind::path, 0, 0, " requires a file name to write the output",
     [](run_configuration& c, const std::string& a) { c.outfile = a; }},
    {"-g", argument_kind::integer, 0, 100, " requires an integer number between 0 and 100",
     [](run_configuration& c, const std::string& a) { c.gap_fraction = real_value(a) / 100; }},
    {"-s", argument_kind::integer, 0, 100, " requires an integer number between 0 and 100",
     [](run_configuration& c, const std::string& a) { c.similarity_fraction = real_value(a) / 100; }},
    {"-r", argument_kind::integer, 0, 100, " requires an integer number between 0 and 100",
     [](run_configuration& c, const std::string& a) { c.residue_fraction = real_value(a) / 100; }},
    {"-c", argument_kind::integer, 0, kNoLimit, " requires an integer number greater or equal to 0",
     [](run_configuration& c, const std::string& a) { c.average_rank_cutoff = integer_value(a); }},
    {"-w", argument_kind::fraction, 0, 0,
     " requires a value greater than 0 and lesser than 1 represented in floating point",
     [](run_configuration& c, const std::string& a) {
         c.wilcoxon_cutoff = real_value(a);
         // Records that -w was typed, since its value alone could equal the default. search_option
         // needs this to refuse -w together with --groups.
         c.wilcoxon_given = true;
     }},
    {"-m", argument_kind::integer, 0, kNoLimit, " requires an integer number greater or equal to 0",
     [](run_configuration& c, const std::string& a) { c.minimum_group_size = real_value(a); }},
    {"-v", argument_kind::none, 0, 0, "",
     [](run_configuration& c, const std::string&) { c.verbose = true; }},
    {"-f", argument_kind::path, 0, 0, " requires a function coding file",
     [](run_configuration& c, const std::string& a) {
         c.function_coding_file = a;
         // Naming the file and switching to supervised classification belong together; --groups
         // does the same with its own file, and options_compatible refuses the two combined.
         c.classification = classification_mode::supervised;
     }},
    // A number of axes, groups or passes beyond int would be read as another
    // (a run of years for -n): refused like any number out of range.
    {"-x", argument_kind::integer, 1, INT_MAX, " requires an integer number greater than 0",
     [](run_configuration& c, const std::string& a) {
         c.fixed_axes = integer_value(a);
         // Read by search_option, which cannot tell from the number of axes whether -x was given.
         c.axes_fixed = true;
     }},
    {"-k", argument_kind::integer, 2, INT_MAX, " requires an integer number greater than 1",
     [](run_configuration& c, const std::string& a) {
         c.fixed_groups = integer_value(a);
         // Checked in options_compatible against --max-groups, and in search_option against
         // --groups.
         c.groups_fixed = true;
     }},
    {"-n", argument_kind::integer, 1, INT_MAX, " requires an integer number greater than 0",
     [](run_configuration& c, const std::string& a) { c.iterations_option = integer_value(a); }},
};

// Long options: additions to the classic command line, as "--name VALUE"
// or "--name=VALUE". A value is refused with the form expected.
struct long_option_row {
    const char* name;      // with its "--"
    bool takes_value;
    // Completes the sentence "Error: --name requires ..." in report_bad_long_value. The limits in
    // it are typed by hand, so changing a bound means changing this text as well.
    const char* expected;  // what a value must be, and an example
    // Returns false to refuse the value. Some setters have already written their field by then;
    // the parse stops with an error in that case.
    bool (*apply)(run_configuration&, const std::string& value);
    // When this is set, apply_long_option stores the value through it and never calls `apply`,
    // which may then be null.
    std::string run_configuration::*file = nullptr;  // instead of apply: an output's name, any but empty
};

// A whole number written in digits only, within [lowest, highest].
bool whole_number(const std::string& word, unsigned long long lowest, unsigned long long highest,
                  unsigned long long& value) {
    // Testing for digits first shuts out signs and leading blanks, which strtoull would accept: it
    // turns "-1" into a huge positive number. Twenty characters are enough for the largest 64-bit
    // value.
    if (word.empty() || word.size() > 20 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but does not clear it on success, so a leftover error would
    // otherwise refuse a good number. Twenty nines pass the length test and are caught by this
    // check.
    errno = 0;
    value = std::strtoull(word.c_str(), nullptr, 10);
    // `value` has been written even when the answer is false, so callers must look at the result
    // before using it.
    return errno == 0 && value >= lowest && value <= highest;
}

// The refusals of the options whose values are lists kept elsewhere: the
// forms the readers know, the scores a structure can carry.
const char* format_expected() {
    // The string is static because the table keeps the bare pointer; a local string would leave
    // that pointer dangling.
    static const std::string text = "one of " + seqio::aln_form_words(", ", " or ") + " (e.g. --format stockholm)";
    return text.c_str();
}

const char* structure_score_expected() {
    // Joins the words with commas and puts " or " before the last: three choices a, b and c give
    // "a, b or c". The first position is tested before the last, so a single choice gets no
    // separator. The example uses the first word, so the list must not be empty.
    static const std::string text = [] {
        std::string words;
        const std::vector<structure_score_choice>& choices = structure_score_choices();
        for (std::size_t k = 0; k < choices.size(); ++k)
            words += std::string(k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + choices[k].word;
        return words + " (e.g. --structure-score " + choices.front().word + ")";
    }();
    return text.c_str();
}

// This limit and the one below fit in an int, so the casts in their setters lose nothing.
constexpr unsigned long long kMostThreads = 4096;
constexpr unsigned long long kMostShuffles = 1000000;

// A percentage above 0 and at most 100, in digits with an optional
// fraction ("80", "62.5").
bool percent_value(const std::string& word, double& value) {
    // Without a point, `whole` is the entire word and `fraction` stays empty. With two points, as
    // in "1.2.3", the fraction becomes "2.3" and fails the digit test.
    const std::string::size_type point = word.find('.');
    const std::string whole = word.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : word.substr(point + 1);
    if (whole.empty() || whole.size() > 3 || whole.find_first_not_of("0123456789") != std::string::npos) return false;
    // A point must be followed by one to six digits, so "80." is refused and "80.0" accepted.
    if (point != std::string::npos &&
        (fraction.empty() || fraction.size() > 6 || fraction.find_first_not_of("0123456789") != std::string::npos))
        return false;
    value = std::strtod(word.c_str(), nullptr);
    // The digit tests let "0.0" and "100.5" through to here, where the range refuses both; "100.0"
    // passes.
    return value > 0 && value <= 100;
}

// The lower bound also makes a passes_option above 0 mean that --passes was given, which
// options_compatible and search_option count on.
constexpr unsigned long long kFewestPasses = 100;
constexpr unsigned long long kMostPasses = 100000000;
constexpr unsigned long long kMostSearchedGroups = 50;

// Unlike kOptions, the rows have no bounds columns: each setter tests its own value and reports by
// its result. The texts for --format and --structure-score are built by function calls while the
// table is initialised.
const long_option_row kLongOptions[] = {
    {"--threads", true, "a whole number of threads from 1 to 4096 (e.g. --threads 4)",
     [](run_configuration& c, const std::string& v) {
         unsigned long long n;
         if (!whole_number(v, 1, kMostThreads, n)) return false;
         c.threads = static_cast<int>(n);
         return true;
     }},
    {"--seed", true, "a whole number from 0 to 4294967295 (e.g. --seed 12345)",
     [](run_configuration& c, const std::string& v) {
         unsigned long long n;
         if (!whole_number(v, 0, UINT_MAX, n)) return false;
         c.seed = static_cast<unsigned>(n);
         // 0 is a valid seed, so the value cannot show by itself whether one was given.
         c.seed_given = true;
         return true;
     }},
    {"--progress", false, "",
     [](run_configuration& c, const std::string&) {
         c.progress_lines = true;
         return true;
     }},
    {"--html-static", false, "",
     [](run_configuration& c, const std::string&) {
         c.html_static = true;
         return true;
     }},
    {"--passes", true, "a whole number of k-means passes from 100 to 100000000 (e.g. --passes 2000)",
     [](run_configuration& c, const std::string& v) {
         unsigned long long n;
         if (!whole_number(v, kFewestPasses, kMostPasses, n)) return false;
         c.passes_option = static_cast<int>(n);
         return true;
     }},
    {"--max-groups", true, "a whole number of groups from 2 to 50 (e.g. --max-groups 20)",
     [](run_configuration& c, const std::string& v) {
         unsigned long long n;
         if (!whole_number(v, 2, kMostSearchedGroups, n)) return false;
         c.max_groups_option = static_cast<int>(n);
         return true;
     }},
    {"--ref", true, "the name of a sequence of the alignment, as in its header without \">\" (e.g. --ref 3TGI_A)",
     [](run_configuration& c, const std::string& v) {
         c.reference_name = v;
         // An empty value, as in "--ref=", is refused.
         return !v.empty();
     }},
    {"--ref-start", true, "the number of the reference's first residue, from -999999 to 999999999 (e.g. --ref-start 16)",
     [](run_configuration& c, const std::string& v) {
         // whole_number takes digits alone, so the sign is removed here and put back below. The
         // limit depends on it: six digits for negative numbers, nine for the others. A lone "-"
         // leaves an empty word and is refused.
         const bool negative = !v.empty() && v[0] == '-';
         unsigned long long n;
         if (!whole_number(negative ? v.substr(1) : v, 0, negative ? 999999 : 999999999, n)) return false;
         // The conversion to long comes before the minus: negating the unsigned number itself
         // would wrap to a huge value.
         c.reference_start = negative ? -static_cast<long>(n) : static_cast<long>(n);
         c.reference_start_given = true;
         return true;
     }},
    {"--weights", true, "none, identity or henikoff (e.g. --weights henikoff)",
     [](run_configuration& c, const std::string& v) {
         // Words are compared with weighting_name, so the spelling is kept in one place. A new
         // kind of weighting has to be added to this list and to the text of the row.
         for (weighting kind : {weighting::none, weighting::identity, weighting::henikoff})
             if (v == weighting_name(kind)) {
                 c.weights = kind;
                 return true;
             }
         return false;
     }},
    {"--weight-identity", true, "a percentage above 0 and at most 100, with at most six decimals (e.g. --weight-identity 62)",
     [](run_configuration& c, const std::string& v) {
         c.weight_identity_given = true;
         return percent_value(v, c.weight_identity);
     }},
    {"--shuffles", true, "a whole number of shuffles from 2 to 1000000 (e.g. --shuffles 10000)",
     [](run_configuration& c, const std::string& v) {
         unsigned long long n;
         if (!whole_number(v, 2, kMostShuffles, n)) return false;
         c.shuffles = static_cast<int>(n);
         return true;
     }},
    {"--chain", true, "one letter or digit naming the structure's chain (e.g. --chain A)",
     [](run_configuration& c, const std::string& v) {
         // The cast is needed because isalnum is undefined for negative values, which a plain char
         // can hold for bytes beyond ASCII.
         if (v.size() != 1 || !std::isalnum(static_cast<unsigned char>(v[0]))) return false;
         c.chain = v;
         c.chain_given = true;
         return true;
     }},
    {"--structure", true, "a PDB or mmCIF file, gzipped or not (e.g. --structure 1hpv.pdb)",
     [](run_configuration& c, const std::string& v) {
         c.structure_file = v;
         return !v.empty();
     }},
    {"--structure-score", true, structure_score_expected(),
     [](run_configuration& c, const std::string& v) {
         // Goes through the same list that structure_score_expected prints, so the words accepted
         // and the words offered cannot drift apart.
         for (const structure_score_choice& choice : structure_score_choices())
             if (v == choice.word) {
                 c.structure_score = choice.kind;
                 c.structure_score_given = true;
                 return true;
             }
         return false;
     }},
    {"--groups", true, "a file of name<TAB>group lines (e.g. --groups family.groups.tsv)",
     [](run_configuration& c, const std::string& v) {
         c.groups_file = v;
         // Set together with the file name, as -f does, so the groups are taken as given and not
         // searched for.
         c.classification = classification_mode::supervised;
         return !v.empty();
     }},
    {"--format", true, format_expected(),
     [](run_configuration&, const std::string& v) {
         seqio::AlnForm form;
         if (!seqio::parse_aln_form(v.c_str(), &form)) return false;
         // The form is passed to seqio and not stored in the configuration, which is why the first
         // parameter has no name. This happens during the parse itself, even if a later word ends
         // it with an error.
         seqio::set_aln_form(form);
         return true;
     }},
};

// The options of the output kinds, one row each.
const std::vector<long_option_row>& output_options() {
    // Built once and not changed afterwards, so the row pointers that find_long_option returns
    // into this vector stay valid.
    static const std::vector<long_option_row> rows = [] {
        std::vector<long_option_row> r;
        // `apply` is null in these rows, so each output kind must supply a member pointer in
        // `value`; apply_long_option would otherwise call a null function.
        for (const output_kind& kind : output_kinds()) r.push_back({kind.option, true, kind.expected, nullptr, kind.value});
        return r;
    }();
    return rows;
}

// The row of a long option word ("--name" or "--name=value"), or null.
const long_option_row* find_long_option(const std::string& word) {
    if (word.compare(0, 2, "--") != 0) return nullptr;
    // Without "=" find returns npos and substr keeps the whole word. "--seed=5" becomes "--seed".
    // Names must match in full, so an abbreviation such as "--thr" finds no row and ends as an
    // invalid option.
    const std::string name = word.substr(0, word.find('='));
    // This table is searched before the output options, so its row would win if both had the same
    // name.
    for (const long_option_row& row : kLongOptions)
        if (name == row.name) return &row;
    for (const long_option_row& row : output_options())
        if (name == row.name) return &row;
    return nullptr;
}

bool apply_long_option(const long_option_row& row, run_configuration& config, const std::string& value) {
    if (!row.file) return row.apply(config, value);
    // `.*` binds more loosely than `.`, so this reads as config.*(row.file): the member of config
    // that the row points to.
    config.*row.file = value;
    return !value.empty();
}

const option_row* find_option(const std::string& word) {
    // Compares the whole word, so "-g20" finds nothing here and is left to the patterns in
    // parse_command_line.
    for (const option_row& row : kOptions)
        if (word == row.word) return &row;
    return nullptr;
}

bool argument_valid(const option_row& row, const std::string& arg) {
    const patterns& p = validation_patterns();
    switch (row.kind) {
        case argument_kind::path: return whole_match(arg, p.matchsomecharacterotherthanhyphen);
        case argument_kind::fraction: return whole_match(arg, p.doublenumbergreaterthan0andlessthan1);
        case argument_kind::integer: {
            if (!whole_match(arg, p.intnumber)) return false;
            // The bounds are compared as doubles, so a number too large for int is measured at its
            // real size instead of wrapping into the range. For -g, "150" passes the digit pattern
            // and fails here against 100.
            double v = real_value(arg);
            return v >= row.lowest && v <= row.highest;
        }
        case argument_kind::none: return true;
    }
    return false;
}

void line(std::ostream& out, const std::string& text) { out << '\t' << text << "\n"; }

const char* kSeeHelp = "Please execute program without arguments to see \"help\" on valid options";
const char* kNotExecuted = "Program not executed";

// An argument that fails its test; `arg` is null when the option was the last
// word and had no argument at all.
void report_bad_argument(std::ostream& out, const option_row& row, const std::string* arg) {
    // Path options get the requirement and the pointer to the help; the other kinds get the
    // rejected word quoted, if there was one.
    if (row.kind == argument_kind::path) {
        line(out, std::string("Error: Option ") + row.word + row.requirement);
        line(out, kSeeHelp);
    } else {
        if (arg) line(out, *arg + " is not a valid argument for option " + row.word);
        line(out, std::string("Option ") + row.word + row.requirement);
    }
    line(out, kNotExecuted);
}

void report_missing(std::ostream& out, const char* what, const char* example) {
    line(out, std::string("Error: No ") + what + " provided");
    // The "an" is fixed, which suits "infile" and "outfile"; another name passed as `what` should
    // also begin with a vowel sound.
    line(out, std::string("Please indicate an ") + what + " using \"" + example + "\"");
    line(out, "Execute program without arguments to see \"help\" on required arguments");
    line(out, kNotExecuted);
}

// The structure options that need another: a structure to colour, a
// coloured structure to score.
bool structure_options_fit(const run_configuration& c, std::ostream& out) {
    // The tests form one chain, so the first problem found is the one reported. The file name's
    // format is examined once a structure is known to be given. A score without an output to
    // colour is refused even when --structure is present.
    const char* problem = nullptr;
    if (!c.structure_out_file.empty() && c.structure_file.empty())
        problem = "Error: --structure-out needs --structure, the structure to colour";
    else if (!c.structure_out_file.empty() && structure_out_format(c.structure_out_file) == structure_format::unknown)
        problem = "Error: --structure-out must name a .pdb, .ent, .cif or .mmcif file (e.g. --structure-out coloured.cif)";
    else if (c.structure_score_given && c.structure_out_file.empty())
        problem = "Error: --structure-score needs --structure-out, the structure it colours";
    if (!problem) return true;
    line(out, problem);
    line(out, kNotExecuted);
    return false;
}

bool page_options_fit(const run_configuration& c, std::ostream& out) {
    // Passes when --html-static is absent or when there is a page for it to act on.
    if (!c.html_static || !c.html_file.empty()) return true;
    line(out, "Error: --html-static needs --html, the page to write without scripts");
    line(out, kNotExecuted);
    return false;
}

// The folder of the running executable, with a trailing "/".
std::string executable_folder() {
    char path[4096];
    // readlink returns a length and adds no terminating null, so the string below is built from
    // exactly n characters.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // Falls back to the current folder when the link cannot be read, as on a system without /proc.
    if (n <= 0) return "./";
    std::string p(path, static_cast<std::size_t>(n));
    // Keeps everything up to and including the last slash: "/opt/bin/grovet" gives "/opt/bin/".
    return p.substr(0, p.rfind('/') + 1);
}

}  // namespace

run_configuration default_configuration(const build_settings& settings) {
    run_configuration c;
    c.tmp_directory = settings.tmp_directory;
    c.exec_directory = settings.exec_directory;
    // Used when the build settings name no folder: an executable in "/opt/bin/" looks in
    // "/opt/bin/../share/grovet/". The path is joined without adding a slash, so executable_folder
    // must keep its trailing one.
    if (c.exec_directory.empty()) c.exec_directory = executable_folder() + "../share/grovet/";
    c.order = settings.order;
    // The text must be exactly "YES"; "yes" leaves server mode off.
    c.server_mode = std::string(settings.parameter_list_for_Branvik_Server) == "YES";
    return c;
}

void start_server_mode(run_configuration& config) {
    if (!config.server_mode) return;
    // Reseeds the rand() sequence shared by the whole process, not a private one.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The remainder runs from 0 to 18000000, so the number lies between 2000000 and 20000000.
    long number = 2000000 + static_cast<long>(std::rand() % 18000001);
    // The name is appended as it is, so tmp_directory must already end in "/". The new value ends
    // in one too, ready for file names to be added to it.
    config.tmp_directory += "GROVET" + std::to_string(number) + "/";
    // mkdir creates one level only, so the parent folder has to exist. The process's umask reduces
    // the 0777.
    mkdir(config.tmp_directory.c_str(), 0777);
}

namespace {

// `value` is null when no value was found. Typical endings are 'requires a whole number ...; not
// "abc"' for a bad value and 'takes no value: "1"' for an option that stands alone.
void report_bad_long_value(std::ostream& out, const long_option_row& row, const std::string* value) {
    std::string text = std::string("Error: ") + row.name + (row.takes_value ? " requires " : " takes no value");
    if (row.takes_value) text += row.expected;
    if (value) text += std::string(row.takes_value ? "; not " : ": ") + "\"" + *value + "\"";
    line(out, text);
    line(out, kNotExecuted);
}

// Applies the long option at argv[i], taking its value from the next word
// unless it is written "--name=value"; moves i past what it used.
bool parse_long_option(const long_option_row& row, int argc, const char* const* argv, int& i,
                       run_configuration& config, std::ostream& out) {
    const std::string word = argv[i];
    const std::string::size_type equals = word.find('=');
    std::string value;
    if (equals != std::string::npos) {
        // Splits at the first "=", so the value may contain others: "--ref=a=b" gives "a=b".
        value = word.substr(equals + 1);
        if (!row.takes_value) {
            report_bad_long_value(out, row, &value);
            return false;
        }
    } else if (row.takes_value) {
        // A following word that looks like an option counts as a missing value, so the option
        // after it is not swallowed. The "--name=value" form skips this test and can carry a value
        // that begins with a hyphen.
        if (i + 1 >= argc || seqio::looks_like_option(argv[i + 1])) {
            report_bad_long_value(out, row, nullptr);
            return false;
        }
        // Leaves i on the value; the caller's loop then steps past it, so the value is not
        // examined as a word of its own.
        value = argv[++i];
    }
    // Options without a value arrive here with an empty string, which their setters ignore.
    if (!apply_long_option(row, config, value)) {
        report_bad_long_value(out, row, &value);
        return false;
    }
    return true;
}

// The first option given that only steers the search for groups (or the
// axes it runs on), which --groups makes pointless; null for none.
const char* search_option(const run_configuration& c) {
    // The numeric tests below treat a value above 0 as "given". That holds because the options
    // accept nothing lower than 1, and as long as the defaults are not above 0.
    if (c.groups_fixed) return "-k";
    if (c.iterations_option > 0) return "-n";
    if (c.axes_fixed) return "-x";
    if (c.wilcoxon_given) return "-w";
    if (c.passes_option > 0) return "--passes";
    if (c.max_groups_option > 0) return "--max-groups";
    return nullptr;
}

bool refuse_search_option(std::ostream& out, const char* option) {
    line(out, std::string("Error: --groups gives the groups, and ") + option +
                  " steers the search for groups made without them; give one of them");
    line(out, kNotExecuted);
    // Always false, so that options_compatible can return the call directly.
    return false;
}

// Options that set the same thing two ways.
bool options_compatible(const run_configuration& config, std::ostream& out) {
    // Runs after all words are read, so the order of the options on the command line does not
    // matter. One clash is reported, the first in this chain. The search options are refused with
    // --groups but not with -f.
    const char* clash = nullptr;
    if (config.passes_option > 0 && config.iterations_option > 0)
        clash = "Error: --passes and -n both set the number of k-means passes; give one of them";
    else if (config.max_groups_option > 0 && config.groups_fixed)
        clash = "Error: --max-groups bounds the groups searched and -k fixes their number; give one of them";
    else if (!config.groups_file.empty() && !config.function_coding_file.empty())
        clash = "Error: --groups and -f both give the groups; give one of them";
    else if (const char* search = search_option(config); search && !config.groups_file.empty())
        return refuse_search_option(out, search);
    if (!clash) return true;
    line(out, clash);
    line(out, kNotExecuted);
    return false;
}

}  // namespace

// Reads the words in one pass, applying each option as it comes, and then checks the combination.
// After an error `config` keeps whatever was applied before it, so it should be used only when the
// result is ok.
parse_status parse_command_line(int argc, const char* const* argv, run_configuration& config,
                                std::ostream& out) {
    // argc includes the program's name, so fewer than two further words bring up the usage text;
    // the two required files alone take four.
    if (argc < 3) {
        print_usage(out);
        return parse_status::usage;
    }
    const patterns& p = validation_patterns();
    bool have_infile = false, have_outfile = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // Long options come first because the patterns further down would refuse any word
        // beginning with "--" as invalid.
        if (const long_option_row* row = find_long_option(word)) {
            if (!parse_long_option(*row, argc, argv, i, config, out)) return parse_status::error;
        } else if (const option_row* row = find_option(word)) {
            if (row->kind == argument_kind::none) {
                row->apply(config, "");
                continue;
            }
            if (i + 1 >= argc) {
                report_bad_argument(out, *row, nullptr);
                return parse_status::error;
            }
            // The argument is examined again in its own turn; being valid, it
            // never begins with a hyphen and is passed over there.
            std::string arg = argv[i + 1];
            if (!argument_valid(*row, arg)) {
                report_bad_argument(out, *row, &arg);
                return parse_status::error;
            }
            row->apply(config, arg);
            // Noted by the option's word, since the table's setters have no way to report that a
            // required option was seen.
            have_infile = have_infile || word == "-i";
            have_outfile = have_outfile || word == "-o";
        } else if (whole_match(word, p.nonvalidsyntax)) {
            // Reached after both tables have failed to match, so a correctly separated option
            // never gets this advice.
            line(out, word + " is not a valid syntax");
            line(out, "Please separate with a white space the options from their arguments (e.g. -i dir/infile -g 20)");
            line(out, kNotExecuted);
            return parse_status::error;
        } else if (whole_match(word, p.nonvalidoption)) {
            line(out, word + " is not a valid option");
            line(out, kSeeHelp);
            line(out, kNotExecuted);
            return parse_status::error;
        }
    }
    // Contradictions are reported before missing files, and the checks on structure and page
    // options come last.
    if (!options_compatible(config, out)) return parse_status::error;
    if (!have_infile) {
        report_missing(out, "infile", "-i dir/infile");
        return parse_status::error;
    }
    if (!have_outfile) {
        report_missing(out, "outfile", "-o dir/outfile");
        return parse_status::error;
    }
    if (!structure_options_fit(config, out)) return parse_status::error;
    if (!page_options_fit(config, out)) return parse_status::error;
    return parse_status::ok;
}

// Typed by hand and not derived from kOptions, so a changed bound, default or option must be
// edited here as well. It lists the one-letter options; the help answer in main prints the long
// ones after it.
void print_usage(std::ostream& out) {
    out << "\n"
           "   Required arguments: \n"
           "\n"
           "     -i   infile                   Multiple Sequence Alignment in fasta format\n"
           "     -o   outfile                  Text file where program output will be printed\n"
           "\n"
           "   Optional arguments regarding the analysis variants\n"
           "\n"
           "     -f   Function coding file     Text file where a binary matrix codes for a super-\n"
           "                                     vised classification.\n"
           "                                     Default value is unsupervised\n"
           "\n"
           "   Optional arguments regarding the processing of the Multiple sequence alignment: \n"
           "\n"
           "     -g   % of gaps                Columns with a number of gaps greater than this\n"
           "                                     value are considered gappy columns and disregarded\n"
           "                                     from the analysis\n"
           "                                     Default value is 10\n"
           "\n"
           "     -s   % of similarity          Sequences with a similarity to anyother less than\n"
           "          (for outliers)             this value are considered outliers and disregarded\n"
           "                                     from the analysis\n"
           "                                     Default value is 40\n"
           "\n"
           "   Optional arguments regarding the prediction of Specificity Determining Positions: \n"
           "\n"
           "     -r   % of residues            Percentage of residues within those attributed \n"
           "                                     to each sequence cluster (or its combinations)\n"
           "                                     that is considered when predicting SDPs\n"
           "                                     Default value is 10\n"
           "\n"
           "     -c   Average rank cut-off     Maximum average rank for a position being\n"
           "                                     considered as Specificity Determining (SDP)\n"
           "                                     Default value is 10\n"
           "\n"
           "     -m   Minimum group size       Groups with a number of sequences less than this\n"
           "                                     value are disregarded when predinting SDPs\n"
           "                                     (but not in clustering output)\n"
           "                                     Default value is 3\n"
           "\n"
           "   Optional arguments regarding the unsupervised k-means clustering process: \n"
           "\n"
           "     -k   Fixed number of groups   Integer value representing a fixed number of groups\n"
           "                                     upon which the k-means clustering will be performed\n"
           "\n"
           "     -n   Number of iterationsps   Integer value representing the number of times the\n"
           "          in k-means algorithm       Expectation-Maximization algorithm performing\n"
           "                                     k-means clustering should be run\n"
           "                                     Default value is (number_of_sequences*10) with a minimum of 500\n"
           "\n"
           "   Optional arguments regarding the selection of the number of axes: \n"
           "\n"
           "     -w   Wilcoxon cut-off         The last axis fulfiling the chosen cut-off will\n"
           "                                     be selected\n"
           "                                     Default value is 0.01\n"
           "\n"
           "     -x   Fixed number of axes     Integer value representing a fixed number of axes \n"
           "                                     upon which the analysis will be performed.\n"
           "                                     In such a case no selection of the number of \n"
           "                                     informative axes (nor Wilcoxon test) will be done\n"
           "\n"
           "   Other optional arguments: \n"
           "\n"
           "     -v   (Verbose)                Prints all additional outputs\n"
           "\n"
           "\n";
}

}  // namespace grovet
