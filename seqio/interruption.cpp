// Signals are turned into a byte on a pipe by the handler, the only thing a
// handler can do safely while other threads allocate; a watcher thread reads
// it and does the cleaning in ordinary code, with the registrations locked.
#include "seqio/interruption.h"

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "seqio/memory.h"

namespace seqio {

namespace {

struct registered_path {
    std::string path;
    bool folder = false;
    bool used = false;
};

struct registry {
    std::mutex lock;
    std::vector<registered_path> paths;
    std::vector<pid_t> groups;  // 0: a free slot
    std::mutex renames;
    std::string program;
    int pipe_write = -1;
};

registry& the_registry() {
    static registry* r = new registry;  // never destroyed: the watcher may run at exit
    return *r;
}

const char* signal_name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

void on_signal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = the_registry().pipe_write;
    if (fd >= 0) {
        ssize_t ignored = write(fd, &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

bool group_alive(pid_t group) { return kill(-group, 0) == 0 || errno == EPERM; }

// SIGTERM, a moment for the group to end, then SIGKILL.
void end_group(pid_t group) {
    if (kill(-group, SIGTERM) != 0) return;
    for (int wait = 0; wait < 50 && group_alive(group); ++wait) {
        while (waitpid(-group, nullptr, WNOHANG) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (group_alive(group)) kill(-group, SIGKILL);
    while (waitpid(-group, nullptr, 0) > 0) {
    }
}

[[noreturn]] void end_cleanly(const std::string& line, int status) {
    registry& r = the_registry();
    std::lock_guard<std::mutex> renames(r.renames);
    std::lock_guard<std::mutex> guard(r.lock);
    for (pid_t group : r.groups)
        if (group > 0) end_group(group);
    for (const registered_path& p : r.paths) {
        if (!p.used) continue;
        if (p.folder)
            remove_folder_tree(p.path);
        else
            unlink(p.path.c_str());
    }
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    _exit(status);
}

[[noreturn]] void end_interrupted(int signal) {
    end_cleanly(the_registry().program + ": interrupted by " + signal_name(signal) +
                    "; the files this run had not finished were removed\n",
                interrupted_status(signal));
}

std::string megabytes(unsigned long long bytes) { return std::to_string((bytes + (1 << 19)) >> 20) + " MB"; }

// Close to a cgroup's limit the kernel ends the process with SIGKILL, which
// leaves no word and no way to clean up; the run is ended a little before,
// within cgroup_margin of it.
void watch_memory(unsigned long long limit) {
    const unsigned long long margin = cgroup_margin(limit);
    for (;;) {
        unsigned long long now_limit = 0, anonymous = 0;
        if (!cgroup_anonymous_memory(now_limit, anonymous)) return;
        if (anonymous + margin >= now_limit)
            end_cleanly(the_registry().program + ": not enough memory: this run's memory limit (" +
                            megabytes(now_limit) + ", its cgroup's) is nearly reached; " +
                            "the files this run had not finished were removed\n",
                        1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void watch(int pipe_read) {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = read(pipe_read, &byte, 1);
        if (n == 1) end_interrupted(byte);
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

int take_slot_for_path(std::string path, bool folder) {
    registry& r = the_registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (std::size_t k = 0; k < r.paths.size(); ++k)
        if (!r.paths[k].used) {
            r.paths[k] = registered_path{std::move(path), folder, true};
            return static_cast<int>(k);
        }
    r.paths.push_back(registered_path{std::move(path), folder, true});
    return static_cast<int>(r.paths.size() - 1);
}

// What cannot be removed is left, and the walk goes on with the rest.
int remove_entry(const char* path, const struct stat*, int kind, struct FTW*) {
    if (kind == FTW_DP)
        rmdir(path);
    else
        unlink(path);
    return 0;
}

}  // namespace

void end_cleanly_on_signals(const char* program) {
    registry& r = the_registry();
    if (r.pipe_write >= 0) return;
    r.program = program;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    try {
        std::thread(watch, fds[0]).detach();
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    r.pipe_write = fds[1];
    unsigned long long limit = 0, anonymous = 0;
    if (cgroup_anonymous_memory(limit, anonymous)) try {
            std::thread(watch_memory, limit).detach();
        } catch (...) {
            // No watcher: the kernel's own end stays.
        }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal ignored when the program starts (nohup, a background job of a
    // script) stays ignored, as the caller asked.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

removed_if_interrupted::removed_if_interrupted(std::string path, bool folder)
    : slot_(take_slot_for_path(std::move(path), folder)) {}

removed_if_interrupted::~removed_if_interrupted() {
    registry& r = the_registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.paths[static_cast<std::size_t>(slot_)].used = false;
}

ended_if_interrupted::ended_if_interrupted(pid_t group) {
    registry& r = the_registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (std::size_t k = 0; k < r.groups.size(); ++k)
        if (r.groups[k] == 0) {
            r.groups[k] = group;
            slot_ = static_cast<int>(k);
            return;
        }
    r.groups.push_back(group);
    slot_ = static_cast<int>(r.groups.size() - 1);
}

ended_if_interrupted::~ended_if_interrupted() {
    registry& r = the_registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.groups[static_cast<std::size_t>(slot_)] = 0;
}

std::unique_lock<std::mutex> hold_interruptions() { return std::unique_lock<std::mutex>(the_registry().renames); }

bool remove_folder_tree(const std::string& folder) {
    nftw(folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    return access(folder.c_str(), F_OK) != 0;
}

}  // namespace seqio
