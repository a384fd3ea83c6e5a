// The service's HTML pages: the form, a job's page (its state, progress and
// results) and the page of a refusal. Every text that came from a user or a
// program is escaped.
#pragma once

#include <cstddef>
#include <string>

#include "job_view.h"

namespace server {

// `text` with &, <, >, " and ' written as character references.
std::string html_escape(const std::string& text);

struct form_limits {
    std::size_t max_upload_bytes = 0;
    int max_queue = 0;
    double seconds = 0;
    unsigned long long memory_bytes = 0;
    int keep_days = 0;
};

std::string form_page(const form_limits& limits);
std::string job_page(const job_view& view, int keep_days);
// A refusal or an error: its HTTP status, a title and what to do.
std::string message_page(int status, const std::string& title, const std::string& message);

// The content type under which a result file is served, from its name.
std::string content_type_of(const std::string& name);

}  // namespace server
