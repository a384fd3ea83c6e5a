// SIGINT, SIGTERM and SIGHUP end a program cleanly: its unfinished files and
// folders removed, its child processes ended, a line on standard error and
// the status 128 + the signal's number (130, 143, 129). What was already in
// place before the run (a previous report, previous tables) stays, since
// every result is written under a temporary name and renamed at the end.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>

namespace seqio {

// Installs the handlers, once per process; `program` starts the line on
// standard error. In a memory cgroup with a limit, a watcher also ends the
// program the same way, with status 1 and "not enough memory", a little
// before the kernel would kill it without a word. Without this call the registrations below do nothing
// harmful: they are only never needed.
void end_cleanly_on_signals(const char* program);

// The status a program ends with when interrupted by `signal`.
constexpr int interrupted_status(int signal) { return 128 + signal; }

// A file (or a folder, removed with everything in it) that is removed if
// the program is interrupted while the object lives.
class removed_if_interrupted {
public:
    explicit removed_if_interrupted(std::string path, bool folder = false);
    ~removed_if_interrupted();
    removed_if_interrupted(const removed_if_interrupted&) = delete;
    removed_if_interrupted& operator=(const removed_if_interrupted&) = delete;

private:
    int slot_;
};

// A child's process group that is ended (SIGTERM, then SIGKILL) if the
// program is interrupted while the object lives.
class ended_if_interrupted {
public:
    explicit ended_if_interrupted(pid_t group);
    ~ended_if_interrupted();
    ended_if_interrupted(const ended_if_interrupted&) = delete;
    ended_if_interrupted& operator=(const ended_if_interrupted&) = delete;

private:
    int slot_;
};

// Held while results are renamed into place: an interruption waits for the
// renames, so that a run leaves either all its results or none it was still
// writing.
std::unique_lock<std::mutex> hold_interruptions();

// Removes a folder and everything in it (without following links); false
// when something could not be removed.
bool remove_folder_tree(const std::string& folder);

}  // namespace seqio
