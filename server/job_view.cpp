// A job's view, read from its row and its folder.
#include "job_view.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "job_runner.h"

namespace server {

namespace fs = std::filesystem;

namespace {

// The steps in the order they run: the last one with a log is the one
// running (or the last that ran).
const char* const kStepOrder[] = {"purlex", "grovet", "pelmic"};

// How many lines from the end of a log a job's view carries.
constexpr std::size_t kProgressLines = 30;

// A folder that is missing or cannot be read gives an empty list rather than an exception. The
// names are sorted because a directory yields its entries in no particular order.
std::vector<result_file> plain_files(const std::string& folder) {
    std::vector<result_file> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // is_regular_file() follows links, so a link to a regular file passes it; the is_symlink()
        // test is what leaves links out.
        if (!plain_file_name(name) || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        // Leaves out names ending in ".part", such as "a.part".
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) continue;
        files.push_back({name, it->file_size(ec)});
    }
    std::sort(files.begin(), files.end(), [](const result_file& a, const result_file& b) { return a.name < b.name; });
    return files;
}

std::string first_line_starting(const std::string& path, const std::string& prefix) {
    std::ifstream in(path);
    std::string line;
    // Reads at most 1000 lines, so a long log without the prefix is not read to its end each time
    // a view is built. A missing file gives no lines and so an empty string.
    for (int count = 0; count < 1000 && std::getline(in, line); ++count)
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    return "";
}

}  // namespace

// A tag counts only at the very start of a line, and a tag with nothing after it is treated as
// absent. When a tag is repeated the last value stands, except for RE:, whose lines add up in file
// order.
report_outcome read_report_outcome(const std::string& text) {
    report_outcome o;
    std::istringstream lines(text);
    auto after = [](const std::string& line, const std::string& tag) {
        return line.compare(0, tag.size(), tag) == 0 ? line.substr(tag.size()) : std::string();
    };
    for (std::string line; std::getline(lines, line);) {
        // getline removes only the newline, so a report with CRLF line ends would otherwise keep a
        // carriage return in each value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (std::string v = after(line, "SC: "); !v.empty()) o.stable_groups = v;
        else if (std::string v = after(line, "GD: "); !v.empty()) o.group_diversity = v;
        else if (std::string v = after(line, "PR: "); !v.empty()) o.sdps_predicted = v;
        else if (std::string v = after(line, "UI: Number of groups selected: "); !v.empty()) o.groups = v;
        else if (std::string v = after(line, "RE: "); !v.empty()) {
            // The column is the text before the first tab: "RE: 42", a tab and more gives "42".
            // Without a tab, find() returns npos and the whole rest is taken. Anything but digits,
            // such as a heading, is skipped.
            std::string column = v.substr(0, v.find('\t'));
            if (!column.empty() && column.find_first_not_of("0123456789") == std::string::npos)
                o.sdp_columns.push_back(column);
        }
    }
    // Either tag is enough, because a supervised run has no SC: line.
    o.read = !o.stable_groups.empty() || !o.sdps_predicted.empty();
    return o;
}

bool plain_file_name(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..".
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    // The slash is not among the accepted characters, so a name cannot lead out of its folder. The
    // ranges are spelt out to keep the test independent of the locale.
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_';
    });
}

int open_plain_file(const std::string& folder, const std::string& name, std::uintmax_t& size) {
    if (!plain_file_name(name)) return -1;
    // O_NOFOLLOW makes the open fail on a symbolic link, O_NONBLOCK keeps it from waiting on a
    // FIFO that has no writer, and O_CLOEXEC closes the descriptor in any program this process
    // executes.
    int fd = open((folder + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    // The type is tested on the open descriptor, not on the path, so the file tested is the file
    // read even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    size = static_cast<std::uintmax_t>(st.st_size);
    // The caller owns the descriptor and must close it, as read_plain_file() does.
    return fd;
}

bool read_plain_file(const std::string& folder, const std::string& name, std::string& contents) {
    std::uintmax_t size = 0;
    int fd = open_plain_file(folder, name, size);
    if (fd < 0) return false;
    contents.clear();
    // The size only reserves memory; the loop reads until the end, so a file that has grown since
    // is not cut at that size.
    contents.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

job_view view_of(const job_row& row, const std::string& job_dir) {
    job_view view;
    view.row = row;
    view.settings = settings_from_json(row.settings);
    std::string steps = job_dir + "/" + kStepsFolder;
    // Each log found replaces the lines of the one before: with purlex.log and grovet.log present,
    // the view shows the tail of grovet.log.
    for (const char* step : kStepOrder) {
        std::string log = steps + "/" + step + ".log";
        if (!fs::exists(log)) continue;
        view.progress = log_tail(log, kProgressLines);
    }
    view.estimate = first_line_starting(steps + "/grovet.log", "Estimated search:");
    if (finished(row.state)) {
        view.results = plain_files(job_dir + "/" + kResultsFolder);
        view.logs = plain_files(steps);
        view.archive = fs::is_regular_file(job_dir + "/" + kArchiveName);
        std::string report;
        // Only a done job has its report read; for a failed or cancelled one the outcome stays
        // unread and the page omits that section.
        if (row.state == job_state::done && read_plain_file(job_dir + "/" + kResultsFolder, "family.report", report))
            view.outcome = read_report_outcome(report);
    }
    return view;
}

}  // namespace server
