// Job identifiers from getrandom(2).
#include "job_id.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/random.h>

namespace server {

namespace {

// Draws 16 bytes from the kernel and writes them as 32 hex digits. The check accepts exactly that
// form and takes its length from this same constant, so a change to the digits must be made in
// both functions.
constexpr std::size_t kIdBytes = 16;

}  // namespace

std::string new_job_id() {
    unsigned char bytes[kIdBytes];
    std::size_t got = 0;
    while (got < kIdBytes) {
        // getrandom may return fewer bytes than asked for, so each pass requests only the rest.
        ssize_t n = getrandom(bytes + got, kIdBytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("no random bytes for a job identifier: ") + std::strerror(errno));
        got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // The high half comes first: 0x3f becomes "3f".
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}

bool valid_job_id(const std::string& word) {
    if (word.size() != 2 * kIdBytes) return false;
    for (char c : word)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace server
