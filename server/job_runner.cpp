// A job's steps, their outcomes and the archive.
#include "job_runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstring>

#include "seqio/output_file.h"


namespace server {

namespace fs = std::filesystem;

namespace {

// Runs a job's command lines one after another as child processes and turns the way each ended
// into a job_outcome. The first outcome other than done ends the sequence, and the archive is then
// written unless the job was cancelled. Steps hand data on through files in the job's folder,
// where results/steps must exist beforehand because the logs are opened there; clear_results
// creates it. Captured output and the archive are written under a .part name and renamed on
// success. Outcomes can also be kept as JSON and read back by another process.
std::string log_path(const std::string& job_dir, const std::string& step) {
    return job_dir + "/" + kStepsFolder + "/" + step + ".log";
}

// The command line at the top of the log, the program by its name.
std::string shown_command(const job_step& step) {
    std::string line;
    // Only the first word is cut to its file name, which keeps the server's folders out of a log
    // that ends up in the archive: /opt/bin/purlex input/a.fasta is shown as purlex input/a.fasta.
    for (std::size_t k = 0; k < step.argv.size(); ++k)
        line += (k ? " " : "") + (k == 0 ? fs::path(step.argv[k]).filename().string() : step.argv[k]);
    if (!step.stdout_file.empty()) line += " > " + step.stdout_file;
    return line;
}

bool start_log(const std::string& path, const std::string& first_line) {
    std::ofstream log(path, std::ios::app);
    // The leading $ marks the command line; step_outcome relies on it to tell this line from a
    // program's message.
    log << "$ " << first_line << '\n';
    return static_cast<bool>(log);
}

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A program's last message; grovet ends each failure with a line that only
// says so, after the line that says why.
std::string last_message(const std::string& path) {
    // Two lines are enough to step back over grovet's closing line. If that line stands alone in
    // the log, it is returned itself.
    std::vector<std::string> lines = log_tail(path, 2);
    if (lines.empty()) return "";
    std::string last = trimmed(lines.back());
    if (last == "Execution aborted" && lines.size() == 2) return trimmed(lines.front());
    return last;
}

std::string signal_name(int signal) {
    const char* name = strsignal(signal);
    return name ? name : "signal " + std::to_string(signal);
}

// Why a step did not succeed, or empty when it did.
job_outcome step_outcome(const job_step& step, const child_outcome& child, const std::string& log,
                         const std::string& output, double seconds) {
    // The state starts as failed, so the failing cases below set only a reason.
    job_outcome o;
    switch (child.ending) {
    case child_ending::exited:
        if (child.status == 0) {
            o.state = job_state::done;
            return o;
        }
        o.reason = step.name + " failed (status " + std::to_string(child.status) + ")";
        {
            std::string message = last_message(log);
            // A log holding nothing but the command line has no message, so the end of the
            // program's standard output is tried. For a step without an output file both paths are
            // the log, and the second look finds the same line.
            if (message.empty() || message[0] == '$') message = last_message(output);
            if (!message.empty() && message[0] != '$') o.reason += ": " + message;
        }
        return o;
    case child_ending::signalled:
        // For this ending the status holds the signal's number, not an exit status.
        o.reason = step.name + " was stopped by " + signal_name(child.status) +
                   (child.status == SIGXFSZ ? " (a file beyond the job's size limit)" : "");
        return o;
    case child_ending::time_limit: {
        std::ostringstream text;
        // The number shown is the whole job's allowance, not the smaller rest this step was given.
        text << "the job's time limit of " << seconds << " s was reached during " << step.name;
        o.reason = text.str();
        return o;
    }
    case child_ending::cancelled:
        o.state = job_state::cancelled;
        o.reason = "cancelled while " + step.name + " ran";
        return o;
    case child_ending::not_started:
        o.reason = step.name + " could not be started: " + child.problem;
        return o;
    }
    return o;
}

// A line a program rewrote in place with carriage returns, as a terminal
// would show it in the end: its last text that is not blank.
std::string as_shown(const std::string& line) {
    std::size_t end = line.size();
    while (end > 0) {
        // Walks back from the end, one stretch between carriage returns at a time. For "10%",
        // return, "50%", return, three spaces, the spaces come first and are blank, so the result
        // is "50%".
        std::size_t start = line.rfind('\r', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        std::string part = line.substr(start, end - start);
        // For a part made only of spaces the search gives npos, npos + 1 wraps to 0, and the whole
        // part is erased.
        part.erase(part.find_last_not_of(' ') + 1);
        if (!part.empty()) return part;
        if (start == 0) break;
        end = start - 1;
    }
    return "";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

job_outcome run_step(const sandbox_policy& policy, const job_step& step, const std::string& job_dir,
                     double seconds_left, double seconds_allowed, const std::atomic<bool>& cancel) {
    std::string log = log_path(job_dir, step.name);
    start_log(log, shown_command(step));
    std::string output = step.stdout_file.empty() ? log : job_dir + "/" + step.stdout_file + ".part";
    // Standard error goes to the log in either case; standard output joins it there unless the
    // step names a file of its own.
    child_command program{step.argv, job_dir, output, log};
    child_outcome child = run_child(policy, program, seconds_left, cancel);
    job_outcome o = step_outcome(step, child, log, output, seconds_allowed);
    if (!step.stdout_file.empty()) {
        std::error_code ec;
        // The final name appears only after success, so a later command that reads this file, as
        // grovet reads purlex's, does not meet a partial one.
        if (o.state == job_state::done) fs::rename(output, job_dir + "/" + step.stdout_file, ec);
        else fs::remove(output, ec);
        if (ec) o = {job_state::failed, step.name + "'s output could not be kept: " + ec.message()};
    }
    return o;
}

// The archive of results/ (logs included), written as .part and renamed.
std::string write_archive(const sandbox_policy& policy, const program_paths& programs, const std::string& job_dir) {
    job_step step = archive_step(programs);
    std::string log = job_dir + "/archive.log";
    std::atomic<bool> never{false};
    // The archive has 600 seconds of its own and a flag that stays false, so a job that used up
    // its time can still be archived.
    child_outcome child = run_child(policy, {step.argv, job_dir, log, log}, 600, never);
    std::error_code ec;
    // This log lies outside results/, so tar does not pack a file it is still writing to, and it
    // is removed whatever the outcome.
    fs::remove(log, ec);
    std::string part = job_dir + "/" + kArchiveName + ".part";
    if (child.ending != child_ending::exited || child.status != 0) {
        fs::remove(part, ec);
        return "the archive of the results could not be written";
    }
    fs::rename(part, job_dir + "/" + kArchiveName, ec);
    return ec ? "the archive of the results could not be kept: " + ec.message() : "";
}

}  // namespace

bool write_outcome(const std::string& job_dir, const job_outcome& outcome) {
    // The reason can carry a program's own output. Bytes that are not valid UTF-8 are replaced
    // when the object is dumped; the default handler would throw.
    nlohmann::json j{{"state", state_word(outcome.state)}, {"reason", outcome.reason}};
    std::string why;
    return seqio::write_file_atomically(job_dir + "/outcome.json",
                                        j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", why);
}

std::optional<job_outcome> read_outcome(const std::string& job_dir) {
    std::ifstream in(job_dir + "/outcome.json");
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, text that does not parse gives a discarded value, which is not
    // an object and so returns nullopt below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    std::string state = j.value("state", std::string());
    // A state other than done or cancelled, or a missing one, reads as failed.
    job_outcome o{job_state::failed, j.value("reason", std::string())};
    if (state == "done") o.state = job_state::done;
    else if (state == "cancelled") o.state = job_state::cancelled;
    return o;
}

std::string job_folder(const std::string& data_dir, const std::string& id) { return data_dir + "/jobs/" + id; }

void clear_results(const std::string& job_dir) {
    std::error_code ec;
    fs::remove_all(job_dir + "/" + kResultsFolder, ec);
    fs::remove(job_dir + "/" + kArchiveName, ec);
    fs::remove(job_dir + "/" + kArchiveName + ".part", ec);
    // create_directory makes one level only, so results/ has to come before results/steps.
    fs::create_directory(job_dir + "/" + kResultsFolder, ec);
    fs::create_directory(job_dir + "/" + kStepsFolder, ec);
}

std::vector<std::string> log_tail(const std::string& path, std::size_t lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // The end of the file only: a log of a long run can be large.
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // For a file of 100000 bytes reading starts at 34464; one of up to 65536 bytes is read whole.
    std::streamoff start = size > 65536 ? size - 65536 : 0;
    in.seekg(start);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> all;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) {
        // Reaching the end while reading a line means it has no newline yet: "one", newline, "two"
        // yields only "one".
        if (split.eof() && !text.empty() && text.back() != '\n') break;
        line = as_shown(line);
        if (!line.empty()) all.push_back(line);
    }
    // Starting inside the file most likely cuts the first line, so it is dropped.
    if (start > 0 && !all.empty()) all.erase(all.begin());
    if (all.size() > lines) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(lines));
    return all;
}

job_outcome job_runner::run(const std::string& job_dir, const std::string& settings_json,
                            const std::atomic<bool>& cancel) const {
    job_settings settings = settings_from_json(settings_json);
    auto start = std::chrono::steady_clock::now();
    job_outcome outcome{job_state::done, ""};
    for (const job_step& step : job_steps(settings, programs_)) {
        // The steps share one allowance: of 3600 s, a first step that took 600 s leaves 3000 s for
        // the next.
        double left = limits_.seconds - seconds_since(start);
        outcome = run_step(policy_, step, job_dir, left, limits_.seconds, cancel);
        if (outcome.state != job_state::done) break;
    }
    if (outcome.state == job_state::cancelled) return outcome;
    // A failed job is archived too, which keeps its logs available. The step's reason then stands,
    // and an archive problem is reported only for a job that was otherwise done.
    std::string archive_problem = write_archive(policy_, programs_, job_dir);
    if (!archive_problem.empty() && outcome.state == job_state::done) outcome = {job_state::failed, archive_problem};
    return outcome;
}

}  // namespace server
