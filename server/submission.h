// A submitted form: its fields checked against the settings a job may have,
// its files checked for size (gzip inflated) and given the names they are
// kept under. Nothing of what the user sent becomes a path or a command word
// unchecked.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "job_settings.h"

namespace server {

// One part of a form: a text field (no file name) or a file.
struct form_part {
    std::string filename;
    std::string content;
    bool is_file = false;
};

using form_parts = std::map<std::string, form_part>;

// A file to write into the job's input/ folder.
struct upload {
    std::string stored_name;
    const std::string* content = nullptr;
};

struct submission {
    int status = 0;  // 0: accepted; otherwise the HTTP status of the refusal
    std::string refusal;
    job_settings settings;
    upload family, functions, labels, structure;
};

// The form's fields checked one by one; `max_bytes` bounds every file as the
// programs will read it, that is once inflated when it is gzipped. A
// refusal says which field and what it must be, with status 400, or 413 for
// a file beyond the limit.
submission read_submission(const form_parts& parts, std::size_t max_bytes);

// Bytes that `content` holds once inflated, if it is gzip data; its size
// otherwise. Stops counting past `limit` (returning limit + 1): a small file
// that inflates to gigabytes is not inflated whole.
std::size_t inflated_size(const std::string& content, std::size_t limit);

}  // namespace server
