// Line reader over the process-wide buffer `l`.
#include "seqio/line_reader.h"

#include <cstring>

namespace seqio {

// Fills one shared buffer with a piece of text at a time and answers questions about the piece it
// holds. leelinea takes up to kLineBufferSize - 1 characters, while leelinea_line gives one piece
// per line and discards the excess. The l_ functions look at whichever piece was read last, so a
// new read replaces what they see.
char l[kLineBufferSize];
std::size_t l_length = 0;
bool l_continues_line = false;

namespace {
// Whether the previous piece closed its line; the next piece then starts one.
bool previous_closed_line = true;
}  // namespace

int leelinea(std::FILE* file) {
    std::size_t n = 0;
    int c = 0;
    while (n < kLineBufferSize - 1 && (c = std::getc(file)) != EOF) {
        l[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    l[n] = '\0';
    l_length = n;
    if (n == 0) {
        previous_closed_line = true;
        l_continues_line = false;
        return 1;
    }
    // A piece continues a line when the one before it had no newline, so this must be set before
    // the flag is updated for the next call.
    l_continues_line = !previous_closed_line;
    previous_closed_line = l[n - 1] == '\n';
    return 0;
}

int leelinea_line(std::FILE* file) {
    do {
        if (leelinea(file) != 0) return 1;
    } while (l_continues_line);
    if (!l_ends_line()) {
        // Drop the rest of an over-long line without disturbing `l`.
        int c;
        while ((c = std::getc(file)) != EOF && c != '\n') {
        }
        previous_closed_line = true;
    }
    return 0;
}

void reset_line_reader() {
    previous_closed_line = true;
    l_continues_line = false;
    l_length = 0;
    l[0] = '\0';
}

bool l_ends_line() { return l_length > 0 && l[l_length - 1] == '\n'; }

std::size_t l_text_length() {
    std::size_t n = l_length;
    if (n > 0 && l[n - 1] == '\n') {
        --n;
        // A carriage return is dropped only before a newline: "AB\r\n" has length 4 and text
        // length 2.
        if (n > 0 && l[n - 1] == '\r') --n;
    }
    return n;
}

bool l_contains(const char* text) {
    std::size_t k = std::strlen(text);
    return k <= l_length && memmem(l, l_length, text, k) != nullptr;
}

bool l_begins_with(const char* prefix) {
    std::size_t k = std::strlen(prefix);
    return k <= l_length && std::memcmp(l, prefix, k) == 0;
}

char l_char(std::size_t offset) { return offset < l_length ? l[offset] : '\0'; }

}  // namespace seqio
