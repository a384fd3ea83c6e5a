// The server's run: its data folder, the recovery of the jobs a stopped
// server left, the check of the sandbox, the workers, the expiry of old
// jobs and the HTTP server, until SIGTERM or SIGINT.
#pragma once

#include <ostream>

#include "options.h"

namespace server {

// Status 0 after a stop by a signal; 1 when the server cannot start (a
// message on `err` says why).
int run_server(const server_options& options, const char* argv0, std::ostream& out, std::ostream& err);

}  // namespace server
