// From the options to a listening server, and its orderly stop.
#include "driver.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "http_routes.h"
#include "job_runner.h"
#include "job_store.h"
#include "slurm_executor.h"
#include "service.h"
#include "worker_pool.h"

namespace server {

namespace fs = std::filesystem;

namespace {

constexpr unsigned long long kMegabyte = 1024ULL * 1024ULL;

std::string executable_folder(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0, ec);
    return self.parent_path().string();
}

// A program beside the server (an installation's bin/) or in its own
// folder of the build tree (build/grovet/grovet beside build/server/).
std::string find_program(const std::string& folder, const std::string& name, bool given) {
    std::string beside = folder + "/" + name;
    if (given || access(beside.c_str(), X_OK) == 0) return beside;
    return fs::path(folder).parent_path().string() + "/" + name + "/" + name;
}

// The substitution matrix: installed in share/grovet-server/ beside the
// programs' folder (the build tree has the same layout).
std::string find_matrix(const std::string& server_folder) {
    return fs::path(server_folder).parent_path().string() + "/share/grovet-server/" + kMatrixName;
}

bool usable_program(const std::string& path, std::ostream& err) {
    if (access(path.c_str(), X_OK) == 0) return true;
    err << "grovet-server: cannot run " << path << " (--programs names the folder of grovet, purlex and pelmic)\n";
    return false;
}

std::vector<std::string> job_environment() {
    std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "TMPDIR=/tmp",
                                 "OPENBLAS_NUM_THREADS=1"};
    // Set where OpenBLAS must be told the processor it runs on; and the
    // sanitizers' settings of a build made to test with them.
    for (const char* name : {"OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

sandbox_policy make_policy(const server_options& o, const std::string& data_dir, const program_paths& programs) {
    sandbox_policy p;
    p.isolate = o.sandbox;
    p.hidden = {data_dir};
    for (const std::string& program : {programs.grovet, programs.purlex, programs.pelmic})
        p.read_only.push_back(fs::path(program).parent_path().parent_path().string());
    p.memory_bytes = o.memory_mb * kMegabyte;
    // The private /tmp takes memory too: as much as a program may have, or
    // the tmpfs default (half the machine's) without a limit.
    p.tmp_bytes = o.memory_mb * kMegabyte;
    p.file_bytes = 4 * o.max_upload_mb * kMegabyte + 256 * kMegabyte;
    p.environment = job_environment();
    return p;
}

// bubblewrap tried once before any job: a machine where it cannot make its
// namespaces refuses to start rather than run jobs unsandboxed.
bool sandbox_works(const sandbox_policy& policy, const std::string& data_dir, std::ostream& err) {
    if (!policy.isolate) return true;
    std::string probe = data_dir + "/sandbox-check";
    std::error_code ec;
    fs::remove_all(probe, ec);
    fs::create_directory(probe, ec);
    std::string log = probe + "/log";
    std::atomic<bool> never{false};
    child_outcome o = run_child(policy, {{"/bin/true"}, probe, log, log}, 60, never);
    std::vector<std::string> why = log_tail(log, 3);
    fs::remove_all(probe, ec);
    if (o.ending == child_ending::exited && o.status == 0) return true;
    err << "grovet-server: bubblewrap (" << policy.bwrap << ") cannot make a sandbox on this machine";
    if (!why.empty()) err << ": " << why.back();
    err << "\ngrovet-server: jobs are not run unsandboxed unless --sandbox none is given (install bubblewrap, "
           "and allow unprivileged user namespaces)\n";
    return false;
}

bool make_data_folder(const std::string& dir, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(dir + "/jobs", ec);
    if (ec) {
        err << "grovet-server: cannot make " << dir << "/jobs: " << ec.message() << '\n';
        return false;
    }
    chmod(dir.c_str(), 0700);
    chmod((dir + "/jobs").c_str(), 0700);
    return true;
}

// One server per data folder: a second one would fail the first one's
// running jobs as left over. The lock lasts as long as the process.
bool lock_data_folder(const std::string& dir, std::ostream& err) {
    int fd = open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    err << "grovet-server: another grovet-server uses " << dir << " (its lock file is " << dir << "/lock)\n";
    return false;
}

// The address reused at once after a restart, but never shared with a
// second server on the same port (the library's default would share it).
void listening_socket_options(int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// SIGINT and SIGTERM wait for one thread, which stops the HTTP server; the
// other threads never see them.
sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// What both modes need: the data folder, the programs, the sandbox.
struct run_setup {
    std::string data_dir;
    program_paths programs;
    sandbox_policy policy;
};

bool find_programs(const server_options& o, const char* argv0, program_paths& programs, std::ostream& err) {
    std::error_code ec;
    std::string self = executable_folder(argv0);
    std::string folder = o.programs_dir.empty() ? self : fs::absolute(o.programs_dir, ec).string();
    bool given = !o.programs_dir.empty();
    programs.grovet = find_program(folder, "grovet", given);
    programs.purlex = find_program(folder, "purlex", given);
    programs.pelmic = find_program(folder, "pelmic", given);
    programs.tar = "/bin/tar";
    programs.matrix = find_matrix(self);
    programs.threads = o.threads;
    for (const std::string& p : {programs.grovet, programs.purlex, programs.pelmic, programs.tar})
        if (!usable_program(p, err)) return false;
    if (access(programs.matrix.c_str(), R_OK) != 0) {
        err << "grovet-server: cannot read the substitution matrix " << programs.matrix << '\n';
        return false;
    }
    return true;
}

bool prepare(const server_options& o, const char* argv0, run_setup& setup, std::ostream& err) {
    std::error_code ec;
    std::string data_dir = fs::absolute(o.data_dir, ec).lexically_normal().string();
    while (data_dir.size() > 1 && data_dir.back() == '/') data_dir.pop_back();
    // Nothing a job writes is for other users of the machine.
    umask(077);
    if (!make_data_folder(data_dir, err)) return false;
    if (o.run_job.empty() && !lock_data_folder(data_dir, err)) return false;
    // Without symbolic links (systemd's state folders are one), so that the
    // sandbox hides the folder itself and binds the job's own beneath it.
    setup.data_dir = fs::canonical(data_dir, ec).string();
    if (!find_programs(o, argv0, setup.programs, err)) return false;
    setup.policy = make_policy(o, setup.data_dir, setup.programs);
    return true;
}

// The words that make a node's run of a job use this server's settings.
std::vector<std::string> node_options(const server_options& o, const run_setup& setup) {
    std::vector<std::string> words{"--data",         setup.data_dir,
                                   "--time-limit",   std::to_string(static_cast<long long>(o.time_limit)),
                                   "--memory-limit", std::to_string(o.memory_mb),
                                   "--max-upload",   std::to_string(o.max_upload_mb),
                                   "--threads",      std::to_string(o.threads),
                                   "--sandbox",      o.sandbox ? "bwrap" : "none"};
    // Without it, the node finds the programs beside the server, as here.
    if (!o.programs_dir.empty()) {
        std::error_code ec;
        words.insert(words.end(), {"--programs", fs::absolute(o.programs_dir, ec).string()});
    }
    return words;
}

std::atomic<bool> node_cancelled{false};

void cancel_node_job(int) { node_cancelled.store(true); }

// --run-job: one job on a node of the cluster, its outcome left in its
// folder for the server; scancel's SIGTERM stops it as a cancel does.
int run_one_job(const server_options& o, const run_setup& setup, std::ostream& err) {
    std::string dir = job_folder(setup.data_dir, o.run_job);
    std::ifstream in(dir + "/" + kSettingsName);
    if (!in) {
        err << "grovet-server: no job " << o.run_job << " in " << setup.data_dir << '\n';
        return 1;
    }
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::signal(SIGTERM, cancel_node_job);
    std::signal(SIGINT, cancel_node_job);
    job_outcome outcome;
    std::ostringstream why;
    if (!sandbox_works(setup.policy, dir, why))
        outcome = {job_state::failed, "bubblewrap cannot make a sandbox on this node"};
    else
        outcome = job_runner(setup.policy, setup.programs, run_limits{o.time_limit}).run(dir, settings, node_cancelled);
    if (!write_outcome(dir, outcome)) {
        err << "grovet-server: cannot write the outcome of job " << o.run_job << '\n';
        return 1;
    }
    return 0;
}

job_executor make_executor(const server_options& o, const run_setup& setup, const job_runner& runner,
                           const char* argv0) {
    if (!o.slurm)
        return [&runner](const job_row& job, const std::string& dir, const std::atomic<bool>& cancel) {
            return runner.run(dir, job.settings, cancel);
        };
    slurm_settings s;
    s.server = fs::absolute(fs::path(executable_folder(argv0)) / "grovet-server").string();
    s.run_options = node_options(o, setup);
    s.seconds = o.time_limit;
    s.memory_mb = o.memory_mb;
    s.threads = o.threads;
    return [s](const job_row& job, const std::string& dir, const std::atomic<bool>& cancel) {
        return run_on_slurm(s, job.id, dir, cancel);
    };
}

std::unique_ptr<job_store> open_store(const std::string& data_dir, std::ostream& err) {
    try {
        return std::make_unique<job_store>(data_dir + "/jobs.sqlite");
    } catch (const std::runtime_error& e) {
        err << "grovet-server: " << e.what() << '\n';
        return nullptr;
    }
}

}  // namespace

int run_server(const server_options& o, const char* argv0, std::ostream& out, std::ostream& err) {
    run_setup setup;
    if (!prepare(o, argv0, setup, err)) return 1;
    if (!o.run_job.empty()) return run_one_job(o, setup, err);
    // With a cluster, the sandbox is the nodes' to make (each checks it).
    if (!o.slurm && !sandbox_works(setup.policy, setup.data_dir, err)) return 1;
    if (!o.sandbox) err << "grovet-server: warning: --sandbox none: jobs run without bubblewrap, with the server's rights\n";
    std::unique_ptr<job_store> store = open_store(setup.data_dir, err);
    if (!store) return 1;
    recover(*store, setup.data_dir, o.slurm ? cancel_left_over : nullptr);

    sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    job_runner runner(setup.policy, setup.programs, run_limits{o.time_limit});
    worker_pool workers(*store, make_executor(o, setup, runner, argv0), setup.data_dir, o.workers);
    form_limits limits{o.max_upload_mb * kMegabyte, o.max_queue, o.time_limit, setup.policy.memory_bytes, o.keep_days};
    service jobs(*store, workers, setup.data_dir, setup.programs.matrix, limits);
    jobs.expire();

    httplib::Server http;
    http.set_socket_options(listening_socket_options);
    // The form's text fields and multipart framing besides its three files.
    add_routes(http, jobs, 3 * limits.max_upload_bytes + kMegabyte);
    if (!http.bind_to_port(o.bind.c_str(), o.port)) {
        err << "grovet-server: cannot listen on " << o.bind << " port " << o.port << '\n';
        return 1;
    }
    workers.start();
    std::thread stopper([&http, signals] {
        int signal = 0;
        sigwait(&signals, &signal);
        http.stop();
    });
    std::thread expiry([&http, &jobs] {
        for (int tick = 0; http.is_running() || tick == 0; ++tick) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (tick % 600 == 599) jobs.expire();
        }
    });
    out << "grovet-server: listening on http://" << o.bind << ":" << o.port << "/ with " << o.workers
        << " worker(s)" << (o.slurm ? " submitting to SLURM" : "") << ", jobs in " << setup.data_dir << std::endl;
    http.listen_after_bind();
    workers.stop();
    // Wakes the stopper when the server ended by itself.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    expiry.join();
    out << "grovet-server: stopped" << std::endl;
    return 0;
}

}  // namespace server
