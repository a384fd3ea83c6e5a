// sbatch, scontrol, sacct and scancel, run as the server's own commands.
#include "slurm_executor.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "seqio/output_file.h"

extern char** environ;

namespace server {

namespace fs = std::filesystem;

namespace {

const char* const kWaitingStates[] = {"PENDING", "CONFIGURING", "RUNNING", "COMPLETING", "SUSPENDED", "REQUEUED",
                                      "REQUEUE_FED", "REQUEUE_HOLD", "RESIZING", "STAGE_OUT", "SIGNALING"};

// How often a job the cluster knows nothing of is asked for again before
// it is taken as lost (right after sbatch, the controller may not answer).
constexpr int kUnknownPolls = 30;

sandbox_policy cluster_commands() {
    sandbox_policy p;
    p.isolate = false;
    for (char** e = environ; *e; ++e) p.environment.push_back(*e);
    return p;
}

// A cluster command's standard output; empty when it fails. Its standard
// error goes to `log` for whoever reads the job's logs.
std::string ask(const std::vector<std::string>& argv, const std::string& job_dir, bool& ok) {
    std::string out = job_dir + "/slurm-answer.txt", log = job_dir + "/slurm-commands.log";
    std::error_code ec;
    fs::remove(out, ec);
    std::atomic<bool> never{false};
    child_outcome o = run_child(cluster_commands(), {argv, job_dir, out, log}, 120, never);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(out, ec);
    ok = o.ending == child_ending::exited && o.status == 0;
    return ok ? text : std::string();
}

std::string first_word(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    return word;
}

std::string quoted(const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool write_script(const slurm_settings& s, const std::string& id, const std::string& job_dir) {
    std::string script = "#!/bin/sh\n# One job of grovet-server, run on a node of the cluster.\nexec " + quoted(s.server);
    for (const std::string& w : s.run_options) script += " " + quoted(w);
    script += " --run-job " + id + "\n";
    std::string why;
    return seqio::write_file_atomically(job_dir + "/slurm.sh", script, why);
}

// The job's state as the cluster tells it: the controller first (it knows
// pending and running jobs), then accounting, then the completion log (a
// cluster without an accounting database keeps one). Empty: unknown.
std::string slurm_state(const std::string& slurm_id, const std::string& job_dir) {
    bool ok = false;
    std::string answer = ask({"/usr/bin/env", "scontrol", "show", "job", "-o", slurm_id}, job_dir, ok);
    std::size_t at = answer.find("JobState=");
    if (at != std::string::npos) return first_word(answer.substr(at + 9));
    for (const std::vector<std::string>& sacct :
         {std::vector<std::string>{"/usr/bin/env", "sacct", "-j", slurm_id, "-X", "-n", "-P", "-o", "State"},
          std::vector<std::string>{"/usr/bin/env", "sacct", "-c", "-j", slurm_id, "-n", "-P", "-o", "State"}}) {
        std::string state = first_word(ask(sacct, job_dir, ok));
        if (!state.empty()) return state;
    }
    return "";
}

job_outcome ended(const std::string& slurm_id, const std::string& state, const std::string& job_dir) {
    if (std::optional<job_outcome> o = read_outcome(job_dir)) return *o;
    return {job_state::failed, "the cluster ended SLURM job " + slurm_id + " (" +
                                   (state.empty() ? std::string("no record of it") : state) + ")"};
}

// Waits for the cancelled job to end, so that nothing of it writes into
// the folder afterwards (bounded: the cluster kills it within KillWait).
void wait_cancelled(const std::string& slurm_id, const std::string& job_dir, double poll) {
    for (int k = 0; k < 60; ++k) {
        std::string state = slurm_state(slurm_id, job_dir);
        if (state.empty() || !slurm_job_waiting(state)) return;
        std::this_thread::sleep_for(std::chrono::duration<double>(poll));
    }
}

}  // namespace

bool slurm_job_waiting(const std::string& state) {
    for (const char* w : kWaitingStates)
        if (state.compare(0, std::string(w).size(), w) == 0) return true;
    return false;
}

std::vector<std::string> sbatch_command(const slurm_settings& s, const std::string& id, const std::string& job_dir) {
    // A minute more than the job's own limit, so that its reason is grovet-server's.
    long minutes = static_cast<long>(std::ceil(s.seconds / 60)) + 1;
    return {"/usr/bin/env",
            "sbatch",
            "--parsable",
            "--job-name=grovet-" + id,
            "--output=" + job_dir + "/slurm.log",
            "--chdir=" + job_dir,
            "--time=" + std::to_string(minutes),
            "--mem=" + std::to_string(s.memory_mb ? s.memory_mb + 256 : 0),
            "--cpus-per-task=" + std::to_string(s.threads),
            job_dir + "/slurm.sh"};
}

job_outcome run_on_slurm(const slurm_settings& s, const std::string& id, const std::string& job_dir,
                         const std::atomic<bool>& cancel) {
    if (!write_script(s, id, job_dir)) return {job_state::failed, "the job's SLURM script could not be written"};
    bool ok = false;
    std::string slurm_id = first_word(ask(sbatch_command(s, id, job_dir), job_dir, ok));
    slurm_id = slurm_id.substr(0, slurm_id.find(';'));
    if (!ok || slurm_id.empty()) return {job_state::failed, "sbatch did not take the job (see slurm-commands.log)"};
    std::string why;
    seqio::write_file_atomically(job_dir + "/slurm.id", slurm_id + "\n", why);
    for (int unknown = 0;;) {
        if (cancel.load()) {
            ask({"/usr/bin/env", "scancel", slurm_id}, job_dir, ok);
            wait_cancelled(slurm_id, job_dir, s.poll_seconds);
            return {job_state::cancelled, "cancelled; SLURM job " + slurm_id + " was cancelled"};
        }
        std::string state = slurm_state(slurm_id, job_dir);
        if (!state.empty() && !slurm_job_waiting(state)) return ended(slurm_id, state, job_dir);
        if (state.empty() && ++unknown >= kUnknownPolls) return ended(slurm_id, state, job_dir);
        std::this_thread::sleep_for(std::chrono::duration<double>(s.poll_seconds));
    }
}

void cancel_left_over(const std::string& job_dir) {
    std::ifstream in(job_dir + "/slurm.id");
    std::string slurm_id;
    if (!(in >> slurm_id) || slurm_id.find_first_not_of("0123456789_") != std::string::npos) return;
    bool ok = false;
    ask({"/usr/bin/env", "scancel", slurm_id}, job_dir, ok);
    wait_cancelled(slurm_id, job_dir, 1);
}

}  // namespace server
