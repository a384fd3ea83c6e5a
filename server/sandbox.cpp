// fork, limits and exec of a job's programs; the wait and the kill.
#include "sandbox.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace server {

namespace {

void add(std::vector<std::string>& words, std::initializer_list<std::string> more) {
    words.insert(words.end(), more.begin(), more.end());
}

std::vector<char*> c_words(std::vector<std::string>& words) {
    std::vector<char*> out;
    for (std::string& w : words) out.push_back(w.data());
    out.push_back(nullptr);
    return out;
}

int open_output(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void set_limit(int resource, unsigned long long bytes) {
    if (bytes == 0) return;
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = bytes;
    setrlimit(resource, &limit);
}

// The program itself, in the keeper's child: its limits, its streams and
// nothing else of the server's. Only calls that are safe after fork.
[[noreturn]] void exec_program(const sandbox_policy& policy, const child_command& program, char** argv, char** env,
                               int out, int err) {
    set_limit(RLIMIT_AS, policy.memory_bytes);
    set_limit(RLIMIT_FSIZE, policy.file_bytes);
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    // Nothing of the server's (its sockets, its database) reaches the job.
    close_range(3U, ~0U, 0);
    if (chdir(program.job_dir.c_str()) != 0) _exit(127);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv, env);
    _exit(127);
}

void kill_own_group(int) { kill(0, SIGKILL); }

// The keeper, forked from the server: it leads the job's process group and
// kills the whole group when the server dies. The program's own death
// signal cannot do that: bwrap run by root changes its credentials, which
// clears it, in itself and in the process it starts. The keeper ends as
// its program did, with the same status or the same signal.
[[noreturn]] void keep_program(const sandbox_policy& policy, const child_command& program, char** argv, char** env,
                               int out, int err, pid_t server) {
    setsid();
    set_limit(RLIMIT_CORE, 0);
    struct sigaction on_term {};
    on_term.sa_handler = kill_own_group;
    sigaction(SIGTERM, &on_term, nullptr);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &term, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != server) kill_own_group(0);
    pid_t pid = fork();
    if (pid < 0) _exit(127);
    if (pid == 0) exec_program(policy, program, argv, env, out, err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) _exit(127);
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    int sig = WTERMSIG(status);
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), sig);
    _exit(128 + sig);
}

// A tenth of a second at most: the cancel flag and the deadline are looked
// at between two waits.
void wait_a_little(int exited) {
    if (exited < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    struct pollfd p {exited, POLLIN, 0};
    poll(&p, 1, 100);
}

int reap(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void kill_group(pid_t child) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
}

}  // namespace

std::vector<std::string> sandboxed_command(const sandbox_policy& policy, const std::string& job_dir,
                                           const std::vector<std::string>& argv) {
    if (!policy.isolate) return argv;
    std::vector<std::string> words{policy.bwrap};
    add(words, {"--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc"});
    if (policy.tmp_bytes) add(words, {"--size", std::to_string(policy.tmp_bytes)});
    add(words, {"--tmpfs", "/tmp", "--tmpfs", "/var/tmp", "--tmpfs", "/run"});
    // Later mounts cover earlier ones: the programs' folders shown again
    // (they may be under /tmp), then the data folder hidden even when it
    // lies under one of them, then the job's own folder in it.
    for (const std::string& folder : policy.read_only) add(words, {"--ro-bind", folder, folder});
    for (const std::string& folder : policy.hidden) add(words, {"--tmpfs", folder});
    add(words, {"--bind", job_dir, job_dir, "--chdir", job_dir});
    add(words, {"--unshare-all", "--die-with-parent", "--cap-drop", "ALL", "--"});
    words.insert(words.end(), argv.begin(), argv.end());
    return words;
}

child_outcome run_child(const sandbox_policy& policy, const child_command& program, double seconds_allowed,
                        const std::atomic<bool>& cancel) {
    child_outcome outcome;
    std::vector<std::string> words = sandboxed_command(policy, program.job_dir, program.argv);
    std::vector<std::string> env = policy.environment;
    std::vector<char*> argv = c_words(words), envp = c_words(env);
    int out = open_output(program.stdout_path);
    int err = program.stderr_path == program.stdout_path ? out : open_output(program.stderr_path);
    if (out < 0 || err < 0) {
        outcome.problem = std::string("cannot open the job's log: ") + std::strerror(errno);
        if (out >= 0) close(out);
        if (err >= 0 && err != out) close(err);
        return outcome;
    }
    pid_t server = getpid();
    pid_t child = fork();
    if (child == 0) keep_program(policy, program, argv.data(), envp.data(), out, err, server);
    int fork_errno = errno;
    close(out);
    if (err != out) close(err);
    if (child < 0) {
        outcome.problem = std::string("cannot start a process: ") + std::strerror(fork_errno);
        return outcome;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_allowed);
    // Readable as soon as the keeper ends, so that a job's steps follow one
    // another without a pause; without it (an old kernel), a tenth of a second.
    int exited = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        // Seen ended but not reaped, so that its group id cannot yet be
        // taken by another process when what it left behind is killed.
        siginfo_t info{};
        int rc = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if (rc == 0 && info.si_pid == child) break;
        if (rc < 0 && errno != EINTR) break;
        if (cancel.load() || std::chrono::steady_clock::now() >= deadline) {
            kill_group(child);
            reap(child);
            if (exited >= 0) close(exited);
            outcome.ending = cancel.load() ? child_ending::cancelled : child_ending::time_limit;
            return outcome;
        }
        wait_a_little(exited);
    }
    if (exited >= 0) close(exited);
    kill(-child, SIGKILL);
    int status = reap(child);
    if (WIFEXITED(status)) {
        outcome.ending = child_ending::exited;
        outcome.status = WEXITSTATUS(status);
    } else {
        outcome.ending = child_ending::signalled;
        outcome.status = WTERMSIG(status);
    }
    return outcome;
}

}  // namespace server
