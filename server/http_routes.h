// The service's URLs on cpp-httplib: the pages under / and /jobs/, the JSON
// API under /api/. Every identifier and file name in a URL is checked
// before it names anything.
#pragma once

#include <cstddef>

namespace httplib {
class Server;
}

namespace server {

class service;

// Sets the routes, the body limit (`max_body` bytes, answered with 413) and
// the headers every answer carries.
void add_routes(httplib::Server& http, service& jobs, std::size_t max_body);

}  // namespace server
