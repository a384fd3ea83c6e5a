// Line reader: fills the one process-wide line buffer that every parser works on.
#pragma once

#include <cstddef>
#include <cstdio>

namespace seqio {

// Capacity of the line buffer: 11298 characters of a line plus the terminating zero.
constexpr std::size_t kLineBufferSize = 11299;

// The line buffer `l`. It holds the piece read last, newline included, and is
// always zero-terminated at l_length. A caller may modify it in place.
extern char l[kLineBufferSize];
// Bytes stored by the last read (may include NUL bytes, which C string
// functions would stop at; the parsers bound themselves by this length).
extern std::size_t l_length;
// True when the content of `l` continues a line whose first piece came earlier
// (the line was longer than 11298 characters).
extern bool l_continues_line;

// Reads the next line of `file` into `l`. Returns 0 when a line was read, 1 at
// end of file or on a read error. A line longer than 11298 characters comes in
// pieces: the first call returns its first 11298 characters (no newline), the
// next call the rest.
int leelinea(std::FILE* file);

// Like leelinea, but reads whole lines: the pieces that continue an over-long
// line are read and dropped, so `l` keeps the line's first 11298 characters.
// For formats parsed by fixed offsets, where a piece is not a line.
int leelinea_line(std::FILE* file);

// Forgets the pieces read so far: the next read starts a line, as the first
// read of a process does (a run inside a caller's process, after another).
void reset_line_reader();

// True when `l` ends with a newline, i.e. the piece closes its line.
bool l_ends_line();

// Length of the line's text: l_length without a trailing newline or "\r\n".
std::size_t l_text_length();

// True when the buffer holds `text` anywhere (NUL bytes do not end the search).
bool l_contains(const char* text);

// True when the buffer begins with `prefix`.
bool l_begins_with(const char* prefix);

// The character at `offset`, or '\0' when the offset lies beyond the piece:
// a field past the end of a short line is absent.
char l_char(std::size_t offset);

}  // namespace seqio
