// grovet-server's --help text.
#pragma once

namespace server {

// Holds the program's whole help as one constant: the compiler joins the adjacent literals into a
// single string, so each line needs its own \n, and inline lets several sources include the header
// and share one definition. The ranges and defaults are plain words, tied to no constant, so a
// changed option has to be changed here by hand. Several words are also spelled out by
// node_options in driver.cpp, which builds the command line for a cluster node: --data,
// --time-limit, --memory-limit, --max-upload, --threads, --sandbox with bwrap or none, and
// --programs. Renaming one means changing both places.
inline constexpr const char* kUsageText =
    "grovet-server: runs grovet, purlex and pelmic on uploaded families for a lab, through a web form and a JSON API\n"
    "\n"
    "Usage: grovet-server --data DIR [options]\n"
    "\n"
    "   Long options (--name VALUE or --name=VALUE): \n"
    "\n"
    "     --data DIR                   Folder of the jobs' database and folders (made if missing)\n"
    "     --port N                     TCP port, 1 to 65535\n"
    "                                     Default value is 8080\n"
    "     --bind ADDRESS               Address to listen on\n"
    "                                     Default value is 127.0.0.1 (behind a web server)\n"
    "     --workers N                  Jobs run at once, 1 to 256\n"
    "                                     Default value is 2\n"
    "     --threads N                  grovet's threads in each job, 1 to 256\n"
    "                                     Default value is 1\n"
    "     --max-upload MB              Largest file of a job, decompressed, 1 to 65536\n"
    "                                     Default value is 64\n"
    "     --max-queue N                Jobs waiting or running at most, 1 to 100000\n"
    "                                     Default value is 100\n"
    "     --time-limit S               Wall time of a job in seconds, 1 to 2592000\n"
    "                                     Default value is 3600\n"
    "     --memory-limit MB            Address space of each program of a job, 256 to 4194304,\n"
    "                                     or 0 for none (when a cgroup limits the service)\n"
    "                                     Default value is 4096\n"
    "     --keep-days D                Days a finished job is kept, 1 to 3650\n"
    "                                     Default value is 7\n"
    "     --sandbox S                  bwrap (every program under bubblewrap) or none\n"
    "                                     (unsandboxed, for a machine that cannot run it)\n"
    "                                     Default value is bwrap\n"
    "     --programs DIR               Folder of grovet, purlex and pelmic\n"
    "                                     Default value is the server's own folder\n"
    "     --executor E                 local (the workers run the jobs here) or slurm\n"
    "                                     (each job submitted with sbatch, followed with\n"
    "                                     scontrol and sacct; DIR shared with the nodes)\n"
    "                                     Default value is local\n"
    "     --run-job ID                 Runs job ID of DIR here and exits: the command of\n"
    "                                     the SLURM jobs that --executor slurm submits\n"
    "\n"
    "     --help                       Prints this text and exits\n"
    "     --version                    Prints the version of grovet-server and exits\n"
    "\n";

}  // namespace server
