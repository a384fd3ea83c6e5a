// Job identifiers: 128 random bits, never derived from what was uploaded
// (families may be unpublished), written as 32 lower-case hex digits.
#pragma once

#include <string>

namespace server {

// A new identifier from the kernel's random source. Throws
// std::runtime_error when the kernel gives no random bytes.
std::string new_job_id();

// Whether `word` has the form of an identifier; every request's identifier
// is checked with it before it names a row or a folder.
bool valid_job_id(const std::string& word);

}  // namespace server
