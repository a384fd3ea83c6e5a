// Axis selection through R. The exchange folder is private to the run
// (mkdtemp), so that no other user can plant a link where grovet writes and
// two runs sharing tmp_directory never read each other's p-values.
#include "pipeline/axis_selection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "pipeline/text_input.h"
#include "seqio/interruption.h"

namespace grovet {

namespace {

// The script is looked up in the exec directory; the other file names are joined to the exchange
// folder. The header is compared whole, so even a trailing carriage return makes the answer
// unusable.
const char* const kInputFile = "tmp_Wilcoxon_test_input.txt";
const char* const kOutputFile = "tmp_Wilcoxon_test_output.txt";
const char* const kRStdout = "R_stdout";
const char* const kScript = "Grovet_Wilcoxon_test.R";
const char* const kRTemporary = "tmp";
const char* const kHeader = "axis\tp.value";

// One line per sequence: the running sums of its squared coordinates over
// axes 1..k (axis 1 is the last column of X), ten significant digits.
bool write_input(const std::string& path, const NEWMAT::Matrix& X, int axes) {
    std::ofstream out(path);
    if (!out) return false;
    out << std::setprecision(10);
    const int m = X.Ncols();
    for (int i = 0; i < X.Nrows(); ++i) {
        double sum = 0;
        for (int a = 0; a < axes; ++a) {
            double x = X.element(i, m - 1 - a);
            sum += x * x;
            out << sum << (a + 1 < axes ? "\t" : "\n");
        }
    }
    // A full disk shows only when the last block is written.
    out.close();
    // Closing flushes the buffer, and a failed flush or an earlier failed write leaves the stream
    // in its fail state.
    return !out.fail();
}

wilcoxon_answer answer_failed(wilcoxon_status status, std::string cause) {
    wilcoxon_answer a;
    a.status = status;
    a.cause = std::move(cause);
    return a;
}

// The folder and everything R left in it go when the test is over, however
// it ends.
class exchange_folder {
public:
    // The path is moved into path_, so interrupted_ must be built from the member and not from the
    // emptied parameter. This relies on path_ being declared before interrupted_. The destructor's
    // body runs before the members are destroyed, so interrupted_ still exists while the folder is
    // being removed.
    explicit exchange_folder(std::string path) : path_(std::move(path)), interrupted_(path_, true) {}
    ~exchange_folder() { seqio::remove_folder_tree(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    seqio::removed_if_interrupted interrupted_;
};

std::string where_r_is_set(const std::string& order) {
    return "R (" + order + ", set when grovet is built by GROVET_R_EXECUTABLE)";
}

// The child: its own process group, so that an interruption of grovet ends
// R and whatever R starts; the signals grovet handles back to their default.
[[noreturn]] void exec_r(const std::vector<std::string>& arguments, int input, int output, int report_errno,
                         const std::string& temporary) {
    setpgid(0, 0);
    // A blocked or ignored signal stays so across exec, so R would inherit grovet's mask and any
    // ignored signal without these resets.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
    // The copies made by dup2 lack the close-on-exec flag, so they stay open in R while the
    // originals close.
    if (dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0) _exit(127);
    setenv("TMPDIR", temporary.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure; a name without a slash is searched for in PATH.
    execvp(argv[0], argv.data());
    const int error = errno;
    ssize_t ignored = write(report_errno, &error, sizeof error);
    (void)ignored;
    // Unlike exit, _exit runs no exit handlers and flushes no stdio buffers copied from the
    // parent, which would otherwise take effect twice.
    _exit(127);
}

// Why R did not give an answer, or empty when it ran and ended normally.
std::string run_r(const std::string& order, const std::string& script, const std::string& dir) {
    // The script becomes R's standard input, which is why it is not among the arguments.
    const int input = open(script.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) return "the R script " + script + " cannot be read: " + std::strerror(errno);
    const int output = open((dir + kRStdout).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int errors[2];
    // The pipe reports a failed exec. Its write end closes by itself when exec succeeds, so the
    // parent then reads zero bytes; when exec fails, it reads the child's errno.
    if (output < 0 || pipe2(errors, O_CLOEXEC) != 0) {
        // The message is built before the descriptors are closed, since close may change errno.
        const std::string cause = std::string("R's output cannot be kept in ") + dir + ": " + std::strerror(errno);
        close(input);
        if (output >= 0) close(output);
        return cause;
    }
    const std::vector<std::string> arguments = wilcoxon_arguments(order, dir);
    const pid_t child = fork();
    if (child == 0) exec_r(arguments, input, output, errors[1], dir + kRTemporary);
    close(input);
    close(output);
    // The parent must drop its own write end, or the read below would never see the end of the
    // pipe.
    close(errors[1]);
    if (child < 0) {
        close(errors[0]);
        return where_r_is_set(order) + " could not be started: " + std::strerror(errno);
    }
    setpgid(child, child);  // also here: whichever of the two runs first
    // Stays in scope until the function returns, so it spans both the read and the wait.
    const seqio::ended_if_interrupted ended(child);
    int exec_error = 0;
    ssize_t got;
    do got = read(errors[0], &exec_error, sizeof exec_error);
    while (got < 0 && errno == EINTR);
    close(errors[0]);
    int status = 0;
    // Waiting also reaps the child; a signal that merely interrupts the call must not end the
    // wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the exit status, because a child whose exec failed also exits with 127 and
    // would be reported as R failing with that status.
    if (got == static_cast<ssize_t>(sizeof exec_error))
        return where_r_is_set(order) + " could not be started: " + std::strerror(exec_error);
    if (WIFSIGNALED(status)) return where_r_is_set(order) + " was ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return where_r_is_set(order) + " failed with status " + std::to_string(WEXITSTATUS(status));
    return std::string();
}

bool read_whole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    // An empty file gives an empty text and still counts as read; read_wilcoxon_answer then
    // refuses it for its missing header.
    text = all.str();
    return !in.bad();
}

// A p-value written by R: the whole field a finite number in [0, 1].
bool p_value_of(const std::string& field, double& p) {
    // On an empty field strtod stops at the terminator and returns 0, which would pass as a
    // p-value. "NA" fails because the end is not reached, "NaN" because it is not finite.
    if (field.empty()) return false;
    char* end = nullptr;
    errno = 0;
    p = std::strtod(field.c_str(), &end);
    return *end == '\0' && errno == 0 && std::isfinite(p) && p >= 0 && p <= 1;
}

std::string expected_count(int expected) {
    return std::to_string(expected) + (expected == 1 ? " p-value" : " p-values");
}

}  // namespace

std::vector<std::string> wilcoxon_arguments(const std::string& order, const std::string& exchange_directory) {
    return {order, "--vanilla", exchange_directory};
}

wilcoxon_answer read_wilcoxon_answer(const std::string& text, const std::string& file, int expected) {
    const std::string unusable = "R's answer " + file + " is not usable: ";
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return answer_failed(wilcoxon_status::answer_unusable, unusable + "its first line is not \"axis<TAB>p.value\"");
    wilcoxon_answer a;
    for (int number = 2; std::getline(in, line); ++number) {
        // The axis number due on this line follows from the values accepted so far: after two of
        // them it must be 3, so gaps, repeats and reordering are refused.
        const int k = static_cast<int>(a.p_values.size()) + 1;
        // A blank line after the last value also ends here, while a plain final newline does not,
        // as getline yields no further line for it.
        if (k > expected)
            return answer_failed(wilcoxon_status::answer_unusable,
                                 unusable + "it holds more than the " + expected_count(expected) + " asked for");
        std::vector<std::string> fields;
        Tokenize(line, fields, "\t");
        double p = 0;
        if (fields.size() != 2 || fields[0] != std::to_string(k) || !p_value_of(fields[1], p))
            return answer_failed(wilcoxon_status::answer_unusable,
                                 unusable + "line " + std::to_string(number) + " (\"" + line + "\") is not \"" +
                                     std::to_string(k) + "<TAB>p\" with p a number from 0 to 1");
        a.p_values.push_back(p);
    }
    // With expected 0, the header alone is a complete answer.
    if (static_cast<int>(a.p_values.size()) != expected)
        return answer_failed(wilcoxon_status::answer_unusable,
                             unusable + "it holds " + std::to_string(a.p_values.size()) + " of the " +
                                 expected_count(expected) + " asked for");
    a.status = wilcoxon_status::ok;
    return a;
}

wilcoxon_answer Wilcoxon_test(const NEWMAT::Matrix& X, const std::string& tmp_directory,
                              const std::string& exec_directory, const std::string& order, int tested_axes) {
    // mkdtemp overwrites the X's in place, hence the writable string. No separator is added, so
    // tmp_directory must end with a slash, as must exec_directory below.
    std::string pattern = tmp_directory + "grovet-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        return answer_failed(wilcoxon_status::not_run,
                             "the exchange folder for R cannot be made in " + tmp_directory + ": " + std::strerror(errno));
    // Takes charge of the folder as soon as it exists, so each return below removes it. The answer
    // therefore has to be read into memory before leaving.
    const exchange_folder exchange(pattern + "/");
    const std::string& dir = exchange.path();
    const int axes = X.Ncols() < tested_axes ? X.Ncols() : tested_axes;
    if (!write_input(dir + kInputFile, X, axes) || mkdir((dir + kRTemporary).c_str(), 0700) != 0)
        return answer_failed(wilcoxon_status::exchange_failed,
                             "Cannot write R's input in " + dir + ": " + std::strerror(errno));
    const std::string cause = run_r(order, exec_directory + kScript, dir);
    if (!cause.empty()) return answer_failed(wilcoxon_status::not_run, cause);
    std::string text;
    // R can end with status 0 and still leave no output file.
    if (!read_whole(dir + kOutputFile, text))
        return answer_failed(wilcoxon_status::not_run,
                             where_r_is_set(order) + " ended without writing its answer " + dir + kOutputFile);
    // Five axes written call for four p-values.
    return read_wilcoxon_answer(text, kOutputFile, axes - 1);
}

int select_axes(const std::vector<double>& p_values, double cutoff) {
    int a = 1;
    // The loop does not stop at the first p-value that misses the cut-off. With 0.01, 0.3, 0.02,
    // 0.5 and cut-off 0.05, k = 1 sets a to 2, k = 3 sets it to 4, and 4 is returned.
    for (std::size_t k = 1; k <= p_values.size(); ++k)
        if (p_values[k - 1] < cutoff) a = static_cast<int>(k) + 1;
    return a;
}

}  // namespace grovet
