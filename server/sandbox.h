// Running one program of a job as a child process: under bubblewrap (no
// network, the system read-only, only the job's folder writable, a private
// /tmp) or, when the server was told so, unsandboxed; in a process group
// of its own with an address-space limit, and killed whole on a time limit
// or a cancel.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace server {

struct sandbox_policy {
    bool isolate = true;                      // false only with --sandbox none
    std::string bwrap = "/usr/bin/bwrap";
    std::vector<std::string> hidden;          // folders replaced by empty ones (the server's data)
    std::vector<std::string> read_only;       // folders shown again read-only (the programs)
    unsigned long long memory_bytes = 0;      // address-space limit; 0: none
    unsigned long long tmp_bytes = 0;         // size of the private /tmp; 0: tmpfs default
    unsigned long long file_bytes = 0;        // largest file a program may write; 0: no limit
    std::vector<std::string> environment;     // NAME=VALUE, the whole environment of a program
};

// The command that runs `argv` for the job whose folder is `job_dir`: bwrap's
// words before it when the policy isolates, `argv` alone otherwise.
std::vector<std::string> sandboxed_command(const sandbox_policy& policy, const std::string& job_dir,
                                           const std::vector<std::string>& argv);

// One program of a job: its words, the folder it runs in, and the files its
// standard output and error go to (the same file may be named twice; it is
// then opened once, appending).
struct child_command {
    std::vector<std::string> argv;
    std::string job_dir;
    std::string stdout_path, stderr_path;
};

enum class child_ending { exited, signalled, time_limit, cancelled, not_started };

struct child_outcome {
    child_ending ending = child_ending::not_started;
    int status = 0;       // the exit status, or the signal
    std::string problem;  // when it could not be started
};

// Starts the child and waits for it, checking `cancel` and the deadline
// every tenth of a second; on either, the child's whole process group is
// killed (bwrap's own namespace goes with it). The child is also killed if
// the server dies first.
child_outcome run_child(const sandbox_policy& policy, const child_command& program, double seconds_allowed,
                        const std::atomic<bool>& cancel);

}  // namespace server
